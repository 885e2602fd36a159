#include "tools/devserver/download_host.h"

#include "tools/devserver/text_codec.h"

#include <charconv>
#include <fstream>

namespace devserver {
namespace {

// Resolves a request path to a file below `root`, refusing every path that could leave it.
std::optional<std::filesystem::path> Resolve(const std::filesystem::path& root, std::string_view path) {
  const auto decoded = PercentDecode(path);
  if (!decoded || decoded->empty() || (*decoded)[0] != '/') return std::nullopt;
  if (decoded->find('\0') != std::string::npos || decoded->find('\\') != std::string::npos) return std::nullopt;
  std::filesystem::path relative;
  size_t start = 1;
  while (start <= decoded->size()) {
    const size_t slash = decoded->find('/', start);
    const std::string step = decoded->substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (step == "..") return std::nullopt;
    if (!step.empty() && step != ".") relative /= step;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (relative.empty()) return std::nullopt;
  const auto file = root / relative;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

// "bytes=a-b", "bytes=a-", "bytes=-n" for a file of `size` bytes; false when the range cannot be
// met (416). A header this server does not understand (several ranges, another unit) is ignored.
enum class RangeResult { kWhole, kPart, kUnsatisfiable };

RangeResult ParseRange(std::string_view header, uint64_t size, uint64_t& first, uint64_t& last) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return RangeResult::kWhole;
  header.remove_prefix(kUnit.size());
  if (header.find(',') != std::string_view::npos) return RangeResult::kWhole;
  const auto dash = header.find('-');
  if (dash == std::string_view::npos) return RangeResult::kWhole;
  auto number = [](std::string_view text, uint64_t& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
  };
  const std::string_view a = header.substr(0, dash);
  const std::string_view b = header.substr(dash + 1);
  if (a.empty()) {
    uint64_t suffix = 0;
    if (!number(b, suffix)) return RangeResult::kWhole;
    if (suffix == 0 || size == 0) return RangeResult::kUnsatisfiable;
    first = suffix >= size ? 0 : size - suffix;
    last = size - 1;
    return RangeResult::kPart;
  }
  if (!number(a, first)) return RangeResult::kWhole;
  if (b.empty()) {
    last = size == 0 ? 0 : size - 1;
  } else if (!number(b, last) || last < first) {
    return RangeResult::kWhole;
  }
  if (first >= size) return RangeResult::kUnsatisfiable;
  if (last >= size) last = size - 1;
  return RangeResult::kPart;
}

bool ReadSpan(const std::filesystem::path& file, uint64_t first, uint64_t count, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(static_cast<std::streamoff>(first));
  out.resize(count);
  in.read(out.data(), static_cast<std::streamsize>(count));
  return static_cast<uint64_t>(in.gcount()) == count;
}

}  // namespace

std::string ContentTypeOf(const std::filesystem::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".xml") return "text/xml";
  if (ext == ".html" || ext == ".htm") return "text/html; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".ico") return "image/x-icon";
  if (ext == ".zip") return "application/zip";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

std::optional<Reply> ServeFile(const std::filesystem::path& root, std::string_view path, std::string_view range) {
  const auto file = Resolve(root, path);
  if (!file) return std::nullopt;
  std::error_code error;
  const uint64_t size = std::filesystem::file_size(*file, error);
  if (error) return std::nullopt;

  Reply reply;
  reply.Set("Content-Type", ContentTypeOf(*file));
  reply.Set("Accept-Ranges", "bytes");
  uint64_t first = 0;
  uint64_t last = 0;
  switch (ParseRange(range, size, first, last)) {
    case RangeResult::kUnsatisfiable:
      reply.status = 416;
      reply.Set("Content-Range", "bytes */" + std::to_string(size));
      return reply;
    case RangeResult::kPart:
      reply.status = 206;
      reply.Set("Content-Range",
                "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
      if (!ReadSpan(*file, first, last - first + 1, reply.body)) return HtmlReply(500, "500", "read error");
      return reply;
    case RangeResult::kWhole:
      if (!ReadSpan(*file, 0, size, reply.body)) return HtmlReply(500, "500", "read error");
      return reply;
  }
  return std::nullopt;
}

}  // namespace devserver
