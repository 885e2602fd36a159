// The fault switches: which requests get a broken answer, and how many of them.
#pragma once

#include "tools/devserver/server.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devserver {

class FaultTable {
 public:
  void Set(std::string match, FaultSpec faultSpec);
  void Clear(const std::string& match);
  void ClearAll();

  // The switch for one request, most specific first: the command, then the path, then "*".
  // Using a switch spends one of its count; a spent switch is removed.
  std::optional<FaultSpec> Take(std::string_view command, std::string_view path);

 private:
  std::mutex mutex_;
  std::map<std::string, FaultSpec, std::less<>> switches_;
};

// Parses "kind[:milliseconds][:count]" ("delay:1500:1", "stall", "500::2").
std::optional<FaultSpec> ParseFaultSpec(std::string_view text);

}  // namespace devserver
