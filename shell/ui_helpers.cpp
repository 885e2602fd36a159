#include "shell/ui_helpers.h"

#include <cwchar>
#include <cwctype>

#include "core/general_helpers.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "win32/icon.h"
#include "win32/shellapi.h"

DuiLib::CControlUI* FindControlByPath(DuiLib::CControlUI* root, const CString& path) {
  if (!root) return nullptr;
  DuiLib::CControlUI* current = root;
  int start = 0;
  const int length = path.GetLength();
  while (start <= length) {
    int comma = path.Find(L',', start);
    CString step = path.Mid(start, (comma < 0 ? length : comma) - start);
    step.Trim();
    if (step.IsEmpty()) return nullptr;
    for (int i = 0; i < step.GetLength(); ++i)
      if (!std::iswdigit(step[i])) return nullptr;
    if (step.GetLength() > 6) return nullptr;
    int index = static_cast<int>(std::wcstol(step, nullptr, 10));
    auto* container = static_cast<DuiLib::IContainerUI*>(current->GetInterface(DUI_CTR_ICONTAINER));
    if (!container || index >= container->GetCount()) return nullptr;
    current = container->GetItemAt(index);
    if (!current) return nullptr;
    if (comma < 0) break;
    start = comma + 1;
  }
  return current;
}

bool GetFileTypeIcon(const CString& path, HICON& icon) {
  icon = nullptr;
  CString ext;
  if (!GetFileExtension(ext, path) || ext.IsEmpty()) return false;
  SHFILEINFOW info;
  CString dotted = L"." + ext;
  if (!SHGetFileInfoW(dotted, FILE_ATTRIBUTE_NORMAL_FOR_ICON, &info, sizeof(info),
                      SHGFI_ICON | SHGFI_USEFILEATTRIBUTES))
    return false;
  icon = info.hIcon;
  return icon != nullptr;
}

int ShowMessageBox(const CString& icon, const CString& text, int boxType, bool& checked, bool showCheckBox,
                   const CString& first, const CString& second, const CString& third) {
  int result = -1;
  bool boxChecked = false;
  auto* box = new CMessageBoxDlg;
  box->SetShowCheckBox(showCheckBox);
  box->SetAnswerSlots(&result, &boxChecked);
  if (!box->Create(GetMainDialogHwnd(), QX_PRODUCT_TITLE, UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, 0)) {
    delete box;  // no window, so no final message either
    checked = false;
    return -1;
  }
  box->SetButtonTexts(first, second, third);
  if (icon == L"messagebox_prompt.png" || icon == L"messagebox_warning.png" || icon == L"messagebox_complete.png") {
    box->SetIconFile(icon);
  } else {
    HICON fileIcon = nullptr;
    if (GetFileTypeIcon(icon, fileIcon)) {
      box->SetIconHandle(fileIcon);
      DestroyIcon(fileIcon);  // the button keeps its own reference to the picture
    } else {
      box->SetIconFile(L"messagebox_prompt.png");
    }
  }
  if (DuiLib::CControlUI* label = FindControlByPath(box->GetRoot(), L"0,1,1")) label->SetText(text);
  box->SetBoxType(boxType);
  box->RunModal();
  delete box;
  checked = boxChecked;
  return result;
}

bool ShowEditInfoBox(const CString& label, CString& text) {
  EditInfoRecord record;
  record.label = label;
  record.text = text;
  auto* box = new CEdit_SimInfoDlg(&record);
  if (!box->Create(GetMainDialogHwnd(), L"编辑信息", UI_WNDSTYLE_DIALOG & ~WS_VISIBLE, 0)) {
    delete box;
    return false;
  }
  box->CenterWindow();
  box->RunModal();
  delete box;
  text = record.text;
  return record.confirmed != 0;
}

namespace {

CString& LastChosenFolder() {
  static CString folder;
  return folder;
}

int CALLBACK PreselectLastFolder(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
  if (msg == BFFM_INITIALIZED && data) SendMessageW(hwnd, BFFM_SETSELECTION, TRUE, data);
  return 0;
}

}  // namespace

CString BrowseForFolder(HWND owner) {
  WCHAR display[MAX_PATH] = {};
  BROWSEINFOW info;
  info.hwndOwner = owner;
  info.pszDisplayName = display;
  info.lpszTitle = L"浏览文件夹：";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &PreselectLastFolder;
  CString last = LastChosenFolder();
  info.lParam = last.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(last));
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info);
  if (!list) return CString();
  WCHAR path[MAX_PATH] = {};
  BOOL ok = SHGetPathFromIDListW(list, path);
  CoTaskMemFree(list);
  if (!ok || !path[0]) return CString();
  LastChosenFolder() = path;
  return CString(path);
}
