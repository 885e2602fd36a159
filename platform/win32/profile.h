#pragma once
// The private-profile (INI) functions, with the behaviour Windows documents:
// - section and key names match without regard to case; names and values are trimmed;
// - one pair of surrounding double or single quotes is removed from a value;
// - the first of duplicate sections or keys wins; a present, empty value reads as "";
// - values are cut to the caller's buffer (n characters hold at most n - 1 and the NUL);
// - a file is ANSI (code page 936) unless it starts with the FF FE mark (UTF-16LE); writes keep
//   the file's encoding and line endings (new files: ANSI, CRLF);
// - a write changes the value in place and keeps every other line; a missing key is added at the
//   end of its section, a missing section at the end of the file; a missing file is created.
// Each call is atomic within the process, and a write replaces the file atomically.

#include <vector>

#include "win32/types.h"

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR path);
// A null key deletes the section; a null value deletes the key.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path);
// The leading decimal number of the value (sign allowed); the default when the key is missing.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR path);
// The section names, each NUL-terminated, with a final NUL; cut to the buffer like Windows.
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR path);

namespace win32 {

// One change of WriteProfileStrings, with the meaning of WritePrivateProfileStringW's arguments.
struct ProfileWrite {
  LPCWSTR section;
  LPCWSTR key;
  LPCWSTR value;
};
// Makes several changes to one file in a single replacement of it (one flush to disk instead of
// one per value); none is made when one is invalid.
BOOL WriteProfileStrings(LPCWSTR path, const std::vector<ProfileWrite>& writes);

}  // namespace win32
