#include "tools/devserver/oss/byte_range.h"

#include <charconv>
#include <optional>

namespace devserver::oss {

namespace {

std::optional<uint64_t> Number(std::string_view text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

RangeRequest ParseRange(std::string_view header, uint64_t objectSize) {
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return WholeObject{};
  const std::string_view spec = header.substr(kUnit.size());
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return UnsatisfiableRange{};
  const std::string_view firstText = spec.substr(0, dash);
  const std::string_view lastText = spec.substr(dash + 1);
  if (firstText.empty()) {  // the last N bytes
    const auto suffix = Number(lastText);
    if (!suffix || *suffix == 0 || objectSize == 0) return UnsatisfiableRange{};
    return ByteRange{*suffix >= objectSize ? 0 : objectSize - *suffix, objectSize - 1};
  }
  const auto first = Number(firstText);
  if (!first || *first >= objectSize) return UnsatisfiableRange{};
  if (lastText.empty()) return ByteRange{*first, objectSize - 1};
  const auto last = Number(lastText);
  if (!last || *last < *first) return UnsatisfiableRange{};
  return ByteRange{*first, *last >= objectSize ? objectSize - 1 : *last};
}

}  // namespace devserver::oss
