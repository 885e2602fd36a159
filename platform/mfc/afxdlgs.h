#pragma once
// CFileDialog: the open and save dialogs with filters in MFC's form
// ("Label|*.a;*.b|Label 2|*.c||"). A multiple selection is read with GetStartPosition and
// GetNextPathName; the caller may give m_ofn a larger lpstrFile buffer (nMaxFile characters)
// before DoModal, as the selection has to fit it.

#include <string>

#include "mfc/afxmsgbox.h"
#include "mfc/afxobject.h"
#include "mfc/afxwin.h"
#include "mfc/cstring.h"
#include "win32/commdlg.h"

class CFileDialog : public CDialog {
 public:
  explicit CFileDialog(BOOL openFileDialog, LPCWSTR defExt = nullptr, LPCWSTR fileName = nullptr,
                       DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                       CWnd* parent = nullptr, DWORD size = 0, BOOL vistaStyle = TRUE);

  INT_PTR DoModal() override;  // IDOK or IDCANCEL

  CString GetPathName() const;   // the chosen file (the folder of a multiple selection)
  CString GetFileName() const;   // its name with extension
  CString GetFileExt() const;    // its extension without the dot
  CString GetFileTitle() const;  // its name without extension
  CString GetFolderPath() const;
  POSITION GetStartPosition() const;
  CString GetNextPathName(POSITION& pos) const;  // pos becomes null after the last file

  OPENFILENAMEW m_ofn;

 private:
  // The text of lpstrFile from `at` to its NUL, never reading past nMaxFile.
  std::wstring BufferText(const WCHAR* at) const;
  bool InBuffer(const WCHAR* at) const;

  BOOL open_;
  CWnd* parent_;
  std::wstring filter_;  // the Windows form, NUL-separated
  std::wstring defExt_;
  WCHAR fileName_[MAX_PATH] = {};
  WCHAR fileTitle_[MAX_PATH] = {};
};
