#pragma once
// The desktop software record: one program on the desktop, or one installed product as the
// detection rules recognise it. Plain data, copied freely.

#include "mfc/cstring.h"

// SoftType of a program the user added (file dialog or drop); other values are catalogue ids.
inline constexpr int kUserSoftType = -1000;

struct CDesktopSoftRecord {
  CString SoftName;
  CString Note;  // carried and copied with the record; the desktop never reads, shows or stores it
  int SoftType = kUserSoftType;
  CString IconPath;  // an ".ico" file name in an icon folder, or a skin picture name
  CString RunPath;   // full path of the program file that is started
  CString Version;   // parts separated by "."
  CString Area;
  CString UninstallString;  // carried and copied; never read, shown or stored by the desktop
};
