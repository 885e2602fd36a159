#pragma once
// Program icons for the desktop: the first icon group of a program file (EXE or DLL) is
// reduced to one image and written as a single-image ".ico" file in an icon cache folder of the
// per-user data folder: "OwnIcon\" for the user's own desktop items, "SysIcon\" for the maker's
// catalogue software.

#include <string>

#include "mfc/cstring.h"
#include "win32/resource.h"
#include "win32/types.h"

// The icon groups of a program file: integer ids and names, at most 5 of each.
struct CIconGroupNames {
  static constexpr int kMaxEntries = 5;
  WORD ids[kMaxEntries] = {};
  CString names[kMaxEntries];
  int idCount = 0;
  int nameCount = 0;
};

// ExtractIconToFile's result when the group holds no usable image or the chosen one is wider
// than 1000 pixels. Any other non-zero result is the system error code of the failing step.
inline constexpr DWORD kIconNoUsableImage = 100;

// Takes the first icon group of `programPath` (the first integer id, else the first name), picks
// its largest image below 20000 bytes (the earlier of equal sizes) and writes it to `icoPath` as
// a single-image ".ico" file, replacing the file whole. 0 on success (and then the file exists).
DWORD ExtractIconToFile(LPCTSTR programPath, CIconGroupNames& names, LPCTSTR icoPath);

// Resource-name enumeration callback: ids and names of RT_GROUP_ICON into the CIconGroupNames
// passed as `param`; further ones beyond 5 of each are ignored.
BOOL CALLBACK EnumIconGroupProc(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param);

// The header of an icon image: a BITMAPINFOHEADER (at least 40 bytes) or a PNG image.
struct IconImageInfo {
  bool png = false;
  LONG width = 0;
  LONG storedHeight = 0;  // a bitmap's stored height counts the colour and the mask rows
  WORD planes = 0;
  WORD bitCount = 0;
};
bool ParseIconImage(const BYTE* image, DWORD size, IconImageInfo& info);

// The 22 bytes before the image in a single-image ".ico" file (header and one entry).
std::string WriteIcoHeader(const IconImageInfo& info, DWORD imageSize);
// Writes header and image to `icoPath` (created or replaced whole). 0 or the system error code.
DWORD WriteIcoFile(LPCTSTR icoPath, const IconImageInfo& info, const std::string& image);

// Per-user data folder + "OwnIcon\" and + "SysIcon\".
CString GetOwnIconDir();
CString GetSysIconDir();
// Creates the OwnIcon folder when it is missing and returns it joined with `fileName`.
CString GetOwnIconFilePath(const CString& fileName);
