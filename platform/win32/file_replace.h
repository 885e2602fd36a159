#pragma once
// Internal to the file layer: a new file content written beside its target and renamed into place,
// so readers see the old file or the whole new one, never a part.

#include <string>
#include <string_view>

#include "win32/types.h"

namespace win32::files_detail {

class PendingReplace {
 public:
  PendingReplace() = default;
  PendingReplace(const PendingReplace&) = delete;
  PendingReplace& operator=(const PendingReplace&) = delete;
  ~PendingReplace();  // removes the temporary file unless committed

  // Creates the temporary file in the target's folder with the given permission bits.
  // FALSE with the last error on failure.
  BOOL Begin(const std::string& targetSysPath, unsigned mode);
  BOOL Write(std::string_view bytes);
  int fd() const { return fd_; }
  const std::string& target() const { return targetPath_; }
  // Flushes the data to disk and renames it over the target; with `replaceExisting` false the
  // commit fails with ERROR_FILE_EXISTS when the target exists (never replacing it).
  BOOL Commit(bool replaceExisting);

  // Commit in steps, for several files flushed together: StartFlush starts writing the data out
  // without waiting; Flush waits until it is on disk; Place renames the file into place, and
  // flushes the folder too when `syncFolder`.
  void StartFlush();
  BOOL Flush();
  BOOL Place(bool replaceExisting, bool syncFolder);

 private:
  int fd_ = -1;
  std::string tempPath_;
  std::string targetPath_;
};

// Flushes a folder's entries (renames and new names in it) to disk; best effort.
void SyncFolder(const std::string& folder);
// Renames `from` to `to` unless `to` exists (ERROR_FILE_EXISTS then).
BOOL PlaceWithoutReplacing(const std::string& from, const std::string& to);
// The permission bits a new file gets: 0666 less the process umask.
unsigned DefaultFileMode();
// A symbolic link is replaced through its target, so the link stays.
std::string ResolveLinkTarget(const std::string& sysPath);

}  // namespace win32::files_detail
