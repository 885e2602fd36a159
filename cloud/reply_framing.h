// How the body of an HTTP/1.1 reply is delimited, read from its header, and a decoder for the
// chunked transfer coding. Header field names are matched without regard to case, as HTTP
// requires. Every reply the object storage sends is small, so sizes are capped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cloud {

// Largest reply body accepted; every expected reply (a listing page of 1000 keys, an error
// document) is far smaller.
constexpr uint64_t kMaxReplyBody = 16u << 20;
// Largest reply header accepted.
constexpr size_t kMaxReplyHeader = 64u << 10;

struct ReplyFraming {
  enum class Kind {
    kLength,      // Content-Length bytes follow
    kChunked,     // Transfer-Encoding: chunked
    kUntilClose,  // neither: the body ends when the server closes the connection
    kNone,        // no body at all (1xx, 204, 304)
    kMalformed,   // a Content-Length that is not a plain decimal number, or two that differ
    kTooLarge,    // a Content-Length above kMaxReplyBody
  };
  Kind kind = Kind::kUntilClose;
  uint64_t length = 0;
  // An HTTP/1.1 reply whose Connection field does not say "close": once its body has been read
  // whole, the connection may carry the next request.
  bool connectionStaysOpen = false;
};

// `header` is the status line and header lines through the blank line.
ReplyFraming FramingOf(std::string_view header);

// Decodes a chunked body fed in pieces: size line (hexadecimal, extensions ignored), data, CRLF,
// ..., the last chunk "0", optional trailer lines and the final blank line.
class ChunkDecoder {
 public:
  enum class State { kNeedMore, kDone, kError };

  // Consumes as much of `input` as it can (the rest stays in `input` for the next call) and
  // appends the decoded bytes to `body`.
  State Feed(std::string& input, std::string& body);

 private:
  enum class Phase { kSize, kData, kDataEnd, kTrailer, kDone };
  Phase phase_ = Phase::kSize;
  uint64_t remaining_ = 0;
};

}  // namespace cloud
