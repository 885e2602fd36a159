// The byte range of a GET: one "bytes=first-last", "bytes=first-" or "bytes=-suffix" range of an
// object of known size.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

namespace devserver::oss {

struct ByteRange {
  uint64_t first = 0;
  uint64_t last = 0;  // inclusive, within the object
};
struct WholeObject {};         // no Range header, or one in another unit: the whole object is sent
struct UnsatisfiableRange {};  // past the end, reversed, several ranges or not a number: 416

using RangeRequest = std::variant<WholeObject, ByteRange, UnsatisfiableRange>;

// `header` is the Range header's value (empty when there is none).
RangeRequest ParseRange(std::string_view header, uint64_t objectSize);

}  // namespace devserver::oss
