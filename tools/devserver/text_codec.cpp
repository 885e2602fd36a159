#include "tools/devserver/text_codec.h"

#include <json/reader.h>
#include <json/writer.h>

#include <iconv.h>
#include <map>
#include <mutex>
#include <vector>

#include <array>
#include <cerrno>
#include <memory>
#include <sstream>

namespace devserver {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char c) {
  const auto at = kAlphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Converters are kept open for reuse: closing the last one of a kind unloads its module while
// another connection's thread may be loading it, and opening one per reply is slow.
class ConverterPool {
 public:
  iconv_t Take(const char* to, const char* from) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      auto& idle = idle_[std::string(to) + "<" + from];
      if (!idle.empty()) {
        iconv_t cd = idle.back();
        idle.pop_back();
        return cd;
      }
    }
    return iconv_open(to, from);
  }
  void Give(const char* to, const char* from, iconv_t cd) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    std::lock_guard<std::mutex> lock(mutex_);
    idle_[std::string(to) + "<" + from].push_back(cd);
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::vector<iconv_t>> idle_;
};

ConverterPool& Converters() {
  static auto* pool = new ConverterPool;  // lives until the process ends
  return *pool;
}

std::optional<std::string> Iconv(const char* to, const char* from, std::string_view in) {
  iconv_t cd = Converters().Take(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  struct Return {
    const char* to;
    const char* from;
    iconv_t cd;
    ~Return() { Converters().Give(to, from, cd); }
  } giveBack{to, from, cd};
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t used = 0;
  while (srcLeft > 0) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (rc != static_cast<size_t>(-1)) continue;
    if (errno != E2BIG) return std::nullopt;  // EILSEQ or EINVAL: not valid in `from`
    out.resize(out.size() * 2);
  }
  out.resize(used);
  return out;
}

}  // namespace

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    std::array<int, 4> d{};
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = text[i + k];
      if (c == '=') {
        // Padding only in the last group's last one or two places.
        if (i + 4 != text.size() || k < 2) return std::nullopt;
        ++pad;
        d[k] = 0;
        continue;
      }
      if (pad > 0) return std::nullopt;
      d[k] = Base64Digit(c);
      if (d[k] < 0) return std::nullopt;
    }
    const uint32_t n = (d[0] << 18) | (d[1] << 12) | (d[2] << 6) | d[3];
    out.push_back(static_cast<char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<char>((n >> 8) & 0xFF));
    if (pad < 1) out.push_back(static_cast<char>(n & 0xFF));
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
    if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
  }
  return out;
}

std::optional<std::string> GbkToUtf8(std::string_view gbk) { return Iconv("UTF-8", "GBK", gbk); }
std::optional<std::string> Utf8ToGbk(std::string_view utf8) { return Iconv("GBK", "UTF-8", utf8); }

std::optional<Json::Value> ConvertStrings(const Json::Value& value,
                                          std::optional<std::string> (*convert)(std::string_view)) {
  switch (value.type()) {
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      auto text = convert(std::string_view(begin, static_cast<size_t>(end - begin)));
      if (!text) return std::nullopt;
      return Json::Value(*text);
    }
    case Json::arrayValue: {
      Json::Value out(Json::arrayValue);
      for (const auto& item : value) {
        auto converted = ConvertStrings(item, convert);
        if (!converted) return std::nullopt;
        out.append(std::move(*converted));
      }
      return out;
    }
    case Json::objectValue: {
      Json::Value out(Json::objectValue);
      for (const auto& name : value.getMemberNames()) {
        auto converted = ConvertStrings(value[name], convert);
        if (!converted) return std::nullopt;
        out[name] = std::move(*converted);
      }
      return out;
    }
    default: return value;
  }
}

std::string WriteCompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value) + "\n";
}

std::optional<Json::Value> ParseJson(std::string_view text) {
  Json::CharReaderBuilder builder;
  builder["allowComments"] = true;
  builder["collectComments"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return std::nullopt;
  return root;
}

bool PercentDecodeInto(std::string_view text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return false;
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int hi = hex(text[i + 1]);
    const int lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  if (!PercentDecodeInto(text, out)) return std::nullopt;
  return out;
}

}  // namespace devserver
