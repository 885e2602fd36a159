#pragma once
// Shortcut targets and the desktop icon file of a program or shortcut.

#include "mfc/cstring.h"

// True when `shortcutPath` loads as a shell link (a ".lnk" file, or a ".desktop" entry) and its
// target path (at most 260 characters, the network form first) is not empty.
bool ResolveShortcut(CString& target, const CString& shortcutPath);

// The name a program file goes by: its last piece cut before its last ".", or the whole piece
// when it has no "." (as Linux programs do).
CString GetProgramBaseName(const CString& path);

// Makes the desktop icon of a program or shortcut in the OwnIcon folder and names it. Always 1.
//   baseName     = the path's last piece cut before its last "." (the whole piece without one);
//   iconFileName = baseName + ".ico", the file lying in the OwnIcon folder, or "SoftLogIcon.png"
//                  (a picture of the skin) when no icon could be made.
// The icon comes from the program itself, or for a shortcut from the icon location it stores
// (else its target); a source that is an ".ico" file is copied, a PNG picture (a ".desktop"
// entry's icon, looked up in the icon theme folders when it is a name) is wrapped into an icon,
// any other source has its first icon group extracted.
int MakeSoftIconFile(const CString& path, CString& iconFileName, CString& baseName);
