// Runs curl (the real client) against the local server and collects what it saw.
#pragma once

#include <string>
#include <vector>

namespace devtest {

struct CurlResult {
  int exitCode = -1;    // curl's exit status (0 = transfer complete)
  std::string out;      // what -w wrote (curl's stdout)
  std::string err;      // curl's stderr (-v output)
  std::string headers;  // the response header block(s) (-D)
  std::string body;     // the response body (-o)
};

// curl -s -S -o <body> -D <headers> <args...>
CurlResult RunCurl(const std::vector<std::string>& args);

}  // namespace devtest
