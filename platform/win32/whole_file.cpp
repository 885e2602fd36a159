// Whole-file reads and atomic replacement.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/file_errors.h"
#include "win32/file_replace.h"
#include "win32/files.h"

using win32::files_detail::Fail;
using win32::files_detail::FailWith;

namespace win32 {

// An existing target passes its permission bits on to the replacement; a new file gets the default
// mode. The commit is reached only after the whole content was written.
BOOL WriteFileAtomically(std::wstring_view path, std::string_view bytes) {
  if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
  std::string target = files_detail::ResolveLinkTarget(ToSystemPath(path));
  unsigned mode = files_detail::DefaultFileMode();
  struct stat st {};
  if (stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
    if ((st.st_mode & 0222) == 0) return FailWith(ERROR_ACCESS_DENIED);  // read-only stays unchanged
    mode = st.st_mode & 07777;
  }
  files_detail::PendingReplace pending;
  if (!pending.Begin(target, mode)) return FALSE;
  if (!pending.Write(bytes)) return FALSE;
  return pending.Commit(true);
}

// On failure `bytes` is left empty, not holding a partial read.
BOOL ReadWholeFile(std::wstring_view path, std::string& bytes) {
  bytes.clear();
  if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
  std::string sys = ToSystemPath(path);
  int fd = open(sys.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(errno, sys);
  // Closes the descriptor on each return below; errno has been passed to Fail by then, so close
  // cannot disturb it.
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return Fail(errno);
  if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  // Only a hint that saves reallocations. The loop runs until read returns 0, so a file that grows
  // or reports size 0 is still read to its end.
  if (st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0) {
      // A signal arrived before any data was transferred, so repeating the call loses nothing.
      if (errno == EINTR) continue;
      bytes.clear();
      return Fail(errno);
    }
    if (n == 0) return TRUE;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace win32
