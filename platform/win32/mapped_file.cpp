#include "win32/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  void* data = nullptr;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > 0) {
    data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
      *error = ErrorFromErrno(errno);
      ::close(fd);
      return nullptr;
    }
  }
  ::close(fd);
  *error = ERROR_SUCCESS;
  return std::shared_ptr<const MappedFile>(new MappedFile(data, size));
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

}  // namespace win32
