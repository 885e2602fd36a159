#include "userfiles/page_dialogs.h"

#include <vector>

#include "mfc/afxdlgs.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"

UserFileDialogs& UserFileDialogsOverride() {
  static UserFileDialogs dialogs;
  return dialogs;
}

int ShowUserFileBox(const UserFileBox& box) {
  if (UserFileDialogsOverride().showBox) return UserFileDialogsOverride().showBox(box);
  bool checked = false;
  return ShowMessageBox(box.icon, box.text, box.boxType, checked, false, box.first, box.second, box.third);
}

int ShowUserFileBox(const CString& icon, const CString& text) {
  UserFileBox box;
  box.icon = icon;
  box.text = text;
  return ShowUserFileBox(box);
}

CString ChooseUserFileFolder() {
  if (UserFileDialogsOverride().chooseFolder) return UserFileDialogsOverride().chooseFolder();
  return BrowseForFolder(GetMainDialogHwnd());
}

CStringArray ChooseUserFileUploads(const CString& initialFolder) {
  if (UserFileDialogsOverride().chooseFiles) return UserFileDialogsOverride().chooseFiles(initialFolder);
  CStringArray paths;
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_NODEREFERENCELINKS | OFN_HIDEREADONLY,
                     L"所有文件(*.*)|*.*||");
  // Room for a large multiple selection: a short buffer would make it fail without a word.
  std::vector<wchar_t> buffer(65536, L'\0');
  dialog.m_ofn.lpstrFile = buffer.data();
  dialog.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  if (!initialFolder.IsEmpty()) dialog.m_ofn.lpstrInitialDir = initialFolder.GetString();
  if (dialog.DoModal() != IDOK) return paths;
  POSITION pos = dialog.GetStartPosition();
  while (pos) paths.Add(dialog.GetNextPathName(pos));
  return paths;
}
