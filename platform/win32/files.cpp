// Attributes, folders, deleting, copying, moving and file handles.

#include "win32/files.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/file_errors.h"
#include "win32/file_replace.h"
#include "win32/handle.h"

using win32::files_detail::Fail;
using win32::files_detail::FailWith;
using win32::files_detail::IsReadOnlyFile;

namespace {

// An open file behind a HANDLE. Always signalled, like a Windows file without pending I/O.
class FileObject final : public win32::KernelObject {
 public:
  // Takes over `fd`, which must be open: the destructor closes it, so the caller must neither
  // close it nor wrap it a second time.
  explicit FileObject(int fd) : fd_(fd) { signalled_ = true; }
  ~FileObject() override { close(fd_); }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// A handle to another kind of kernel object fails the cast and is refused like a bad one. The last
// error is already set when this returns null, so the callers just return FALSE.
FileObject* FileFromHandle(HANDLE h) {
  auto* file = dynamic_cast<FileObject*>(win32::FromHandle(h));
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// Sets the last error itself and leaves `sys` alone on failure, so each caller only has to return
// its own failure value.
bool GetPath(LPCWSTR path, std::string& sys) {
  if (!path || !*path) {
    SetLastError(path ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return false;
  }
  sys = win32::ToSystemPath(path);
  return true;
}

// The last piece of a path, without trailing separators.
std::string LastPiece(const std::string& sys) {
  // For "/a/b//" the last character that is no slash is at 3 and the slash before it at 2, which
  // gives "b". A path of slashes alone has no last piece and gives an empty string.
  std::string::size_type end = sys.find_last_not_of('/');
  if (end == std::string::npos) return {};
  std::string::size_type slash = sys.rfind('/', end);
  return sys.substr(slash == std::string::npos ? 0 : slash + 1, end - (slash == std::string::npos ? 0 : slash + 1) + 1);
}

// Copies the rest of `from` into the pending file.
BOOL CopyContent(int from, win32::files_detail::PendingReplace& to) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = read(from, buffer, sizeof buffer);
    if (n < 0) {
      // A signal can interrupt the read before any byte arrives; that is no error, so the read is
      // repeated.
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (n == 0) return TRUE;
    if (!to.Write(std::string_view(buffer, static_cast<size_t>(n)))) return FALSE;
  }
}

// The attributes a file's mode gives: folder or archive, and read-only without write bits.
DWORD ModeAttributes(mode_t mode) {
  DWORD attributes = S_ISDIR(mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  // Mode 0444 gives archive plus read-only, 0644 archive alone. One write bit for anybody is
  // enough to count as writable, and folders are never reported read-only.
  if (!S_ISDIR(mode) && (mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// The handle information of a file from its status.
BY_HANDLE_FILE_INFORMATION InformationOf(const struct stat& st) {
  BY_HANDLE_FILE_INFORMATION info;
  info.dwFileAttributes = ModeAttributes(st.st_mode);
  info.ftCreationTime = win32::files_detail::ToFileTime(st.st_ctim);
  info.ftLastAccessTime = win32::files_detail::ToFileTime(st.st_atim);
  info.ftLastWriteTime = win32::files_detail::ToFileTime(st.st_mtim);
  const auto device = static_cast<unsigned long long>(st.st_dev);
  // Folds the upper half into the lower so that both count: device 0x100000002 gives serial number
  // 3.
  info.dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
  const auto size = static_cast<unsigned long long>(st.st_size);
  // A size of 5 GiB is 0x140000000, so the high half is 1 and the low half 0x40000000.
  info.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  info.nNumberOfLinks = static_cast<DWORD>(st.st_nlink);
  const auto inode = static_cast<unsigned long long>(st.st_ino);
  info.nFileIndexHigh = static_cast<DWORD>(inode >> 32);
  info.nFileIndexLow = static_cast<DWORD>(inode & 0xFFFFFFFFu);
  return info;
}

}  // namespace

// Follows symbolic links, so a link whose target is gone counts as missing. The hidden attribute
// comes from the name as given, not from the name of the link's target.
DWORD GetFileAttributesW(LPCWSTR path) {
  std::string sys;
  if (!GetPath(path, sys)) return INVALID_FILE_ATTRIBUTES;
  struct stat st {};
  if (stat(sys.c_str(), &st) != 0) {
    Fail(errno, sys);
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD attributes = ModeAttributes(st.st_mode);
  std::string name = LastPiece(sys);
  // The length test keeps "." itself from being hidden. ".git/" is hidden too, because LastPiece
  // drops the trailing slash.
  if (name.size() > 1 && name[0] == '.' && name != "..") attributes |= FILE_ATTRIBUTE_HIDDEN;
  return attributes;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  std::string sys;
  if (!GetPath(path, sys)) return FALSE;
  struct stat st {};
  if (stat(sys.c_str(), &st) != 0) return Fail(errno, sys);
  if (S_ISDIR(st.st_mode)) return TRUE;  // folders ignore the read-only attribute, as on Windows
  // Drops the file type but keeps the set-id and sticky bits, so the chmod below does not lose
  // them.
  mode_t mode = st.st_mode & 07777;
  // Setting read-only turns 0644 into 0444. Clearing it on 0444 shifts the group and other read
  // bits to their write bits, 0022, and masks them: with umask 022 the default mode is 0644,
  // nothing is left of them and the result is 0644; with umask 002 the group bit stays and the
  // result is 0664. A file that has a write bit already keeps its mode.
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    mode &= ~static_cast<mode_t>(0222);
  } else if ((mode & 0222) == 0) {
    // Writable again: by the owner, and by whoever may read it as far as the umask allows.
    mode |= S_IWUSR | (((mode & 0044) >> 1) & win32::files_detail::DefaultFileMode());
  }
  // chmod is for the owner, so it is skipped when nothing changes; asking for the present state
  // then succeeds for other users too.
  if (mode != (st.st_mode & 07777) && chmod(sys.c_str(), mode) != 0) return Fail(errno, sys);
  return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  std::string sys;
  if (!GetPath(path, sys)) return FALSE;
  if (mkdir(sys.c_str(), 0777) != 0) {
    // mkdir makes only the last folder, so ENOENT here means that a parent is missing and not the
    // folder itself.
    if (errno == ENOENT) return FailWith(ERROR_PATH_NOT_FOUND);
    return Fail(errno, sys);
  }
  return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  std::string sys;
  if (!GetPath(path, sys)) return FALSE;
  // A name that is not a folder is reported as if it did not exist. rmdir refuses a folder that
  // still has entries.
  if (rmdir(sys.c_str()) != 0) return Fail(errno == ENOTDIR ? ENOENT : errno, sys);
  return TRUE;
}

BOOL DeleteFileW(LPCWSTR path) {
  std::string sys;
  if (!GetPath(path, sys)) return FALSE;
  struct stat st {};
  // lstat looks at a symbolic link itself, as unlink does, so deleting a link depends neither on
  // its target nor on the target's mode.
  if (lstat(sys.c_str(), &st) != 0) return Fail(errno, sys);
  if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);
  // unlink checks the permissions of the folder and not those of the file, so without this test a
  // read-only file would be deleted.
  if (S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0) return FailWith(ERROR_ACCESS_DENIED);
  if (unlink(sys.c_str()) != 0) return Fail(errno, sys);
  return TRUE;
}

BOOL PathFileExistsW(LPCWSTR path) {
  std::string sys;
  if (!GetPath(path, sys)) return FALSE;
  struct stat st {};
  // True for folders as well as files; a symbolic link counts only when its target exists.
  if (stat(sys.c_str(), &st) != 0) return Fail(errno, sys);
  return TRUE;
}

namespace {

// Writes the copy of `existing` beside `target` into `pending`, ready to be committed.
BOOL PrepareCopy(LPCWSTR existing, LPCWSTR target, BOOL failIfExists, win32::files_detail::PendingReplace& pending) {
  // On any failure `pending` stays uncommitted, and its destructor removes the temporary file if
  // there is one by then.
  std::string from, to;
  if (!GetPath(existing, from) || !GetPath(target, to)) return FALSE;
  int src = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (src < 0) return Fail(errno, from);
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{src};
  struct stat st {};
  // Asks the open descriptor rather than the path, so the type, bits and times belong to the very
  // file being read even if its name changes meanwhile.
  if (fstat(src, &st) != 0) return Fail(errno);
  // Opening a folder for reading succeeds, so it has to be turned away here.
  if (S_ISDIR(st.st_mode)) return FailWith(ERROR_ACCESS_DENIED);

  // Must come before the checks and Begin: they have to see the real file, and the temporary file
  // has to lie in that file's folder.
  to = win32::files_detail::ResolveLinkTarget(to);
  struct stat targetSt {};
  if (stat(to.c_str(), &targetSt) == 0) {
    // Saves copying the content in vain. A target that appears after this check is caught when the
    // copy is committed.
    if (failIfExists) return FailWith(ERROR_FILE_EXISTS);
    // The rename would replace a read-only file without complaint, so the attribute is enforced
    // here.
    if (S_ISDIR(targetSt.st_mode) || (targetSt.st_mode & 0222) == 0) return FailWith(ERROR_ACCESS_DENIED);
  }

  // The copy is writable by its owner while it is written; it gets the source's bits at the end.
  if (!pending.Begin(to, 0600)) return FALSE;
  if (!CopyContent(src, pending)) return FALSE;
  if (fchmod(pending.fd(), st.st_mode & 07777) != 0) return Fail(errno);
  // Set after the content, since each write would move the last-write time again. A failure to set
  // the times does not fail the copy.
  const timespec times[2] = {st.st_atim, st.st_mtim};  // Windows keeps the last-write time
  futimens(pending.fd(), times);
  return TRUE;
}

}  // namespace

BOOL CopyFileW(LPCWSTR existing, LPCWSTR target, BOOL failIfExists) {
  win32::files_detail::PendingReplace pending;
  // Nothing appears under the target name before Commit. If either step fails, leaving the
  // function destroys `pending` and with it the temporary file.
  return PrepareCopy(existing, target, failIfExists, pending) && pending.Commit(!failIfExists);
}

namespace win32 {

// Each batch goes through three passes: write all copies and start their flushes, wait for each
// and rename it, then flush the folders. A copy that fails is skipped and the rest go on, so a
// result below copies.size() is how the caller learns of failures.
size_t CopyNewFiles(const std::vector<FileCopy>& copies) {
  // Bounds the open descriptors and temporary files: 150 copies run as batches of 64, 64 and 22.
  constexpr size_t kOpenAtOnce = 64;  // copies held open (and flushed together) at a time
  size_t copied = 0;
  DWORD lastError = ERROR_SUCCESS;
  // Saves the error at once, because calls made for later files may overwrite it.
  auto failed = [&] { lastError = GetLastError(); };
  for (size_t first = 0; first < copies.size(); first += kOpenAtOnce) {
    const size_t end = std::min(copies.size(), first + kOpenAtOnce);
    // PendingReplace can be neither copied nor moved, hence the pointers. The vector ends with its
    // batch, which removes the temporary files of copies that were not placed.
    std::vector<std::unique_ptr<files_detail::PendingReplace>> written;
    for (size_t i = first; i < end; ++i) {
      auto pending = std::make_unique<files_detail::PendingReplace>();
      if (PrepareCopy(copies[i].source.c_str(), copies[i].target.c_str(), TRUE, *pending)) {
        // The disk can work on this copy while the next ones are written, so the waits in the
        // second pass get shorter.
        pending->StartFlush();
        written.push_back(std::move(pending));
      } else {
        failed();
      }
    }
    std::vector<std::string> folders;
    for (auto& pending : written) {
      if (!pending->Flush()) {
        failed();
        continue;
      }
      const std::string folder = files_detail::ParentOf(pending->target());
      // Does not replace a target that has appeared since PrepareCopy looked. The folder flush is
      // left to the loop below: ten copies into one folder need one flush per batch.
      if (!pending->Place(false, false)) {
        failed();
        continue;
      }
      ++copied;
      if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) files_detail::SyncFolder(folder);
  }
  // ERROR_SUCCESS when nothing failed, also for an empty list.
  SetLastError(lastError);
  return copied;
}

BOOL GetFileInformationByPath(std::wstring_view path, BY_HANDLE_FILE_INFORMATION& info) {
  if (path.empty()) return FailWith(ERROR_PATH_NOT_FOUND);
  const std::string sys = ToSystemPath(path);
  struct stat st {};
  // `info` is written only on success.
  if (stat(sys.c_str(), &st) != 0) return Fail(errno, sys);
  info = InformationOf(st);
  return TRUE;
}

bool IsSameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  // All three must match, because file indexes are unique only within one file system. Compare
  // files that still exist: an index can be used again after its file is deleted.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace win32

BOOL MoveFileW(LPCWSTR existing, LPCWSTR target) { return MoveFileExW(existing, target, MOVEFILE_COPY_ALLOWED); }

BOOL MoveFileExW(LPCWSTR existing, LPCWSTR target, DWORD flags) {
  std::string from, to;
  if (!GetPath(existing, from) || !GetPath(target, to)) return FALSE;
  struct stat st {};
  // lstat, so that a symbolic link is moved itself and not the file it points to.
  if (lstat(from.c_str(), &st) != 0) return Fail(errno, from);
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;

  struct stat targetSt {};
  const bool targetExists = lstat(to.c_str(), &targetSt) == 0;
  // Moving a path onto the same spelling of itself is no conflict and succeeds without any change.
  if (targetExists && from != to) {
    // A folder never takes the place of an existing target, even with MOVEFILE_REPLACE_EXISTING.
    if (!replace || S_ISDIR(st.st_mode)) return FailWith(ERROR_ALREADY_EXISTS);
    if (S_ISDIR(targetSt.st_mode) || IsReadOnlyFile(to)) return FailWith(ERROR_ACCESS_DENIED);
  }

  int err = 0;
  if (replace) {
    if (rename(from.c_str(), to.c_str()) != 0) err = errno;
  } else if (from != to) {
    // Checks again for a target that appeared after the lstat above; a plain rename would
    // overwrite it.
    if (!win32::files_detail::PlaceWithoutReplacing(from, to)) {
      // The copy functions report ERROR_FILE_EXISTS for an existing target, the move functions
      // ERROR_ALREADY_EXISTS, so the code is translated.
      if (GetLastError() == ERROR_FILE_EXISTS) return FailWith(ERROR_ALREADY_EXISTS);
      if (GetLastError() != ERROR_NOT_SAME_DEVICE) return FALSE;
      // Gives both branches the same error value, so the copy fallback below serves either.
      err = EXDEV;
    }
  }
  if (err == 0) return TRUE;
  // Only regular files are copied across file systems; a folder or a symbolic link fails with the
  // rename's error.
  if (err != EXDEV || !(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(st.st_mode)) return Fail(err, to);

  // Another file system: copy, then remove the original.
  if (!CopyFileW(existing, target, replace ? FALSE : TRUE)) return FALSE;
  // The original goes only after the copy is complete under its new name. If it cannot be removed,
  // the call fails and both files remain.
  if (unlink(from.c_str()) != 0) return Fail(errno, from);
  return TRUE;
}

HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation, DWORD flagsAndAttributes,
                   HANDLE) {
  std::string sys;
  if (!GetPath(path, sys)) return INVALID_HANDLE_VALUE;
  const bool wantRead = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
  const bool wantWrite = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_APPEND_DATA)) != 0;
  // Append-only access writes at the end of the file whatever the file pointer says.
  const bool appendOnly = (access & FILE_APPEND_DATA) != 0 && (access & (GENERIC_WRITE | GENERIC_ALL)) == 0;
  int flags = O_CLOEXEC | (appendOnly ? O_APPEND : 0);
  // Access that asks for neither reading nor writing, as for a mere query, still opens the file
  // for reading.
  flags |= wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: flags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      flags |= O_TRUNC;
      break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }

  struct stat st {};
  // Looked up before the open, which may create the file; afterwards nothing would tell an old
  // file from a new one.
  const bool existed = stat(sys.c_str(), &st) == 0;
  if (existed) {
    if (creation == CREATE_NEW) {
      SetLastError(ERROR_FILE_EXISTS);
      return INVALID_HANDLE_VALUE;
    }
    // Dispositions that empty the file count as changes even with read access alone, so they
    // cannot clear a read-only file.
    const bool changes = wantWrite || creation == CREATE_ALWAYS || creation == TRUNCATE_EXISTING;
    // Folders open only for reading or querying, and only with FILE_FLAG_BACKUP_SEMANTICS.
    if (S_ISDIR(st.st_mode) && (changes || !(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return INVALID_HANDLE_VALUE;
    }
    if (!S_ISDIR(st.st_mode) && changes && (st.st_mode & 0222) == 0) {
      SetLastError(ERROR_ACCESS_DENIED);  // the read-only attribute holds for everybody
      return INVALID_HANDLE_VALUE;
    }
  }
  // The umask still applies. The mode matters only for a file created here, and even with 0444
  // this handle can write, since the bits are checked at later opens.
  mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  int fd = open(sys.c_str(), flags, mode);
  if (fd < 0) {
    // O_EXCL also catches a file created after the stat above and a symbolic link without a
    // target, which stat reports as missing.
    if (errno == EEXIST) SetLastError(ERROR_FILE_EXISTS);
    else Fail(errno, sys);
    return INVALID_HANDLE_VALUE;
  }
  // Windows reports whether an existing file was opened for these two dispositions.
  if (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS)
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  else SetLastError(ERROR_SUCCESS);
  // The object owns the descriptor from here on and closes it when it is destroyed.
  return win32::ToHandle(new FileObject(fd));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  if (read) *read = 0;
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (!buffer && toRead > 0) return FailWith(ERROR_INVALID_PARAMETER);
  auto* p = static_cast<char*>(buffer);
  DWORD done = 0;
  // One read may return less than asked, so it goes on until the buffer is full or the file ends.
  // With 4 bytes left, a request for 10 succeeds with 4 and the next one with 0.
  while (done < toRead) {
    ssize_t n = ::read(f->fd(), p + done, toRead - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Bytes read before the error are still reported, as the file pointer has moved past them.
      if (read) *read = done;
      return Fail(errno);
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (!buffer && toWrite > 0) return FailWith(ERROR_INVALID_PARAMETER);
  auto* p = static_cast<const char*>(buffer);
  DWORD done = 0;
  // A write may take only part of the data: if 60 of 100 bytes go out, the next round starts at
  // byte 60 with 40 to go.
  while (done < toWrite) {
    ssize_t n = ::write(f->fd(), p + done, toWrite - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written) *written = done;
      return Fail(errno);
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  // An unknown method becomes -1, which none of the SEEK values is, and is refused below.
  int whence = method == FILE_BEGIN ? SEEK_SET : method == FILE_CURRENT ? SEEK_CUR : method == FILE_END ? SEEK_END : -1;
  if (whence < 0) return FailWith(ERROR_INVALID_PARAMETER);
  off_t base = 0;
  if (whence != SEEK_SET && distance.QuadPart < 0) {  // only a step back can go before the start
    base = lseek(f->fd(), 0, whence);
    if (base < 0) return Fail(errno);
  }
  // lseek would report this as a plain invalid argument, so it is tested first to give the proper
  // code. From position 10 a step of -20 leads to -10 and fails; for FILE_BEGIN the base is 0 and
  // the distance itself must not be negative.
  if (base + distance.QuadPart < 0) return FailWith(ERROR_NEGATIVE_SEEK);
  // A position past the end is allowed; the file grows only by a later write or SetEndOfFile.
  off_t pos = lseek(f->fd(), distance.QuadPart, whence);
  if (pos < 0) return Fail(errno);
  if (newPosition) newPosition->QuadPart = pos;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD method) {
  LARGE_INTEGER distance;
  if (distanceHigh) {
    // The low half is joined unsigned, so its top bit does not spread into the high half: high 0
    // with low -1 means 4294967295, while low -1 without a high half means one byte back.
    distance.QuadPart = static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                              static_cast<DWORD>(distanceLow));
  } else {
    distance.QuadPart = distanceLow;  // a 32-bit signed distance
  }
  LARGE_INTEGER pos;
  if (!SetFilePointerEx(file, distance, &pos, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(pos.QuadPart >> 32);
  DWORD low = static_cast<DWORD>(pos.QuadPart & 0xFFFFFFFFu);
  if (low == INVALID_SET_FILE_POINTER) SetLastError(NO_ERROR);  // tells a real position from a failure
  return low;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (!size) return FailWith(ERROR_INVALID_PARAMETER);
  struct stat st {};
  // Takes the size from the descriptor, so the file pointer stays where it is.
  if (fstat(f->fd(), &st) != 0) return Fail(errno);
  size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.QuadPart >> 32);
  DWORD low = static_cast<DWORD>(size.QuadPart & 0xFFFFFFFFu);
  // A file of 4294967295 bytes gives the same low half as the failure value; callers have to look
  // at the last error to tell them apart.
  if (low == INVALID_FILE_SIZE) SetLastError(NO_ERROR);
  return low;
}

BOOL SetEndOfFile(HANDLE file) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  off_t pos = lseek(f->fd(), 0, SEEK_CUR);
  if (pos < 0) return Fail(errno);
  // Cuts the file at the file pointer or extends it up to there; the added part reads as zeros and
  // the pointer does not move.
  if (ftruncate(f->fd(), pos) != 0) return Fail(errno);
  return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  if (!info) return FailWith(ERROR_INVALID_PARAMETER);
  struct stat st {};
  // Fills the structure through the same helper as GetFileInformationByPath, so IsSameFile can
  // compare a handle with a path.
  if (fstat(f->fd(), &st) != 0) return Fail(errno);
  *info = InformationOf(st);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  FileObject* f = FileFromHandle(file);
  if (!f) return FALSE;
  // Waits until the file's data and status are on disk. The name in its folder is not covered;
  // SyncFolder does that.
  if (fsync(f->fd()) != 0) return Fail(errno);
  return TRUE;
}
