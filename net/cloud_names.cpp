/*
 * Two pure checks that only read their text: each answers false for an empty or overlong one and
 * judges it byte by byte.
 */
#include "net/cloud_names.h"

namespace {

constexpr size_t kMaxKeyLength = 1023;

bool IsLowerAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

bool IsCloudKeyPrefix(std::string_view directory) {
  if (directory.empty() || directory.size() > kMaxKeyLength) return false;
  // The unsigned type matters: as a signed char, a UTF-8 byte from 0x80 up would be negative and
  // fail the 0x20 test.
  for (unsigned char c : directory)
    if (c < 0x20 || c == 0x7f || c == '\\') return false;
  size_t start = 0;
  for (;;) {
    const size_t slash = directory.find('/', start);
    const std::string_view piece =
        directory.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // Refuses leading, doubled and trailing slashes: "a/" sets start to 2, where the last piece is
    // empty.
    if (piece.empty() || piece == "." || piece == "..") return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

bool IsBucketName(std::string_view bucket) {
  if (bucket.empty() || bucket.size() > 63) return false;
  if (!IsLowerAlnum(bucket.front()) || !IsLowerAlnum(bucket.back())) return false;
  for (char c : bucket)
    if (!IsLowerAlnum(c) && c != '-') return false;
  return true;
}
