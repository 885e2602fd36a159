// One request to the object store on a connection whose request head has been read: its body
// is read (into the store as it arrives for uploads, held in memory otherwise, bounded either
// way), the store's answer is sent (an object's bytes straight from its file) and the outcome
// says what the connection does next. The local server and the store's own listener both serve
// the store through this.
#pragma once

#include "tools/devserver/oss/object_store.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <string_view>

namespace devserver::oss {

using HeadParser = boost::beast::http::request_parser<boost::beast::http::empty_body>;

enum class ExchangeEnd {
  kKeepOpen,  // the answer is sent; the next request may follow
  kClose,     // close the connection (after the answer, when there is one)
  kStall,     // send nothing; wait until the client closes the connection
  kReset,     // drop the connection abortively, without an answer
};

// Sets up a parser for a request head: no body limit of its own (each request has its bound).
void PrepareHeadParser(HeadParser& parser);

// `head` has read the request head; `buffer` holds what arrived after it. The body must arrive
// whole within `bodyTimeout`.
ExchangeEnd ExchangeWithStore(ObjectStore& store, std::string_view bucket, HeadParser& head,
                              boost::asio::ip::tcp::socket& socket, boost::beast::flat_buffer& buffer,
                              std::chrono::milliseconds bodyTimeout);

}  // namespace devserver::oss
