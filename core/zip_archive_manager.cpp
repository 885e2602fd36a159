#include "core/zip_archive_manager.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "core/settings.h"
#include "win32/codepage.h"
#include "zip/zip_archive.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kRunLogCode = 123;
constexpr std::size_t kCopyBufferSize = 65536;

void LogFailure(LPCWSTR archivePath, LPCWSTR targetFolder, const std::string& cause) {
  CString line;
  line.Format(L"解压失败:%s -> %s,%s", archivePath ? archivePath : L"", targetFolder ? targetFolder : L"",
              win32::Utf8ToWide(cause).c_str());
  WriteRunLog(line, kRunLogCode);
}

enum class Kind { Missing, Folder, Other };

Kind KindOf(const fs::path& p) {  // never follows a link: a link counts as "other"
  std::error_code ec;
  fs::file_status st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st)) return Kind::Missing;
  return fs::is_directory(st) ? Kind::Folder : Kind::Other;
}

// Checks that the unpacked tree can be moved into the target without replacing a folder by a
// file or merging into a link or a file; names the first clash.
bool FindClash(const fs::path& from, const fs::path& to, std::string& clash) {
  std::error_code ec;
  for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    fs::path source = it->path();
    fs::path target = to / source.filename();
    Kind targetKind = KindOf(target);
    if (targetKind == Kind::Missing) continue;
    bool sourceIsFolder = KindOf(source) == Kind::Folder;
    if (sourceIsFolder != (targetKind == Kind::Folder)) {
      clash = target.string() + ": a file and a folder of the same name";
      return true;
    }
    if (sourceIsFolder && FindClash(source, target, clash)) return true;
  }
  if (ec) {
    clash = from.string() + ": " + ec.message();
    return true;
  }
  return false;
}

// Moves the unpacked tree into the target as one change: a file replaces the file of the same
// name (which is first set aside), a folder is merged into the folder of the same name, and every
// move is noted. When one move fails, the noted ones are taken back in reverse order, so that the
// target holds exactly what it held before.
class Merge {
 public:
  explicit Merge(fs::path setAside) : setAside_(std::move(setAside)) {}
  ~Merge() {
    std::error_code ec;
    fs::remove_all(setAside_, ec);  // after a success: the replaced files; after a failure: empty
  }
  Merge(const Merge&) = delete;
  Merge& operator=(const Merge&) = delete;

  bool Into(const fs::path& from, const fs::path& to, std::string& error) {
    if (MoveAll(from, to, error)) return true;
    Undo();
    return false;
  }

 private:
  struct Move {
    fs::path source;
    fs::path target;
    fs::path replaced;  // where the target's old file was set aside; empty when there was none
  };

  bool MoveAll(const fs::path& from, const fs::path& to, std::string& error) {
    std::error_code ec;
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
      fs::path source = it->path();
      fs::path target = to / source.filename();
      const Kind targetKind = KindOf(target);
      if (targetKind == Kind::Folder && KindOf(source) == Kind::Folder) {
        if (!MoveAll(source, target, error)) return false;
        continue;
      }
      Move move{source, target, {}};
      if (targetKind != Kind::Missing) {
        move.replaced = setAside_ / std::to_string(moves_.size());
        if (std::rename(target.c_str(), move.replaced.c_str()) != 0) {
          error = target.string() + ": " + std::strerror(errno);
          return false;
        }
      }
      if (std::rename(source.c_str(), target.c_str()) != 0) {
        error = target.string() + ": " + std::strerror(errno);
        if (!move.replaced.empty()) std::rename(move.replaced.c_str(), target.c_str());
        return false;
      }
      moves_.push_back(std::move(move));
    }
    if (ec) {
      error = from.string() + ": " + ec.message();
      return false;
    }
    return true;
  }

  void Undo() {
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) {
      // The old file goes back over the new one; a new entry goes back into the unpacked tree.
      const bool back = it->replaced.empty() ? std::rename(it->target.c_str(), it->source.c_str()) == 0
                                             : std::rename(it->replaced.c_str(), it->target.c_str()) == 0;
      if (!back) WriteRunLog(CString(L"解压回退失败:") + win32::Utf8ToWide(it->target.string()).c_str(), kRunLogCode);
    }
    moves_.clear();
  }

  fs::path setAside_;
  std::vector<Move> moves_;
};

