#pragma once
// CQXFileSearch: walks a folder tree depth first and collects the paths of every file whose
// extension is in its table, and, when asked, the visited folders relative to the start folder.
//
// The caller fills the extension table (raising the count), the start folder and the
// record-sub-folders flag, then calls Search(start folder). An entry "." matches every file; any
// other entry matches a file whose extension (with its dot) equals it, compared with case over at
// most 5 characters. Each matching entry adds the path once. Folders whose names begin with "."
// and symbolic links to folders are not entered, so a link cycle cannot make the walk endless.

#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "win32/types.h"

class CQXFileSearch {
 public:
  static constexpr int kMaxExtensions = 16;
  static constexpr int kExtensionLength = 5;

  CQXFileSearch();
  virtual ~CQXFileSearch();

  void Search(const CString& folder);
  void AddResult(const CString& path);
  CString GetResult(int index) const;  // 0 <= index < m_nResultCount
  // Records the folder's text after the start folder's length; the start folder itself is not
  // recorded.
  void AddSubFolder(const CString& folder);

  wchar_t m_szExtensions[kMaxExtensions][kExtensionLength];
  int m_nExtensionCount;
  int m_nResultCount;
  std::vector<CString> m_listResults;
  CStringArray m_arrSubFolders;
  CString m_strStartFolder;
  int m_bRecordSubFolders;

 private:
  bool MatchesExtension(const CString& path, int entry) const;
};
