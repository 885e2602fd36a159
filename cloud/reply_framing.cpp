#include "cloud/reply_framing.h"

#include <algorithm>
#include <cctype>

namespace cloud {
namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

bool ContainsNoCase(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (size_t i = 0; i + word.size() <= text.size(); ++i) {
    if (EqualsNoCase(text.substr(i, word.size()), word)) return true;
  }
  return false;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

ReplyFraming FramingOf(std::string_view header) {
  ReplyFraming framing;
  const auto firstLineEnd = header.find("\r\n");
  const std::string_view statusLine = header.substr(0, firstLineEnd);
  // "HTTP/1.1 204 No Content": the code is the second word.
  const auto blank = statusLine.find(' ');
  if (blank != std::string_view::npos) {
    const std::string_view code = statusLine.substr(blank + 1, 3);
    if (code.size() == 3 && (code[0] == '1' || code == "204" || code == "304")) {
      framing.kind = ReplyFraming::Kind::kNone;
      return framing;
    }
  }
  framing.connectionStaysOpen = statusLine.substr(0, 9) == "HTTP/1.1 ";
  bool haveLength = false;
  bool chunked = false;
  uint64_t length = 0;
  size_t at = firstLineEnd == std::string_view::npos ? header.size() : firstLineEnd + 2;
  while (at < header.size()) {
    auto end = header.find("\r\n", at);
    if (end == std::string_view::npos) end = header.size();
    const std::string_view line = header.substr(at, end - at);
    at = end + 2;
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = Trim(line.substr(0, colon));
    const std::string_view value = Trim(line.substr(colon + 1));
    if (EqualsNoCase(name, "Connection")) {
      if (ContainsNoCase(value, "close")) framing.connectionStaysOpen = false;
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
      if (ContainsNoCase(value, "chunked")) chunked = true;
    } else if (EqualsNoCase(name, "Content-Length")) {
      if (value.empty() || value.size() > 19 ||
          !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
        framing.kind = ReplyFraming::Kind::kMalformed;
        return framing;
      }
      const uint64_t parsed = std::stoull(std::string(value));
      if (haveLength && parsed != length) {
        framing.kind = ReplyFraming::Kind::kMalformed;
        return framing;
      }
      haveLength = true;
      length = parsed;
    }
  }
  if (chunked) {  // the chunked coding overrides a length (RFC 9112, 6.3)
    framing.kind = ReplyFraming::Kind::kChunked;
  } else if (haveLength) {
    framing.kind = length > kMaxReplyBody ? ReplyFraming::Kind::kTooLarge : ReplyFraming::Kind::kLength;
    framing.length = length;
  }
  return framing;
}

ChunkDecoder::State ChunkDecoder::Feed(std::string& input, std::string& body) {
  size_t at = 0;
  auto keepRest = [&] { input.erase(0, at); };
  while (true) {
    switch (phase_) {
      case Phase::kSize: {
        const auto end = input.find("\r\n", at);
        if (end == std::string::npos) {
          keepRest();
          return input.size() > 4096 ? State::kError : State::kNeedMore;
        }
        std::string_view line(input.data() + at, end - at);
        line = line.substr(0, line.find(';'));
        line = Trim(line);
        if (line.empty() || line.size() > 15 ||
            !std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isxdigit(c); })) {
          return State::kError;
        }
        remaining_ = std::stoull(std::string(line), nullptr, 16);
        at = end + 2;
        if (remaining_ == 0) {
          phase_ = Phase::kTrailer;
        } else {
          if (body.size() + remaining_ > kMaxReplyBody) return State::kError;
          phase_ = Phase::kData;
        }
        break;
      }
      case Phase::kData: {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, input.size() - at));
        body.append(input, at, take);
        at += take;
        remaining_ -= take;
        if (remaining_ > 0) {
          keepRest();
          return State::kNeedMore;
        }
        phase_ = Phase::kDataEnd;
        break;
      }
      case Phase::kDataEnd:
        if (input.size() - at < 2) {
          keepRest();
          return State::kNeedMore;
        }
        if (input.compare(at, 2, "\r\n") != 0) return State::kError;
        at += 2;
        phase_ = Phase::kSize;
        break;
      case Phase::kTrailer: {
        const auto end = input.find("\r\n", at);
        if (end == std::string::npos) {
          keepRest();
          return input.size() > 4096 ? State::kError : State::kNeedMore;
        }
        const bool blankLine = end == at;
        at = end + 2;
        if (blankLine) {
          phase_ = Phase::kDone;
          keepRest();
          return State::kDone;
        }
        break;
      }
      case Phase::kDone: keepRest(); return State::kDone;
    }
  }
}

}  // namespace cloud
