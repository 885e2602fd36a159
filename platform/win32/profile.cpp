// The private-profile functions over IniDocument. One process-wide mutex makes every call atomic;
// files are read on every call (other processes may change them) and replaced atomically.

#include "win32/profile.h"

#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "win32/error.h"
#include "win32/files.h"
#include "win32/ini_document.h"

namespace {

std::mutex& ProfileMutex() {
  static auto* mutex = new std::mutex;  // lives until the process ends
  return *mutex;
}

// The file's document; false when the file does not exist or cannot be read (last error set).
bool Load(LPCWSTR path, win32::IniDocument& doc) {
  std::string bytes;
  if (!path || !win32::ReadWholeFile(path, bytes)) return false;
  doc = win32::IniDocument::Parse(bytes);
  return true;
}

// A value into the caller's buffer: at most size - 1 characters and the NUL.
DWORD CopyCut(std::wstring_view value, LPWSTR buffer, DWORD size) {
  size_t n = std::min<size_t>(value.size(), size - 1);
  std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = L'\0';
  return static_cast<DWORD>(n);
}

// Names as NUL-separated texts with a final NUL. When they do not fit, the list is cut, ends in
// two NULs and the result is size - 2, as Windows documents.
DWORD CopyList(const std::vector<std::wstring>& names, LPWSTR buffer, DWORD size) {
  std::wstring list;
  for (const auto& name : names) {
    list += name;
    list += L'\0';
  }
  if (list.empty()) {
    buffer[0] = L'\0';
    if (size > 1) buffer[1] = L'\0';
    return 0;
  }
  if (list.size() + 1 <= size) {
    std::copy(list.begin(), list.end(), buffer);
    buffer[list.size()] = L'\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    buffer[0] = L'\0';
    return 0;
  }
  std::copy(list.begin(), list.begin() + (size - 2), buffer);
  buffer[size - 2] = L'\0';
  buffer[size - 1] = L'\0';
  return size - 2;
}

bool HasLineBreak(LPCWSTR text) { return text && std::wcspbrk(text, L"\r\n") != nullptr; }

}  // namespace

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR path) {
  if (!buffer || size == 0) return 0;
  // The default loses its trailing blanks, as Windows documents.
  std::wstring fallback = defaultValue ? defaultValue : L"";
  while (!fallback.empty() && (fallback.back() == L' ' || fallback.back() == L'\t')) fallback.pop_back();

  std::lock_guard<std::mutex> lock(ProfileMutex());
  win32::IniDocument doc;
  if (!Load(path, doc)) {
    DWORD error = GetLastError();
    DWORD n = (section && key) ? CopyCut(fallback, buffer, size) : CopyList({}, buffer, size);
    SetLastError(error == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : error);
    return n;
  }
  if (!section) return CopyList(doc.SectionNames(), buffer, size);
  if (!key) return CopyList(doc.KeyNames(section), buffer, size);
  std::optional<std::wstring> value = doc.Get(section, key);
  return CopyCut(value ? *value : fallback, buffer, size);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR path) {
  if (!section) {
    // All three null flushes the profile cache, which this layer does not have.
    if (!key && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return win32::WriteProfileStrings(path, {{section, key, value}});
}

namespace win32 {

BOOL WriteProfileStrings(LPCWSTR path, const std::vector<ProfileWrite>& writes) {
  bool valid = path && *path;
  for (const ProfileWrite& w : writes) {
    // A line break would write extra lines (other keys or sections) into the file.
    valid = valid && w.section && !HasLineBreak(w.section) && !HasLineBreak(w.key) && !HasLineBreak(w.value);
  }
  if (!valid) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }

  std::lock_guard<std::mutex> lock(ProfileMutex());
  win32::IniDocument doc;
  std::string bytes;
  const bool exists = win32::ReadWholeFile(path, bytes);
  if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) return FALSE;  // unreadable: never replaced
  if (exists) doc = win32::IniDocument::Parse(bytes);

  bool changed = false;
  for (const ProfileWrite& w : writes) {
    if (!w.key) changed = doc.DeleteSection(w.section) || changed;
    else if (!w.value) changed = doc.DeleteKey(w.section, w.key) || changed;
    else changed = doc.Set(w.section, w.key, w.value) || changed;
  }
  if (!changed) {
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (!win32::WriteFileAtomically(path, doc.Serialize())) return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

}  // namespace win32

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR path) {
  wchar_t buffer[1024];
  if (!section || !key) return static_cast<UINT>(defaultValue);
  if (GetPrivateProfileStringW(section, key, L"", buffer, 1024, path) == 0) return static_cast<UINT>(defaultValue);
  const wchar_t* p = buffer;
  while (*p == L' ' || *p == L'\t') ++p;
  bool negative = false;
  if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
  std::uint32_t result = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p)
    result = result * 10u + static_cast<std::uint32_t>(*p - L'0');  // wraps like Windows
  return negative ? static_cast<UINT>(0u - result) : static_cast<UINT>(result);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR path) {
  if (!buffer || size == 0) return 0;
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, path);
}
