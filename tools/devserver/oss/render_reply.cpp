/*
 * Builds the whole reply as one string, status line, then header fields, then body, with the fault
 * action changing only the steps it concerns.
 */
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/wire.h"

#include <algorithm>
#include <cctype>

namespace devserver::oss {
namespace http = boost::beast::http;

std::string RenderReply(const Response& response, FaultAction action) {
  const std::string& body = response.body();
  std::string out =
      "HTTP/1.1 " + std::to_string(response.result_int()) + " " +
      std::string(response.reason().empty() ? http::obsolete_reason(response.result()) : response.reason()) + "\r\n";
  for (const auto& field : response) {
    std::string name(field.name_string());
    // Chunked coding brings its own framing, so a length or an earlier coding field must not go
    // out beside the one added below.
    if (action == FaultAction::kChunked &&
        (field.name() == http::field::content_length || field.name() == http::field::transfer_encoding)) {
      continue;
    }
    if (action == FaultAction::kLowerCaseHeaders) {
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    }
    out += name + ": " + std::string(field.value()) + "\r\n";
  }
  if (action == FaultAction::kChunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
    // Small odd-sized chunks, so that element names and characters are split across chunks.
    out += ChunkedBody(body, 7);
    return out;
  }
  out += "\r\n";
  if (action == FaultAction::kCutBody) {
    // Any Content-Length copied above still names the full size: a 101-byte body sends 50 bytes
    // and the client misses 51.
    out.append(body, 0, body.size() / 2);
  } else {
    out += body;
  }
  return out;
}

}  // namespace devserver::oss
