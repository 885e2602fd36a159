// The per-user auto-run value.

#include <vector>

#include "core/general_helpers.h"
#include "win32/files.h"
#include "win32/registry.h"

namespace {

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kRunValue[] = L"QXDeskhive";

CString ProgramFilePath() {
  std::vector<wchar_t> buffer(4096);
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  return CString(buffer.data(), static_cast<int>(length));
}

}  // namespace

bool QueryAutoRun() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  BYTE data[2024] = {};
  DWORD size = sizeof(data);
  DWORD type = REG_NONE;
  LSTATUS status = RegQueryValueExW(key, kRunValue, nullptr, &type, data, &size);
  RegCloseKey(key);
  // A value longer than the buffer is still there: auto-run is on.
  return status == ERROR_SUCCESS || status == ERROR_MORE_DATA;
}

bool SetAutoRun(bool on) {
  if (on) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
      return false;
    }
    // Quoted, so a program path with blanks starts the program and not a prefix of its path.
    CString command = L"\"" + ProgramFilePath() + L"\" startup";
    LSTATUS status = RegSetValueExW(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.GetString()),
                                    static_cast<DWORD>((command.GetLength() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS) return true;
  LSTATUS status = RegDeleteValueW(key, kRunValue);
  RegCloseKey(key);
  // A value that is already absent means auto-run is off, which is what was asked.
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}