// Removes the temporary folder on every way out.
class TempFolder {
 public:
  explicit TempFolder(fs::path path) : path_(std::move(path)) {}
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  void Forget() { path_.clear(); }

 private:
  fs::path path_;
};

}  // namespace

CZipArchiveManager::~CZipArchiveManager() = default;

int CZipArchiveManager::UnzipAll(LPCWSTR archivePath, LPCWSTR targetFolder) {
  if (!archivePath || !targetFolder || !*targetFolder) {
    LogFailure(archivePath, targetFolder, "no archive or target folder given");
    return 0;
  }
  struct stat st {};
  std::string archive = win32::ToSystemPath(archivePath);
  if (::stat(archive.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    LogFailure(archivePath, targetFolder, "archive missing or a folder");
    return 0;
  }

  zipkit::ZipArchive zip;
  if (zipkit::ZipStatus opened = zip.Open(archivePath); !opened) {
    LogFailure(archivePath, targetFolder, opened.message);
    return 0;
  }

  fs::path target = fs::path(win32::ToSystemPath(targetFolder)).lexically_normal();
  if (!target.has_filename()) target = target.parent_path();  // a trailing separator
  fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::error_code ec;
  fs::create_directories(parent, ec);
  Kind targetKind = KindOf(target);
  if (targetKind == Kind::Other && !fs::is_directory(target, ec)) {
    LogFailure(archivePath, targetFolder, "the target is not a folder");
    return 0;
  }

  std::string pattern = (parent / ("." + target.filename().string() + ".unzip-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    LogFailure(archivePath, targetFolder, pattern + ": " + std::strerror(errno));
    return 0;
  }
  TempFolder temp{fs::path(pattern)};
  fs::permissions(temp.path(), fs::perms(0755), ec);  // mkdtemp makes it private
  std::wstring tempFolder = win32::FromSystemPath(temp.path().string());

  const int count = zip.GetCount();
  for (int i = 0; i < count; ++i) {
    if (zipkit::ZipStatus extracted = zip.ExtractEntry(i, tempFolder, kCopyBufferSize); !extracted) {
      LogFailure(archivePath, targetFolder, extracted.message);
      return 0;
    }
  }
  zip.Close();

  // Every entry is out: move the result into place.
  if (targetKind == Kind::Missing) {
    if (std::rename(temp.path().c_str(), target.c_str()) != 0) {
      LogFailure(archivePath, targetFolder, target.string() + ": " + std::strerror(errno));
      return 0;
    }
    temp.Forget();
    return 1;
  }
  fs::path into = fs::canonical(target, ec);  // the target folder itself may be a link to a folder
  if (ec) {
    LogFailure(archivePath, targetFolder, target.string() + ": " + ec.message());
    return 0;
  }
  std::string problem;
  if (FindClash(temp.path(), into, problem)) {
    LogFailure(archivePath, targetFolder, problem);
    return 0;
  }
  // The replaced files are set aside beside the target folder, on its file system.
  std::string aside = (into.parent_path() / ("." + into.filename().string() + ".replaced-XXXXXX")).string();
  if (!mkdtemp(aside.data())) {
    LogFailure(archivePath, targetFolder, aside + ": " + std::strerror(errno));
    return 0;
  }
  Merge merge{fs::path(aside)};
  if (!merge.Into(temp.path(), into, problem)) {
    LogFailure(archivePath, targetFolder, problem);
    return 0;
  }
  return 1;
}
