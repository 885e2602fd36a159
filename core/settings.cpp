#include "core/settings.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "core/general_helpers.h"
#include "mfc/carray.h"
#include "win32/files.h"
#include "win32/profile.h"

namespace {

constexpr wchar_t kMissing[] = L"error";

// A whole number of seconds from a settings text, in milliseconds, kept within [0, INT_MAX].
int SecondsToMilliseconds(const CString& text) {
  long long seconds = std::wcstoll(text, nullptr, 10);
  if (seconds <= 0) return 0;
  if (seconds > INT_MAX / 1000) return INT_MAX / 1000 * 1000;
  return static_cast<int>(seconds * 1000);
}

// The leading decimal number of a settings text (0 when there is none), kept within int.
int ToInt(const CString& text) {
  long long number = std::wcstoll(text, nullptr, 10);
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

CString ReadSystemValue(const wchar_t* section, const CString& key) {
  CString value;
  ReadIniString(section, GetSystemIniPath(), value, key);
  return value;
}

void WriteSystemValue(const wchar_t* section, const CString& key, const CString& value) {
  CString path = GetSystemIniPath();
  if (!IsExistingFile(path)) return;
  WritePrivateProfileStringW(section, key, value, path);
}

CString ReadMsgsValue(const wchar_t* section, const wchar_t* key) {
  CString value;
  ReadIniString(section, GetMsgsIniPath(), value, key);
  return value;
}

// The unread list grows by one id per pushed news item, so it is read whole: a value cut at the
// buffer's end would lose or alter ids on the next write.
CString ReadUnreadList() {
  CString path = GetSystemIniPath();
  if (!IsExistingFile(path)) return CString();
  std::vector<wchar_t> buffer(1000);
  for (;;) {
    DWORD length = GetPrivateProfileStringW(L"NewInfo", L"UnReadNewID", kMissing, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), path);
    if (length + 1 < buffer.size() || buffer.size() >= (1u << 24)) break;
    buffer.resize(buffer.size() * 4);
  }
  CString list(buffer.data());
  return list == kMissing ? CString() : list;
}

bool ListHoldsId(const CString& list, int id) {
  CStringArray pieces;
  SplitString(list, L"|", pieces);
  for (const CString& piece : pieces) {
    if (!piece.IsEmpty() && ToInt(piece) == id) return true;
  }
  return false;
}

CString NewsReadKey(int id) {
  CString key;
  key.Format(L"new%d", id);
  return key;
}

CString NumberText(int number) {
  CString text;
  text.Format(L"%d", number);
  return text;
}

}  // namespace

// ---- The settings lock ----

LPCRITICAL_SECTION GetSettingsLock() {
  // Created on first use and never deleted: threads that log during shutdown still find it.
  static CRITICAL_SECTION* section = [] {
    auto* created = new CRITICAL_SECTION;
    InitializeCriticalSection(created);
    return created;
  }();
  return section;
}

void InitSettingsLock() { GetSettingsLock(); }

void DeleteSettingsLock() {
  // Deliberately keeps the section: worker threads may still log after the start-up returns.
}

CQXRITICAL_SECTION_Lock::CQXRITICAL_SECTION_Lock(LPCRITICAL_SECTION section) : m_pSection(section) {
  if (m_pSection) EnterCriticalSection(m_pSection);
}

CQXRITICAL_SECTION_Lock::~CQXRITICAL_SECTION_Lock() {
  if (m_pSection) LeaveCriticalSection(m_pSection);
}

// ---- msgs.ini ----

CString GetMsgsIniPath() { return GetAppDir() + L"SoftInfo\\msgs.ini"; }

void GetDownLoadExtModes(CString& urlMode, CString& exeMode) {
  CString path = GetMsgsIniPath();
  ReadIniString(L"DownLoadExt", path, urlMode, L"UrlMode");
  ReadIniString(L"DownLoadExt", path, exeMode, L"ExeMode");
}

CString GetPushDownUrl() { return ReadMsgsValue(L"PushUrl", L"DownUrl"); }
CString GetPushStartHtml() { return ReadMsgsValue(L"PushUrl", L"StartHtml"); }
int GetAutoPushTime() { return SecondsToMilliseconds(ReadMsgsValue(L"AutoPushTime", L"time")); }

