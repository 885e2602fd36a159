// The MIME type a whole-file upload sends as its Content-Type, by the file name's extension
// (compared exactly, with case); "application/octet-stream" for any other extension.
#pragma once

#include <string>

std::string GetContentType(const std::string& path);
