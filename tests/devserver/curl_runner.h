// Runs curl (the real client) against the local server and collects what it saw.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace devtest {

struct CurlResult {
  int exitCode = -1;    // curl's exit status (0 = transfer complete)
  std::string out;      // what -w wrote (curl's stdout)
  std::string err;      // curl's stderr (-v output)
  std::string headers;  // the response header block(s) (-D)
  std::string body;     // the response body (-o), unless it went to a file of the caller's
};

// curl -s -S -o <body> -D <headers> <args...>; with `bodyFile`, the body is left in that file.
CurlResult RunCurl(const std::vector<std::string>& args, const std::filesystem::path& bodyFile = {});

}  // namespace devtest