int GetNewsPollInterval() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return SecondsToMilliseconds(ReadMsgsValue(L"Option", L"GetNewTime"));
}

CString GetQQClientId() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return ReadMsgsValue(L"QQUrl", L"clientid");
}

CString GetQQCallbackUrl() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return ReadMsgsValue(L"QQUrl", L"callbackUrl");
}

// ---- System.ini ----

CString GetSystemIniPath() { return GetUserDataDir() + L"SoftInfo\\System.ini"; }

int GetPushNewsId() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  int id = ToInt(ReadSystemValue(L"News", L"PushNewID"));
  return id > 0 ? id : 0;
}

void SetPushNewsId(int id) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  WriteSystemValue(L"News", L"PushNewID", NumberText(id));
}

CString GetUnreadNewsIds() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return ReadUnreadList();
}

int IsUnreadNewsId(int id) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return ListHoldsId(ReadUnreadList(), id) ? 1 : 0;
}

void AddUnreadNewsId(int id) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  CString list = ReadUnreadList();
  if (ListHoldsId(list, id)) return;
  list = list.IsEmpty() ? NumberText(id) : list + L"|" + NumberText(id);
  WriteSystemValue(L"NewInfo", L"UnReadNewID", list);
}

int RemoveUnreadNewsId(int id) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  CStringArray pieces;
  SplitString(ReadUnreadList(), L"|", pieces);
  CString kept;
  for (const CString& piece : pieces) {
    if (!piece.IsEmpty() && ToInt(piece) == id) continue;
    if (!kept.IsEmpty()) kept += L"|";
    kept += piece;
  }
  WriteSystemValue(L"NewInfo", L"UnReadNewID", kept);
  return 0;
}

void SetNewsRead(int id) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  WriteSystemValue(L"NewsRead", NewsReadKey(id), NumberText(id));
}

int IsNewsNotRead(int id) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  CString path = GetSystemIniPath();
  if (!IsExistingFile(path)) return 0;
  CString value;
  return ReadIniString(L"NewsRead", path, value, NewsReadKey(id)) ? 0 : 1;
}

void SetCloseMode(BYTE mode) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  WriteSystemValue(L"CloseMode", L"Key", NumberText(mode));
}

bool GetCloseMode() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return ToInt(ReadSystemValue(L"CloseMode", L"Key")) != 0;
}

namespace {
CString ReadFolderSetting(const wchar_t* section) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  CString folder = ReadSystemValue(section, L"Key");
  return folder == kMissing ? CString() : folder;
}
void WriteFolderSetting(const wchar_t* section, const CString& folder) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  WriteSystemValue(section, L"Key", folder);
}
}  // namespace

void SetDownloadDirs(const CString& softFolder, const CString& fileFolder) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  CString path = GetSystemIniPath();
  if (!IsExistingFile(path)) return;
  std::vector<win32::ProfileWrite> writes;
  if (!softFolder.IsEmpty()) writes.push_back({L"DownLoad", L"Key", softFolder});
  if (!fileFolder.IsEmpty()) writes.push_back({L"DownLoadFile", L"Key", fileFolder});
  win32::WriteProfileStrings(path, writes);
}

void SetSoftDownloadDir(const CString& folder) { WriteFolderSetting(L"DownLoad", folder); }
void SetFileDownloadDir(const CString& folder) { WriteFolderSetting(L"DownLoadFile", folder); }
CString GetSoftDownloadDir() { return ReadFolderSetting(L"DownLoad"); }
CString GetFileDownloadDir() { return ReadFolderSetting(L"DownLoadFile"); }

void SetCheckOption(bool state, const CString& name) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  WriteSystemValue(L"check", name, state ? L"1" : L"0");
}

int GetCheckOption(const CString& name) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  return ToInt(ReadSystemValue(L"check", name));
}

void SetAutoLogin(bool state) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  WriteSystemValue(L"LogInfo", L"AutoLogin", state ? L"1" : L"0");
}

bool GetAutoLogin() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  CString value;
  return ReadIniString(L"LogInfo", GetSystemIniPath(), value, L"AutoLogin") && value == L"1";
}
