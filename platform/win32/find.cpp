// Folder listing: FindFirstFileW, FindNextFileW, FindClose.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/file_errors.h"
#include "win32/files.h"
#include "win32/handle.h"

using win32::files_detail::Fail;
using win32::files_detail::FailWith;

namespace {

wchar_t Fold(wchar_t c) { return c < 128 ? static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c))) : c; }

// Windows wildcard matching without regard to case: '*' any run, '?' one character.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name) {
  size_t p = 0, n = 0, starP = std::wstring_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || Fold(pattern[p]) == Fold(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::wstring_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

// Windows' extra rules: "x.*" also matches names without an extension; "x." matches only those.
bool PatternMatches(std::wstring_view pattern, std::wstring_view name) {
  if (pattern == L"*" || pattern == L"*.*") return true;
  if (WildcardMatch(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == L".*")
    return WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
  if (pattern.size() >= 2 && pattern.back() == L'.' && name.find(L'.') == std::wstring_view::npos)
    return WildcardMatch(pattern.substr(0, pattern.size() - 1), name);
  return false;
}

class FindObject final : public win32::KernelObject {
 public:
  FindObject(DIR* dir, std::vector<std::wstring> names) : dir_(dir), names_(std::move(names)) {}
  ~FindObject() override { closedir(dir_); }

  // Fills the next entry that still exists; false at the end.
  bool Next(WIN32_FIND_DATAW* data) {
    while (next_ < names_.size()) {
      const std::wstring& name = names_[next_++];
      if (Fill(name, data)) return true;
    }
    return false;
  }

 private:
  bool Fill(const std::wstring& name, WIN32_FIND_DATAW* data) const {
    std::string sysName = win32::WideToUtf8(name);
    struct stat st {};
    if (fstatat(dirfd(dir_), sysName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    DWORD attributes = 0;
    bool notAFile = false;  // a link to a folder, or a dangling link
    if (S_ISLNK(st.st_mode)) {
      struct stat target {};
      attributes = FILE_ATTRIBUTE_REPARSE_POINT;
      if (fstatat(dirfd(dir_), sysName.c_str(), &target, 0) == 0 && !S_ISDIR(target.st_mode)) {
        st = target;
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
      } else {
        notAFile = true;  // never reported as a folder, so never descended into
        st.st_size = 0;
      }
    } else {
      attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    }
    if (!S_ISDIR(st.st_mode) && !notAFile && (st.st_mode & 0222) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name[0] == L'.' && name != L"..") attributes |= FILE_ATTRIBUTE_HIDDEN;

    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = attributes;
    data->ftCreationTime = win32::files_detail::ToFileTime(st.st_ctim);
    data->ftLastAccessTime = win32::files_detail::ToFileTime(st.st_atim);
    data->ftLastWriteTime = win32::files_detail::ToFileTime(st.st_mtim);
    ULONGLONG size = S_ISDIR(st.st_mode) ? 0 : static_cast<ULONGLONG>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
    std::copy(name.begin(), name.end(), data->cFileName);
    data->cFileName[name.size()] = L'\0';
    return true;
  }

  DIR* dir_;
  std::vector<std::wstring> names_;
  size_t next_ = 0;
};

FindObject* FindFromHandle(HANDLE h) {
  auto* find = dynamic_cast<FindObject*>(win32::FromHandle(h));
  if (!find) SetLastError(ERROR_INVALID_HANDLE);
  return find;
}

bool HasWildcard(std::wstring_view s) { return s.find_first_of(L"*?") != std::wstring_view::npos; }

}  // namespace

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::wstring path(pattern);
  for (auto& c : path)
    if (c == L'\\') c = L'/';
  std::wstring::size_type slash = path.rfind(L'/');
  std::wstring folder = slash == std::wstring::npos ? L"." : slash == 0 ? L"/" : path.substr(0, slash);
  std::wstring namePattern = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (namePattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  std::string sysFolder = win32::ToSystemPath(folder);
  DIR* dir = opendir(sysFolder.c_str());
  if (!dir) {
    Fail(errno == ENOENT || errno == ENOTDIR ? ENOTDIR : errno);
    return INVALID_HANDLE_VALUE;
  }

  const bool wildcard = HasWildcard(namePattern);
  std::vector<std::wstring> dots, names;
  while (dirent* entry = readdir(dir)) {
    std::string sysName = entry->d_name;
    std::wstring name = win32::Utf8ToWide(sysName);
    if (win32::WideToUtf8(name) != sysName) continue;  // a name that is not UTF-8 cannot be reopened
    if (name.size() >= MAX_PATH) continue;             // does not fit cFileName
    bool match = wildcard ? PatternMatches(namePattern, name) : WildcardMatch(namePattern, name);
    if (!match) continue;
    (name == L"." || name == L".." ? dots : names).push_back(std::move(name));
  }
  if (!wildcard) {
    // A plain name: the entry spelt exactly that way first, as the one Windows would see.
    std::stable_partition(names.begin(), names.end(), [&](const std::wstring& n) { return n == namePattern; });
    if (names.size() > 1) names.resize(1);
  }
  std::sort(dots.begin(), dots.end());  // "." before ".."
  dots.insert(dots.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));

  auto* find = new FindObject(dir, std::move(dots));
  if (!find->Next(data)) {
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return win32::ToHandle(find);
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  FindObject* find = FindFromHandle(handle);
  if (!find) return FALSE;
  if (!data) return FailWith(ERROR_INVALID_PARAMETER);
  if (!find->Next(data)) return FailWith(ERROR_NO_MORE_FILES);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  FindObject* find = FindFromHandle(handle);
  if (!find) return FALSE;
  find->Release();
  return TRUE;
}
