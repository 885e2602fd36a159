#include "tools/devserver/faults.h"

#include <array>
#include <charconv>
#include <utility>

namespace devserver {
namespace {

constexpr std::array<std::pair<FaultKind, std::string_view>, 21> kNames{{
    {FaultKind::kNone, "none"},
    {FaultKind::kDelay, "delay"},
    {FaultKind::kStall, "stall"},
    {FaultKind::kCloseMidHeader, "close-mid-header"},
    {FaultKind::kCloseMidBody, "close-mid-body"},
    {FaultKind::kNotJson, "not-json"},
    {FaultKind::kWrongTypes, "wrong-types"},
    {FaultKind::kStatus404, "404"},
    {FaultKind::kStatus500, "500"},
    {FaultKind::kChunked, "chunked"},
    {FaultKind::kLongContentLength, "long-content-length"},
    {FaultKind::kRedirect, "redirect"},
    {FaultKind::kCloseBeforeReply, "close-before-reply"},
    {FaultKind::kStallMidBody, "stall-mid-body"},
    {FaultKind::kNoContentLength, "no-content-length"},
    {FaultKind::kLowerCaseHeaders, "lower-case-headers"},
    {FaultKind::kLongHeader, "long-header"},
    {FaultKind::kDoctypePage, "doctype-page"},
    {FaultKind::kEmptyBody, "empty-body"},
    {FaultKind::kTrickle, "trickle"},
    {FaultKind::kOversizedLength, "oversized-length"},
}};

std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<FaultKind> FaultKindFromName(std::string_view name) {
  for (const auto& [kind, text] : kNames)
    if (text == name) return kind;
  return std::nullopt;
}

std::string_view FaultKindName(FaultKind kind) {
  for (const auto& [k, text] : kNames)
    if (k == kind) return text;
  return "none";
}

void FaultTable::Set(std::string match, FaultSpec faultSpec) {
  std::lock_guard lock(mutex_);
  if (faultSpec.kind == FaultKind::kNone || faultSpec.count == 0) switches_.erase(match);
  else switches_[std::move(match)] = faultSpec;
}

void FaultTable::Clear(const std::string& match) {
  std::lock_guard lock(mutex_);
  switches_.erase(match);
}

void FaultTable::ClearAll() {
  std::lock_guard lock(mutex_);
  switches_.clear();
}

std::optional<FaultSpec> FaultTable::Take(std::string_view command, std::string_view path) {
  std::lock_guard lock(mutex_);
  for (std::string_view key : {command, path, std::string_view("*")}) {
    if (key.empty()) continue;
    const auto it = switches_.find(key);
    if (it == switches_.end()) continue;
    const FaultSpec faultSpec = it->second;
    if (it->second.count > 0 && --it->second.count == 0) switches_.erase(it);
    return faultSpec;
  }
  return std::nullopt;
}

std::optional<FaultSpec> ParseFaultSpec(std::string_view text) {
  FaultSpec faultSpec;
  const auto first = text.find(':');
  const auto kind = FaultKindFromName(text.substr(0, first));
  if (!kind) return std::nullopt;
  faultSpec.kind = *kind;
  if (first == std::string_view::npos) return faultSpec;
  std::string_view rest = text.substr(first + 1);
  const auto second = rest.find(':');
  const std::string_view ms = rest.substr(0, second);
  if (!ms.empty()) {
    const auto value = ParseInt(ms);
    if (!value || *value < 0) return std::nullopt;
    faultSpec.delay = std::chrono::milliseconds(*value);
  }
  if (second != std::string_view::npos) {
    const auto count = ParseInt(rest.substr(second + 1));
    if (!count || *count < -1 || *count == 0) return std::nullopt;
    faultSpec.count = *count;
  }
  return faultSpec;
}

}  // namespace devserver
