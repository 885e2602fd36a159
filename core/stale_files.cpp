#include "core/stale_files.h"

#include <cwctype>
#include <filesystem>
#include <string>
#include <system_error>

#include "win32/codepage.h"

namespace {

constexpr size_t kUniqueLength = 6;  // the XXXXXX of mkstemp

// `name` ends with `marker` and then exactly six letters or digits.
bool EndsWithMarkerAndUniquePart(const std::wstring& name, const std::wstring& marker) {
  if (name.size() < marker.size() + kUniqueLength + 1) return false;
  const size_t at = name.size() - kUniqueLength - marker.size();
  if (name.compare(at, marker.size(), marker) != 0) return false;
  for (size_t i = name.size() - kUniqueLength; i < name.size(); ++i)
    if (!std::iswalnum(static_cast<wint_t>(name[i])) || name[i] > 0x7f) return false;
  return true;
}

}  // namespace

bool IsStaleTemporaryName(const CString& fileName) {
  const std::wstring& name = fileName.str();
  if (name.size() > 1 && name[0] == L'.' && EndsWithMarkerAndUniquePart(name, L".tmp-")) return true;
  return EndsWithMarkerAndUniquePart(name, L".part-");
}

int RemoveStaleTemporaryFiles(const CString& folder) {
  if (folder.IsEmpty()) return 0;
  namespace fs = std::filesystem;
  std::error_code error;
  fs::recursive_directory_iterator it(win32::ToSystemPath(folder.GetString()),
                                      fs::directory_options::skip_permission_denied, error);
  int removed = 0;
  for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    if (!it->is_regular_file(ignored) || it->is_symlink(ignored)) continue;
    if (!IsStaleTemporaryName(CString(win32::FromSystemPath(it->path().filename().string()).c_str()))) continue;
    if (fs::remove(it->path(), ignored)) ++removed;
  }
  return removed;
}
