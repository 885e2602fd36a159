/*
 * Replaces a file by writing the new content to a temporary file beside it and renaming that over
 * the target, so the target name never shows half-written content. A PendingReplace goes through
 * Begin, Write and Commit, or through Flush and Place separately. Until Place succeeds, the
 * destructor removes the temporary file, so an abandoned or failed replacement leaves the target
 * as it was.
 */
#include "win32/file_replace.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/error.h"
#include "win32/file_errors.h"
#include "win32/files.h"

namespace win32 {
namespace {
std::atomic<FileFaultHook> g_faultHook{nullptr};

// errno from the test hook for a step, or 0.
int InjectedFault(const char* step) {
  // Loaded once, so a hook reset on another thread cannot turn null between the test and the call.
  FileFaultHook hook = g_faultHook.load();
  return hook ? hook(step) : 0;
}
}  // namespace

void SetFileFaultHook(FileFaultHook hook) { g_faultHook.store(hook); }

namespace files_detail {

BOOL PlaceWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
  if (errno == EEXIST) return FailWith(ERROR_FILE_EXISTS);
  if (errno != EINVAL && errno != ENOSYS) return Fail(errno, to);
  // A file system without RENAME_NOREPLACE: link() never replaces either.
  if (link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return FailWith(ERROR_FILE_EXISTS);
    return Fail(errno, to);
  }
  // Until this runs the file has both names. The result is ignored because the file is already in
  // place.
  unlink(from.c_str());
  return TRUE;
}

unsigned DefaultFileMode() {
  // umask() cannot be read without changing it (a race with other threads); /proc tells it.
  static const unsigned mode = [] {
    unsigned mask = 022;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) == 0) {
        mask = static_cast<unsigned>(std::strtoul(line.c_str() + 6, nullptr, 8));
        break;
      }
    }
    // A mask of 022 gives 0644. The value is computed once, so a later umask change is not seen.
    return 0666u & ~mask;
  }();
  return mode;
}

std::string ResolveLinkTarget(const std::string& sysPath) {
  struct stat st {};
  // A path that is missing or is not a link comes back unchanged.
  if (lstat(sysPath.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return sysPath;
  char resolved[PATH_MAX];
  if (!realpath(sysPath.c_str(), resolved)) return sysPath;  // a dangling link is replaced itself
  return resolved;
}

PendingReplace::~PendingReplace() {
  if (fd_ >= 0) close(fd_);
  if (!tempPath_.empty()) unlink(tempPath_.c_str());
}

BOOL PendingReplace::Begin(const std::string& targetSysPath, unsigned mode) {
  targetPath_ = targetSysPath;
  std::string folder = ParentOf(targetSysPath);
  std::string name =
      targetSysPath.substr(targetSysPath.rfind('/') == std::string::npos ? 0 : targetSysPath.rfind('/') + 1);
  // The same folder means the same file system, which rename requires. mkostemp fills in the X's
  // inside this string, so tempPath_ is taken from it afterwards.
  std::string pattern = folder + "/." + name + ".tmp-XXXXXX";
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return Fail(errno, targetSysPath);
  tempPath_ = pattern;
  // mkostemp creates the file for its owner alone; fchmod sets the wanted bits without the umask
  // applying.
  if (fchmod(fd_, mode & 07777) != 0) return Fail(errno, tempPath_);
  return TRUE;
}

BOOL PendingReplace::Write(std::string_view bytes) {
  if (int err = InjectedFault("write")) return Fail(err);
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return TRUE;
}

// Flushing comes before the rename: otherwise a crash could leave the target name on data that
// never reached the disk. A failed flush skips Place.
BOOL PendingReplace::Commit(bool replaceExisting) { return Flush() && Place(replaceExisting, true); }

void PendingReplace::StartFlush() {
  if (fd_ >= 0) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);  // a hint: Flush still waits
}

BOOL PendingReplace::Flush() {
  if (int err = InjectedFault("sync")) return Fail(err);
  if (fsync(fd_) != 0) return Fail(errno);
  return TRUE;
}

BOOL PendingReplace::Place(bool replaceExisting, bool syncFolder) {
  int fd = fd_;
  // Cleared before close, so the destructor cannot close the same number again after it may have
  // been reused elsewhere.
  fd_ = -1;
  if (close(fd) != 0) return Fail(errno);
  if (int err = InjectedFault("rename")) return Fail(err, targetPath_);
  if (replaceExisting) {
    if (rename(tempPath_.c_str(), targetPath_.c_str()) != 0) return Fail(errno, targetPath_);
  } else if (BOOL placed = PlaceWithoutReplacing(tempPath_, targetPath_); !placed) {
    return FALSE;
  }
  // The temporary name is gone now; an empty path tells the destructor there is nothing to remove.
  tempPath_.clear();
  if (syncFolder) SyncFolder(ParentOf(targetPath_));
  return TRUE;
}

void SyncFolder(const std::string& folder) {
  // A rename in the folder is durable once the folder is flushed.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failures here go unreported, since the file has already been placed.
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace files_detail
}  // namespace win32
