#pragma once
// The registry: a file-backed store of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
//
// Storage. Each hive is one text file in the format of Windows registry exports ("Windows Registry
// Editor Version 5.00", [HKEY_...\path] sections, "name"="text", @ for the default value, dword:,
// hex:, hex(2): expandable, hex(7): multi-string, hex(N): any other type, "name"=- and [-path]
// deletions). Files are written as UTF-8 without a byte-order mark; UTF-8 and UTF-16LE with a BOM
// (as regedit writes them) are both read. The folder is $QX_REGISTRY_DIR, else
// $XDG_CONFIG_HOME/QXDeskhive/registry, else ~/.config/QXDeskhive/registry, looked up on every
// call; the files are HKLM.reg and HKCU.reg. HKEY_CLASSES_ROOT is HKLM\SOFTWARE\Classes.
// When HKLM.reg is missing and the folder holds a Wine prefix's "system.reg" (and likewise
// "user.reg" for HKCU), that file is read instead; changes are then written to HKLM.reg/HKCU.reg.
// Without either, HKLM is the "system.reg" of the user's Wine prefix (win32::WinePrefixFolder),
// read only in the same way: the maker's Windows products are installed there.
//
// Every change replaces the hive file atomically (temporary file + rename). A hive file that was
// changed on disk (another process, a Wine prefix, an editor) is read again before the next call.
// A hive file that cannot be parsed is read as far as it goes, and every change to that hive fails
// with ERROR_BADDB, so the file is never overwritten by a partial copy. All calls are thread-safe.
//
// Names. Key and value names are compared without regard to case (ASCII, Latin-1, Greek and
// Cyrillic letters); a key keeps the spelling it was created with. Subkeys are listed in
// case-insensitive name order, values in the order they were first set.
//
// Views. The 32-bit view of HKLM\SOFTWARE lives under HKLM\SOFTWARE\WOW6432Node, as on 64-bit
// Windows: KEY_WOW64_32KEY selects it, KEY_WOW64_64KEY the native keys. An access without either
// flag gets the process's default view, which is the 32-bit one (the program reads KEY_READ as the
// 32-bit view and KEY_READ | KEY_WOW64_64KEY as the 64-bit view); win32::SetDefaultRegistryView or
// the environment variable QX_REGISTRY_VIEW=64 change it. HKLM\SOFTWARE\Classes (HKEY_CLASSES_ROOT)
// and HKCU are never redirected.
//
// Sizes. Data sizes are in bytes of this platform's data. For REG_SZ, REG_EXPAND_SZ and
// REG_MULTI_SZ a character is one wchar_t (4 bytes), so a caller's `sizeof(wchar_t buffer)` is the
// right size. String data returned always ends with its NUL (two for REG_MULTI_SZ), and that NUL is
// counted in the reported size. A buffer that is too small gets nothing written, ERROR_MORE_DATA
// and the needed size. Name lengths (RegEnumKeyExW, RegEnumValueW) are in characters, as on Windows.
//
// Auto-run. The HKCU value "Software\Microsoft\Windows\CurrentVersion\Run" / "QXDeskhive" is also
// the XDG autostart entry $XDG_CONFIG_HOME/autostart/QXDeskhive.desktop: setting the value writes the
// entry (Exec= with the program path quoted), deleting it removes the entry, and the entry is the
// truth when the value is read (present when the entry exists and is enabled, absent otherwise).

#include <string>

#include "win32/sync.h"
#include "win32/error.h"
#include "win32/types.h"

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using PFILETIME = FILETIME*;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

// Access rights.
#define KEY_QUERY_VALUE 0x0001u
#define KEY_SET_VALUE 0x0002u
#define KEY_CREATE_SUB_KEY 0x0004u
#define KEY_ENUMERATE_SUB_KEYS 0x0008u
#define KEY_NOTIFY 0x0010u
#define KEY_CREATE_LINK 0x0020u
#define KEY_WOW64_64KEY 0x0100u
#define KEY_WOW64_32KEY 0x0200u
#define KEY_READ 0x00020019u
#define KEY_WRITE 0x00020006u
#define KEY_EXECUTE 0x00020019u
#define KEY_ALL_ACCESS 0x000F003Fu

// Value types.
#define REG_NONE 0u
#define REG_SZ 1u
#define REG_EXPAND_SZ 2u
#define REG_BINARY 3u
#define REG_DWORD 4u
#define REG_DWORD_LITTLE_ENDIAN 4u
#define REG_DWORD_BIG_ENDIAN 5u
#define REG_LINK 6u
#define REG_MULTI_SZ 7u
#define REG_QWORD 11u

// Creation options and dispositions.
#define REG_OPTION_NON_VOLATILE 0x0u
#define REG_OPTION_VOLATILE 0x1u
#define REG_CREATED_NEW_KEY 1u
#define REG_OPENED_EXISTING_KEY 2u

// Registry error codes (the general ones are in types.h).
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);  // full access, default view
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);  // ERROR_INVALID_HANDLE for a handle that is not open
LSTATUS RegFlushKey(HKEY key);  // changes are already on disk; checks the handle

// A null or empty name is the key's default value. `type` and `data` may be null; with a null
// `data` and a non-null `size` the needed size is returned.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as on Windows).
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM access, DWORD reserved);  // access picks the view
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);  // the key (or, with no subKey, the contents) and all below

// Enumeration by index: ERROR_NO_MORE_ITEMS past the end. `nameLength` is in characters: in, the
// buffer size; out, the name length without its NUL. ERROR_MORE_DATA when the name does not fit.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPWSTR keyClass,
                      LPDWORD classLength, PFILETIME lastWriteTime);
LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameLength);
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);
// Maximum lengths are in characters (names) and bytes (data), as RegQueryValueExW reports them.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptor, PFILETIME lastWriteTime);

namespace win32 {

enum class RegistryView { k32, k64 };

// The view used when an access names neither KEY_WOW64_32KEY nor KEY_WOW64_64KEY.
void SetDefaultRegistryView(RegistryView view);
RegistryView DefaultRegistryView();

// The folder that holds the hive files now (no trailing separator).
std::wstring RegistryFolder();

}  // namespace win32
