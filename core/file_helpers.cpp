// File tests, whole text files and the settings-file read.

#include <string>

#include "core/general_helpers.h"
#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/profile.h"
#include "win32/sync.h"

namespace {

// Tests access by really opening the file. OPEN_EXISTING keeps the test from creating it, and the
// sharing flags let others go on reading and writing meanwhile.
bool OpensWith(const CString& path, DWORD access) {
  HANDLE file = CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  return true;
}

}  // namespace

CString PathForDisplay(const CString& path) {
  // Goes to the system's form of the path and back to wide text, so the user sees the path that
  // file calls use.
  return CString(win32::Utf8ToWide(win32::ToSystemPath(path.GetString())).c_str());
}

bool IsExistingFile(const CString& path) {
  DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFileWritable(const CString& path) { return OpensWith(path, GENERIC_READ | GENERIC_WRITE); }

bool IsFileReadable(const CString& path) { return IsExistingFile(path) && OpensWith(path, GENERIC_READ); }

bool ReadTextFile(const CString& path, CString& text) {
  std::string bytes;
  if (!win32::ReadWholeFile(path.str(), bytes)) return false;
  // The bytes FF FE mark UTF-16 little-endian and are cut off before decoding; anything else is
  // read as ANSI.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    text = win32::Utf16LeToWide(std::string_view(bytes).substr(2));
  } else {
    text = win32::AnsiToWide(bytes);
  }
  return true;
}

int WriteTextFile(const CString& path, const CString& text) {
  // Written as ANSI without a mark.
  return win32::WriteFileAtomically(path.str(), win32::WideToAnsi(text.str())) ? 1 : 0;
}

int ReadIniString(const CString& section, const CString& iniPath, CString& value, const CString& key) {
  // Without the file, value keeps its old content; past this point it is overwritten even when 0
  // is returned.
  if (!IsExistingFile(iniPath)) return 0;
  wchar_t buffer[1000] = {};
  // The default "error" stands for a missing key, so a key whose stored text is "error" also
  // counts as absent.
  GetPrivateProfileStringW(section, key, L"error", buffer, 1000, iniPath);
  value = buffer;
  return value != L"error" && !value.IsEmpty() ? 1 : 0;
}
