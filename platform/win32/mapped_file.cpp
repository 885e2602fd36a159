#include "win32/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "win32/codepage.h"
#include "win32/error.h"

namespace win32 {

std::shared_ptr<const MappedFile> MappedFile::Open(std::wstring_view path, DWORD* error) {
  DWORD ignored = 0;
  if (!error) error = &ignored;
  const std::string systemPath = ToSystemPath(path);
  // Non-blocking, so that a FIFO or device given as a program file cannot stall the caller; only
  // regular files are mapped.
  const int fd = ::open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    *error = ErrorFromErrno(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    *error = ErrorFromErrno(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_INVALID_DATA;
    ::close(fd);
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size <= kReadLimit) {
    // Read what is there now; a file that shrinks meanwhile yields its shorter content. A large
    // read goes into pages of its own, given back to the system when the file is let go: from
    // the heap the allocator would keep them (the program's own file, a few megabytes once
    // stripped, is read for its version at every start).
    const bool ownPages = size >= kOwnPagesFrom;
    char* data = nullptr;
    if (ownPages) {
      void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      data = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
    } else {
      data = static_cast<char*>(std::malloc(size ? size : 1));
    }
    auto release = [&] {
      if (ownPages) ::munmap(data, size);
      else std::free(data);
    };
    if (!data) {
      *error = ERROR_NOT_ENOUGH_MEMORY;
      ::close(fd);
      return nullptr;
    }
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd, data + done, size - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = ErrorFromErrno(errno);
        release();
        ::close(fd);
        return nullptr;
      }
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    *error = ERROR_SUCCESS;
    return std::shared_ptr<const MappedFile>(new MappedFile(data, done, ownPages ? size : 0));
  }
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) {
    *error = ErrorFromErrno(errno);
    ::close(fd);
    return nullptr;
  }
  ::close(fd);
  *error = ERROR_SUCCESS;
  return std::shared_ptr<const MappedFile>(new MappedFile(data, size, size));
}

MappedFile::~MappedFile() {
  if (pagesSize_ > 0) ::munmap(data_, pagesSize_);
  else std::free(data_);
}

}  // namespace win32
