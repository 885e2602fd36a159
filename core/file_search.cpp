/*
 * Walks a folder tree depth-first and collects the paths of files whose extension is in the wanted
 * list. The extension list, its count, the start folder and the recording switch are members that
 * Search reads but doesn't set, so they must be in place before the call. Results accumulate: a
 * second Search adds to the first.
 */
#include "core/file_search.h"

#include <cwchar>

#include "win32/files.h"
#include "win32/sync.h"

CQXFileSearch::CQXFileSearch() : m_szExtensions{}, m_nExtensionCount(0), m_nResultCount(0), m_bRecordSubFolders(0) {}

CQXFileSearch::~CQXFileSearch() = default;

void CQXFileSearch::AddResult(const CString& path) {
  m_listResults.push_back(path);
  ++m_nResultCount;
}

CString CQXFileSearch::GetResult(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_listResults.size()) return CString();
  return m_listResults[static_cast<size_t>(index)];
}

void CQXFileSearch::AddSubFolder(const CString& folder) {
  // Cuts the start folder off by length alone, so folder must begin with it: start "C:\a" and
  // folder "C:\a\b" record "\b". The start folder itself leaves nothing and is not recorded.
  CString relative = folder.Mid(m_strStartFolder.GetLength());
  if (!relative.IsEmpty()) m_arrSubFolders.Add(relative);
}

bool CQXFileSearch::MatchesExtension(const CString& path, int entry) const {
  const wchar_t* wanted = m_szExtensions[entry];
  // The entry "." accepts any file.
  if (wanted[0] == L'.' && wanted[1] == L'\0') return true;
  const wchar_t* extension = PathFindExtensionW(path);
  // The comparison is case-sensitive. A name without an extension yields an empty string, which
  // only an empty entry matches.
  return std::wcsncmp(wanted, extension, kExtensionLength) == 0;
}

void CQXFileSearch::Search(const CString& folder) {
  if (m_bRecordSubFolders) AddSubFolder(folder);

  CString pattern = folder + L"\\*.*";
  if (pattern.GetLength() >= MAX_PATH) return;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return;

  // The count is clamped so that the loop below stays within kMaxExtensions entries.
  int extensionCount = m_nExtensionCount < 0                ? 0
                       : m_nExtensionCount > kMaxExtensions ? kMaxExtensions
                                                            : m_nExtensionCount;
  do {
    CString name(entry.cFileName);
    CString path = folder + L"\\" + name;
    // In a do-while, continue still runs FindNextFileW, so skipping an entry moves on.
    if (path.GetLength() >= MAX_PATH) continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // A linked folder could lead back into the tree, so links are never entered; a link is
      // listed only when it leads to a file.
      DWORD target = GetFileAttributesW(path);
      if (target == INVALID_FILE_ATTRIBUTES || (target & FILE_ATTRIBUTE_DIRECTORY)) continue;
    } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // Dot-folders (".", ".." and hidden ones) are skipped.
      if (name.GetLength() > 0 && name[0] == L'.') continue;
      // This level's find handle stays open during the recursion, one for each level of depth.
      Search(path);
      continue;
    }
    for (int i = 0; i < extensionCount; ++i) {
      // There is no break, so a path is added once per matching entry: with "." and ".txt", a .txt
      // file is listed twice.
      if (MatchesExtension(path, i)) AddResult(path);
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}
