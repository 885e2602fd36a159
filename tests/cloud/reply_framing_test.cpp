/*
 * Checks how a client finds the end of an HTTP reply. FramingOf reads a complete header and
 * decides whether the body is counted, chunked, absent or ended by closing, and whether the
 * connection can be used again. For chunked bodies, ChunkDecoder takes raw bytes from a pending
 * buffer and appends the decoded data to a body. The tests need no network: headers and wire bytes
 * are plain strings.
 */
#include "cloud/reply_framing.h"

#include <gtest/gtest.h>

namespace {

using cloud::ChunkDecoder;
using cloud::FramingOf;
using Kind = cloud::ReplyFraming::Kind;

// Header names match in any case, chunked coding wins over a Content-Length, and status 204 has no
// body whatever length it states. A length of 4294967297 is a valid number but refused as too
// large, whereas twenty nines do not fit 64 bits and count as malformed.
TEST(ReplyFraming, KindsFromHeaders) {
  struct Case {
    const char* header;
    Kind kind;
    uint64_t length;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n", Kind::kLength, 12},
      {"HTTP/1.1 200 OK\r\ncontent-length:   7  \r\n\r\n", Kind::kLength, 7},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n", Kind::kChunked, 0},
      {"HTTP/1.1 200 OK\r\ntransfer-encoding: Chunked\r\n\r\n", Kind::kChunked, 0},
      {"HTTP/1.1 200 OK\r\nServer: x\r\n\r\n", Kind::kUntilClose, 0},
      {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", Kind::kNone, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", Kind::kMalformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n", Kind::kMalformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", Kind::kMalformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", Kind::kMalformed, 0},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4294967297\r\n\r\n", Kind::kTooLarge, 4294967297ull},
  };
  for (const auto& c : cases) {
    const auto framing = FramingOf(c.header);
    EXPECT_EQ(framing.kind, c.kind) << c.header;
    // The length has a meaning for these two kinds only; the 0 in the other rows is not compared.
    if (c.kind == Kind::kLength || c.kind == Kind::kTooLarge) {
      EXPECT_EQ(framing.length, c.length) << c.header;
    }
  }
}

// HTTP/1.1 stays open unless the header says close. HTTP/1.0 counts as closing here even when it
// asks for keep-alive.
TEST(ReplyFraming, WhetherTheConnectionStaysOpen) {
  const struct {
    const char* header;
    bool staysOpen;
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", true},
      {"HTTP/1.1 200 OK\r\nconnection: Close\r\nContent-Length: 2\r\n\r\n", false},
      {"HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\n", true},
      {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\n", false},
      {"HTTP/1.0 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FramingOf(c.header).connectionStaysOpen, c.staysOpen) << c.header;
}

TEST(ChunkDecoder, DecodesWhateverTheSplit) {
  // The second chunk's data begins with "\r\n" and holds "0\r\n\r\n": only the framing ends it.
  const std::string wire = "5;ext=1\r\nHello\r\n9\r\n\r\n0\r\n\r\nab\r\n0\r\nTrailer: x\r\n\r\n";
  // Tries each piece size from single bytes to the whole message, so every boundary falls inside a
  // size line, a line end, data and the trailer at some point.
  for (size_t step = 1; step <= wire.size(); ++step) {
    ChunkDecoder decoder;
    std::string pending, body;
    ChunkDecoder::State state = ChunkDecoder::State::kNeedMore;
    for (size_t at = 0; at < wire.size(); at += step) {
      // Feed leaves in `pending` what it cannot use yet, so new bytes are appended and not
      // assigned.
      pending += wire.substr(at, step);
      state = decoder.Feed(pending, body);
      if (state != ChunkDecoder::State::kNeedMore) break;
    }
    EXPECT_EQ(state, ChunkDecoder::State::kDone) << step;
    EXPECT_EQ(body, std::string("Hello\r\n0\r\n\r\nab")) << step;
  }
}

TEST(ChunkDecoder, RejectsBrokenFraming) {
  // In order: a size that is not hexadecimal, a third byte where the line end of a 2-byte chunk
  // belongs, a negative size, and a size of eleven hex digits, about 17.6 TB, refused before any
  // data arrives.
  for (const char* wire : {"zz\r\nab\r\n0\r\n\r\n", "2\r\nabc\r\n0\r\n\r\n", "-1\r\n\r\n", "fffffffffff\r\n"}) {
    ChunkDecoder decoder;
    std::string pending = wire, body;
    EXPECT_EQ(decoder.Feed(pending, body), ChunkDecoder::State::kError) << wire;
  }
}

}  // namespace
