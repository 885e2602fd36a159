// Paths, folders, text conversions, speed and time texts.

#include "core/general_helpers.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/sync.h"

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'\\' || ch == L'/'; }

int LastSeparator(const CString& path) {
  for (int i = path.GetLength() - 1; i >= 0; --i) {
    if (IsSeparator(path[i])) return i;
  }
  return -1;
}

CString LastPiece(const CString& path) { return path.Mid(LastSeparator(path) + 1); }

// A folder text that ends in a backslash, whatever separator it ended in before.
CString WithTrailingBackslash(CString folder) {
  if (!folder.IsEmpty() && IsSeparator(folder[folder.GetLength() - 1])) {
    folder.SetAt(folder.GetLength() - 1, L'\\');
  } else {
    folder += L'\\';
  }
  return folder;
}

std::mutex& AppDirOverrideMutex() {
  static std::mutex mutex;
  return mutex;
}
CString& AppDirOverride() {
  static CString folder;
  return folder;
}

// The data folder in a documents folder.
CString DataDirIn(std::wstring documents) {
  while (!documents.empty() && IsSeparator(documents.back())) documents.pop_back();
  return CString(documents) + L"\\Tovrek Files\\";
}

}  // namespace

void SetAppDirOverride(const CString& folder) {
  std::lock_guard<std::mutex> lock(AppDirOverrideMutex());
  AppDirOverride() = folder;
}

CString GetAppDir() {
  {
    std::lock_guard<std::mutex> lock(AppDirOverrideMutex());
    if (!AppDirOverride().IsEmpty()) return WithTrailingBackslash(AppDirOverride());
  }
  // Linux paths may be longer than MAX_PATH; a cut path would name a wrong folder.
  std::vector<wchar_t> buffer(4096);
  DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0) return CString();
  CString dir = GetFileDir(CString(buffer.data(), static_cast<int>(length)));
  return dir.IsEmpty() ? dir : WithTrailingBackslash(dir);
}

CString GetFileDir(const CString& path) { return path.Left(LastSeparator(path) + 1); }

CString GetFileBaseName(const CString& path) {
  CString piece = LastPiece(path);
  int dot = piece.ReverseFind(L'.');
  return dot < 0 ? CString() : piece.Left(dot);
}

CString GetUserDataDir() {
  wchar_t documents[MAX_PATH] = {};
  if (!SHGetSpecialFolderPathW(nullptr, documents, CSIDL_PERSONAL, FALSE)) return CString();
  return DataDirIn(documents);
}

CString NameUserDataDir() {
  // The documents folder as the shell folder look-up gives it once it has passed through the
  // system's path form, where a backslash is a separator.
  std::wstring documents = win32::DocumentsFolder();
  std::replace(documents.begin(), documents.end(), L'\\', L'/');
  return DataDirIn(std::move(documents));
}

int GetFileExtension(CString& ext, const CString& path) {
  // Only the last path piece counts: a dot in a folder or host name is no extension.
  ext.Empty();
  CString piece = LastPiece(path);
  int dot = piece.ReverseFind(L'.');
  if (dot < 0) return 0;
  ext = piece.Mid(dot + 1);
  return 1;
}

void SplitString(const CString& text, const CString& separator, CStringArray& pieces) {
  pieces.RemoveAll();
  if (separator.IsEmpty()) {
    pieces.Add(text);
    return;
  }
  int start = 0;
  bool foundSeparator = false;
  for (int at = text.Find(separator, 0); at >= 0; at = text.Find(separator, start)) {
    pieces.Add(text.Mid(start, at - start));
    start = at + separator.GetLength();
    foundSeparator = true;
  }
  CString rest = text.Mid(start);
  if (!rest.IsEmpty() || !foundSeparator) pieces.Add(rest);
}

wchar_t* AnsiToWide(const char* text) {
  if (!text) text = "";
  int length = static_cast<int>(std::strlen(text));
  auto* wide = new wchar_t[static_cast<size_t>(length) + 1];
  int written = MultiByteToWideChar(CP_ACP, 0, text, length, wide, length + 1);
  wide[written > 0 ? written : 0] = L'\0';
  return wide;
}

char* WideToAnsi(const wchar_t* text) {
  if (!text) text = L"";
  int length = static_cast<int>(std::wcslen(text));
  int size = 2 * length + 2;
  auto* ansi = new char[static_cast<size_t>(size)];
  int written = WideCharToMultiByte(CP_ACP, 0, text, length, ansi, size - 1, nullptr, nullptr);
  ansi[written > 0 ? written : 0] = '\0';
  return ansi;
}

wchar_t* DupWideString(const wchar_t* text) {
  if (!text) text = L"";
  size_t length = std::wcslen(text);
  auto* copy = new wchar_t[length + 1];
  std::wmemcpy(copy, text, length + 1);
  return copy;
}

CString JsonValueToCString(const Json::Value& value) {
  if (!value.isString()) return CString();
  return CString(win32::AnsiToWide(value.asString()));
}

int GetJsonStringMember(const Json::Value& object, CString& text, const char* key) {
  text.Empty();
  if (!object.isObject() || !key) return object.isNull() ? 1 : 0;
  const Json::Value* member = object.find(key, key + std::strlen(key));
  if (!member || member->isNull()) return 1;
  if (!member->isString()) return 0;
  text = JsonValueToCString(*member);
  return 1;
}

int FormatSpeed(CString& text, LONGLONG bytes, LONGLONG milliseconds) {
  if (milliseconds <= 0) milliseconds = 10;
  double kilobytesPerSecond = (static_cast<double>(bytes) / 1024.0) / (static_cast<double>(milliseconds) / 1000.0);
  if (kilobytesPerSecond > 1000.0) {
    text.Format(L"%.1f M/S", kilobytesPerSecond / 1024.0);
  } else {
    text.Format(L"%.1f K/S", kilobytesPerSecond);
  }
  return 1;
}

CString GetCurrentTimeText() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  CString text;
  text.Format(L"%04d-%02d-%02d %02d:%02d:%02d", now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond);
  return text;
}
