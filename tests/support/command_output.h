#pragma once
// Runs a shell command for a test that checks its result against an outside tool.

#include <cstdio>
#include <string>

namespace qxtest {

// What `command` writes to standard output; empty when it cannot be started.
inline std::string CommandOutput(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

}  // namespace qxtest
