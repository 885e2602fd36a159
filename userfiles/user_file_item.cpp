#include "userfiles/user_file_item.h"

#include <cwchar>
#include <optional>

#include "duilib/ui_button_ex.h"
#include "duilib/ui_progress.h"
#include "shell/ui_helpers.h"
#include "win32/icon.h"

using namespace DuiLib;

namespace {
constexpr wchar_t kTileSkin[] = L"OwnFile_SoftButton.xml";
// The folder picture where the file-type icon goes (the button's "iconpos").
constexpr wchar_t kFolderPicture[] = L"file='OwnSoft_Folder.png' dest='25,8,79,62'";
constexpr wchar_t kSelectedPicture[] = L"Button_selected.png";

// A listing makes thousands of tiles from one skin: the skin is read and parsed once for the
// resource folder in use, and every tile is built from the parsed skin.
CControlUI* BuildTileContent() {
  thread_local CDialogBuilder builder;
  thread_local std::optional<CDuiString> loadedFrom;  // the resource folder of the parsed skin
  const CDuiString& folder = CPaintManagerUI::GetResourcePath();
  if (loadedFrom && *loadedFrom == folder) return builder.Create(static_cast<IDialogBuilderCallback*>(nullptr));
  CControlUI* content = builder.Create(kTileSkin, nullptr, nullptr, nullptr);
  if (content) loadedFrom = folder;
  else loadedFrom.reset();
  return content;
}
}  // namespace

CUserFile_ItemBase::CUserFile_ItemBase() {
  m_pContent = BuildTileContent();
  if (m_pContent) Add(m_pContent);
  SetMinHeight(kMinHeight);
  if (CButtonExUI* button = Button()) button->SetBkImage(kFolderPicture);
}

CUserFile_ItemBase::~CUserFile_ItemBase() = default;

CButtonExUI* CUserFile_ItemBase::Button() const {
  auto* content = dynamic_cast<CContainerUI*>(m_pContent);
  return content && content->GetCount() > 0 ? dynamic_cast<CButtonExUI*>(content->GetItemAt(0)) : nullptr;
}

CProgressUI* CUserFile_ItemBase::Progress() const {
  auto* content = dynamic_cast<CContainerUI*>(m_pContent);
  return content && content->GetCount() > 2 ? dynamic_cast<CProgressUI*>(content->GetItemAt(2)) : nullptr;
}

void CUserFile_ItemBase::SetFileInfo(const CString& name, const CString& date, const CString& size,
                                     const CString& folder) {
  m_strName = name;
  m_strDate = date;
  m_strSize = size;
  m_strFolder = folder;
  if (CButtonExUI* button = Button()) {
    button->SetText(name);
    button->SetToolTip(name);
  }
}

void CUserFile_ItemBase::ShowFileTypeIcon() {
  CButtonExUI* button = Button();
  if (!button) return;
  HICON icon = nullptr;
  if (GetFileTypeIcon(m_strName, icon) && icon) {
    button->SetIconImage(icon);  // the button keeps its own reference
    DestroyIcon(icon);
    button->SetBkImage(L"");
  } else {
    button->SetBkImage(kFolderPicture);
  }
}

void CUserFile_ItemBase::SetSelected(bool selected) {
  m_bSelected = selected;
  if (CButtonExUI* button = Button()) button->SetNormalImage(selected ? kSelectedPicture : L"");
}

int64_t CUserFile_ItemBase::SizeInBytes() const {
  wchar_t* end = nullptr;
  long long value = std::wcstoll(m_strSize.GetString(), &end, 10);
  return end && end != m_strSize.GetString() && value > 0 ? value : 0;
}
