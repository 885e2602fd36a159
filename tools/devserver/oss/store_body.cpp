/*
 * Turns file slices into descriptors or bytes; a file that cannot be opened is a negative
 * descriptor from DescriptorOf and an exception from ReadSlices.
 */
#include "tools/devserver/oss/store_body.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace devserver::oss {

// The result is borrowed: it stays valid only while `slice` or `opened`, whichever owns it, lives.
int DescriptorOf(const FileSlice& slice, UniqueFd& opened) {
  if (slice.file) return slice.file.get();
  opened = UniqueFd(::open(slice.path.c_str(), O_RDONLY | O_CLOEXEC));
  return opened.get();
}

std::string ReadSlices(const std::vector<FileSlice>& slices) {
  std::string bytes;
  for (const FileSlice& slice : slices) {
    // Scoped to one pass, so a file opened by path is closed before the next slice.
    UniqueFd opened;
    const int fd = DescriptorOf(slice, opened);
    if (fd < 0) throw std::runtime_error("cannot open a part of an object: " + slice.path.string());
    const size_t start = bytes.size();
    bytes.resize(start + static_cast<size_t>(slice.length));
    size_t done = 0;
    while (done < slice.length) {
      // A short read resumes where it stopped: with offset 100 and length 50, a first read of 20
      // leaves 30 to read from 120.
      const ssize_t n =
          ::pread(fd, bytes.data() + start + done, slice.length - done, static_cast<off_t>(slice.offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw std::runtime_error(std::string("cannot read an object: ") + std::strerror(errno));
      if (n == 0) throw std::runtime_error("an object's file is shorter than its description");
      done += static_cast<size_t>(n);
    }
  }
  return bytes;
}

}  // namespace devserver::oss
