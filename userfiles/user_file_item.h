#pragma once
// CUserFile_ItemBase: one file tile of the cloud files page. It holds one child built from
// "OwnFile_SoftButton.xml": the button (icon, selection picture, name) first, the upload progress
// bar third. UI thread only; other threads read the copies the worker's jobs keep.

#include <cstdint>

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

namespace DuiLib {
class CButtonExUI;
class CProgressUI;
}  // namespace DuiLib

class CUserFile_ItemBase : public DuiLib::CContainerUI {
 public:
  static constexpr int kMinHeight = 104;

  // A tile with its child built from the skin; the folder picture until a file-type icon is set.
  CUserFile_ItemBase();
  ~CUserFile_ItemBase() override;

  // Name, upload date ("%Y-%m-%d %H:%M:%S"), size (bytes, decimal) and storage folder; the name
  // becomes the button's text and tooltip.
  void SetFileInfo(const CString& name, const CString& date, const CString& size, const CString& folder);
  // The file type's icon on the button (by the name's extension); the folder picture without one.
  void ShowFileTypeIcon();
  void SetSelected(bool selected);
  bool IsSelected() const { return m_bSelected; }

  DuiLib::CButtonExUI* Button() const;
  DuiLib::CProgressUI* Progress() const;
  // The size text read as bytes (0 when it is no number).
  int64_t SizeInBytes() const;

  CString m_strName;
  CString m_strDate;
  CString m_strSize;
  CString m_strFileId;
  CString m_strLocalPath;
  CString m_strFolder;

 private:
  DuiLib::CControlUI* m_pContent = nullptr;
  bool m_bSelected = false;
};
