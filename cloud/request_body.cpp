/*
 * Reads an exact file range into memory with its digest, all or nothing.
 */
#include "cloud/request_body.h"

#include "core/encoding.h"

#include <string_view>

std::optional<DigestedFileBody> ReadDigestedFileRange(const std::string& path, int64_t offset, int64_t length) {
  if (offset < 0 || length < 0) return std::nullopt;
  char* buffer = nullptr;
  // ReadFileBytes takes a length of 0 as the whole file, so an empty range skips the call.
  const int64_t read = length == 0 ? 0 : ReadFileBytes(path, offset, length, &buffer);
  // The body owns the buffer before the check below, so a short read frees it.
  DigestedFileBody body{{std::unique_ptr<char[]>(buffer), static_cast<size_t>(length)}, {}};
  if (read != length) return std::nullopt;
  body.contentMd5 = Md5Base64(std::string_view(body.bytes.data.get(), body.bytes.size));
  return body;
}
