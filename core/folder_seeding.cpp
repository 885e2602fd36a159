// The non-overwriting copy that seeds the per-user data folder from the folders beside the program.

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_search.h"
#include "core/general_helpers.h"
#include "mfc/cstring.h"
#include "win32/codepage.h"
#include "win32/files.h"

namespace {

CString WithoutTrailingSeparators(CString path) {
  while (path.GetLength() > 1 && (path[path.GetLength() - 1] == L'\\' || path[path.GetLength() - 1] == L'/')) {
    path.Delete(path.GetLength() - 1);
  }
  return path;
}

// True when `file`, with every link resolved, lies inside `root` (already resolved).
bool ResolvesInside(const CString& file, const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(win32::ToSystemPath(file.str()), error);
  if (error) return false;
  auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), resolved.begin(), resolved.end());
  return rootEnd == root.end();
}

// Adds the copies that seed `destinationRoot` from `sourceFolder` to `copies`, creating the folders.
void CollectOneFolder(const CString& sourceFolder, const CString& destinationRoot,
                      std::vector<win32::FileCopy>& copies) {
  CString source = WithoutTrailingSeparators(sourceFolder);
  int cut = source.GetLength() - 1;
  while (cut >= 0 && source[cut] != L'\\' && source[cut] != L'/') --cut;
  CString name = source.Mid(cut + 1);
  if (name.IsEmpty()) return;

  CString root = destinationRoot;
  if (!root.IsEmpty() && root[root.GetLength() - 1] != L'\\' && root[root.GetLength() - 1] != L'/') root += L'\\';
  CString destination = root + name;
  CreateDirectoryW(destination, nullptr);

  CQXFileSearch search;
  std::wcscpy(search.m_szExtensions[0], L".");
  search.m_nExtensionCount = 1;
  search.m_strStartFolder = source;
  search.m_bRecordSubFolders = 1;
  search.Search(source);

  for (const CString& subFolder : search.m_arrSubFolders) CreateDirectoryW(destination + subFolder, nullptr);

  std::error_code error;
  std::filesystem::path resolvedSource = std::filesystem::canonical(win32::ToSystemPath(source.str()), error);
  if (error) return;
  for (int i = 0; i < search.m_nResultCount; ++i) {
    CString file = search.GetResult(i);
    if (file.GetLength() < source.GetLength() || file.Left(source.GetLength()).CompareNoCase(source) != 0) continue;
    // A link that leads out of the seed folder is not followed.
    if (!ResolvesInside(file, resolvedSource)) continue;
    copies.push_back({file.str(), (destination + file.Mid(source.GetLength())).str()});
  }
}

}  // namespace

void CopyFolderFiles(const CStringArray& sourceFolders, const CString& destinationRoot) {
  std::vector<win32::FileCopy> copies;
  for (const CString& folder : sourceFolders) CollectOneFolder(folder, destinationRoot, copies);
  win32::CopyNewFiles(copies);  // never replaces a file; flushed to disk together
}
