// What a request sends after its header: bytes in memory, a file range streamed while the
// request is written, or a file range read and digested ahead of the request that sends it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

// A request body held in memory apart from the header: header and body leave in one gathered
// write, so the body is never copied into the request text.
struct HttpBodyBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};

// A request body sent from a file: `length` bytes from `offset`, read while the request is written.
struct HttpFileBody {
  std::string path;  // as the system's file calls take it (UTF-8, '/' separators)
  int64_t offset = 0;
  int64_t length = 0;
};

// What follows the request text: nothing more, bytes in memory, or a file range.
using HttpRequestBody = std::variant<std::monostate, HttpBodyBytes, HttpFileBody>;

// A range of a file in memory with the Base64 MD5 of its bytes (its Content-Md5).
struct DigestedFileBody {
  HttpBodyBytes bytes;
  std::string contentMd5;
};

// `length` bytes of the file `path` (ANSI) from `offset`, read once and digested in the buffer
// they are sent from; nothing when the file is missing or holds fewer bytes.
std::optional<DigestedFileBody> ReadDigestedFileRange(const std::string& path, int64_t offset, int64_t length);
