#include "soft/uninstall_reader.h"

#include "mfc/afxmsgbox.h"

namespace {

constexpr DWORD kValueBufferBytes = 520;

// The value as text when it fits the fixed buffer the entries are read into; empty otherwise.
CString QueryText(HKEY key, const wchar_t* name) {
  // The buffer holds kValueBufferBytes bytes of Windows characters (two bytes each); the layer's
  // sizes are in bytes of this platform's characters, so the same number of characters is used.
  constexpr DWORD kChars = kValueBufferBytes / 2;
  wchar_t buffer[kChars] = {};
  DWORD type = 0;
  DWORD size = sizeof(buffer);
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return CString();
  if (type != REG_SZ && type != REG_EXPAND_SZ) return CString();
  buffer[kChars - 1] = L'\0';
  return CString(buffer);
}

}  // namespace

bool IsMakerUninstallName(const CString& name) {
  return name.Find(L"Corvane") >= 0 || name.Find(L"水利") >= 0 || name.Find(L"Marlit") >= 0;
}

int ReadUninstallEntry(HKEY parent, REGSAM access, const CString& subKey, CUninstallMap& map, bool showErrors) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(parent, subKey, 0, access, &key) != ERROR_SUCCESS) {
    if (showErrors) AfxMessageBox(L"读取注册表失败 !", MB_OK);
    return 0;
  }
  CDesktopSoftRecord record;
  record.SoftName = subKey;
  record.Version = QueryText(key, L"Inno Setup: Setup Version");
  record.RunPath = QueryText(key, L"InstallLocation");
  record.UninstallString = QueryText(key, L"UninstallString");
  RegCloseKey(key);
  map.emplace(subKey, record);
  return 1;
}

CUninstallMap ReadUninstallKey(const CString& keyPath, REGSAM access, bool showErrors) {
  CUninstallMap map;
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, access, &key);
  if (opened == ERROR_FILE_NOT_FOUND) {
    // No list of installed programs at all (no Wine prefix here): nothing is installed, which is
    // no fault to report in a box at every start.
    return map;
  }
  if (opened != ERROR_SUCCESS) {
    if (showErrors) AfxMessageBox(L"打开注册表失败!", MB_OK);
    return map;
  }
  wchar_t name[256];
  for (DWORD index = 0; RegEnumKeyW(key, index, name, 256) == ERROR_SUCCESS; ++index) {
    CString subKey(name);
    if (IsMakerUninstallName(subKey)) ReadUninstallEntry(key, access, subKey, map, showErrors);
  }
  RegCloseKey(key);
  return map;
}

CUninstallMap ReadUninstallKeyBothViews(bool showErrors) {
  CUninstallMap map = ReadUninstallKey(kUninstallKeyPath, KEY_READ, showErrors);
  map.merge(ReadUninstallKey(kUninstallKeyPath, KEY_READ | KEY_WOW64_64KEY, showErrors));
  return map;
}
