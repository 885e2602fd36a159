#pragma once
// The boxes and pickers the cloud files page opens, behind one replaceable seam so that tests can
// answer them: the program's message box, the folder picker and the open-file dialog.

#include <functional>

#include "mfc/carray.h"
#include "mfc/cstring.h"

struct UserFileBox {
  CString icon;  // "messagebox_warning.png", ... or a file path (its type's icon)
  CString text;
  int boxType = 0;
  CString first = L"确 定", second = L"确 定", third = L"取 消";
};

struct UserFileDialogs {
  // The box's answer (see message_box_dlg.h).
  std::function<int(const UserFileBox& box)> showBox;
  // The chosen folder, or empty text.
  std::function<CString()> chooseFolder;
  // The chosen files (full paths), starting in `initialFolder`.
  std::function<CStringArray(const CString& initialFolder)> chooseFiles;
};

// The program's own dialogs unless a test installed others; a null member keeps the default.
UserFileDialogs& UserFileDialogsOverride();

int ShowUserFileBox(const UserFileBox& box);
int ShowUserFileBox(const CString& icon, const CString& text);
CString ChooseUserFileFolder();
CStringArray ChooseUserFileUploads(const CString& initialFolder);
