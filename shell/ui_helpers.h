#pragma once
// The user-interface helper calls of the program: control lookup by index path, the program's
// message box and edit box, the folder picker and file-type icons. UI thread only.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

// The control reached from `root` by the decimal child indexes of `path` ("0,1,2"); null when a
// step has no such child.
DuiLib::CControlUI* FindControlByPath(DuiLib::CControlUI* root, const CString& path);

// Runs the program's message box over the host dialog and returns the number of the pressed
// button (see message_box_dlg.h; −1 when it was closed otherwise). `icon` is one of
// "messagebox_prompt.png", "messagebox_warning.png", "messagebox_complete.png", or a file path
// whose file-type icon is shown. `checked` receives the checkbox state.
int ShowMessageBox(const CString& icon, const CString& text, int boxType, bool& checked, bool showCheckBox,
                   const CString& first, const CString& second, const CString& third);

// Runs the edit box ("编辑信息") over the host dialog with `text`; true when confirmed. On return
// `text` holds the box's text. `label` travels with the text and is not shown.
bool ShowEditInfoBox(const CString& label, CString& text);

// The shell's folder picker titled "浏览文件夹：", opened at the last folder chosen; the chosen
// folder, or empty text when cancelled.
CString BrowseForFolder(HWND owner);

// The shell's icon of the path's file type ("." + extension); false when the path has no
// extension or the shell has no icon for it. The caller owns the icon.
bool GetFileTypeIcon(const CString& path, HICON& icon);
