#pragma once
// The maker's entries of the Windows list of installed programs: the subkeys of
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall whose name holds one of the maker's
// words, read into an ordered map from subkey name to a desktop record (SoftName = the subkey
// name, RunPath = "InstallLocation", Version = "Inno Setup: Setup Version", UninstallString).
// The first insert of a name wins, so merging the 32-bit view first keeps its values.
// UI thread (the boxes of a failure are shown there).

#include <map>

#include "mfc/cstring.h"
#include "soft/soft_record.h"
#include "win32/registry.h"

using CUninstallMap = std::map<CString, CDesktopSoftRecord>;

inline constexpr wchar_t kUninstallKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Reads the key with `access` (KEY_READ: the 32-bit view; KEY_READ | KEY_WOW64_64KEY: the 64-bit
// view). "打开注册表失败!" and an empty map when the key cannot be opened.
CUninstallMap ReadUninstallKey(const CString& keyPath, REGSAM access, bool showErrors = true);
// Reads one subkey of the open key `parent` (opened in the view of `access`) into `map`: 1, or 0 after "读取注册表失败
// !". A value longer than its 520-byte buffer is left empty.
int ReadUninstallEntry(HKEY parent, REGSAM access, const CString& subKey, CUninstallMap& map, bool showErrors = true);
// Both views merged, the 32-bit one first. Without `showErrors` (a worker thread) failures only
// leave entries out.
CUninstallMap ReadUninstallKeyBothViews(bool showErrors = true);
// Whether an Uninstall subkey name is one of the maker's.
bool IsMakerUninstallName(const CString& name);
