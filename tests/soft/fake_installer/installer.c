// A tiny stand-in installer: "<Name>_Setup.exe" installs itself as
// C:\Program Files\Corvane\<Name>\<Name>.exe and writes the Uninstall key "Corvane <Name>_is1".
#include <windows.h>
int WINAPI wWinMain(HINSTANCE a, HINSTANCE b, PWSTR c, int d) {
  wchar_t self[MAX_PATH], name[MAX_PATH], dir[MAX_PATH], exe[MAX_PATH], key[MAX_PATH];
  GetModuleFileNameW(NULL, self, MAX_PATH);
  const wchar_t* base = self;
  for (const wchar_t* p = self; *p; ++p)
    if (*p == L'\\' || *p == L'/') base = p + 1;
  lstrcpynW(name, base, MAX_PATH);
  for (wchar_t* p = name; *p; ++p)
    if (*p == L'_' || *p == L'.') {
      *p = 0;
      break;
    }
  wsprintfW(dir, L"C:\\Program Files\\Corvane\\%s\\", name);
  wsprintfW(exe, L"%s%s.exe", dir, name);
  wsprintfW(key, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane %s_is1", name);
  CreateDirectoryW(L"C:\\Program Files\\Corvane", NULL);
  CreateDirectoryW(dir, NULL);
  if (!CopyFileW(self, exe, FALSE)) return 2;
  HKEY h;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, NULL, 0, KEY_WRITE, NULL, &h, NULL)) return 3;
  RegSetValueExW(h, L"InstallLocation", 0, REG_SZ, (const BYTE*)dir, (lstrlenW(dir) + 1) * 2);
  RegSetValueExW(h, L"DisplayName", 0, REG_SZ, (const BYTE*)name, (lstrlenW(name) + 1) * 2);
  RegCloseKey(h);
  return 0;
}
