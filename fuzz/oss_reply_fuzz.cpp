// Object-storage replies as they arrive from the network: the header map, the body framing, and
// the chunked decoder fed in pieces of every size.
#include "cloud/http.h"
#include "cloud/reply_framing.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::map<std::string, std::string> headers;
  CHttp::ParseResponseHeader(text, headers);
  (void)cloud::FramingOf(text);
  (void)ReplyDeclaresUtf8(text);

  const size_t step = 1 + data[0] % 64;
  cloud::ChunkDecoder decoder;
  std::string pending, body;
  for (size_t at = 0; at < text.size(); at += step) {
    pending.append(text, at, step);
    if (decoder.Feed(pending, body) != cloud::ChunkDecoder::State::kNeedMore) break;
  }
  if (body.size() > cloud::kMaxReplyBody) __builtin_trap();
  return 0;
}
