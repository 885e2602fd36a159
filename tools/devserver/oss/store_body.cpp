#include "tools/devserver/oss/store_body.h"

#include <cerrno>
#include <cstring>

namespace devserver::oss {

std::string ReadSlices(const std::vector<FileSlice>& slices) {
  std::string bytes;
  for (const FileSlice& slice : slices) {
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(slice.length));
    size_t done = 0;
    while (done < slice.length) {
      const ssize_t n = ::pread(slice.file.get(), bytes.data() + start + done, slice.length - done,
                                static_cast<off_t>(slice.offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::runtime_error(std::string("cannot read an object: ") + std::strerror(errno));
      if (n == 0) throw std::runtime_error("an object's file is shorter than its description");
      done += static_cast<size_t>(n);
    }
  }
  return bytes;
}

}  // namespace devserver::oss
