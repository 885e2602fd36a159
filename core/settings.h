#pragma once
// The settings files and the run log.
//
// msgs.ini (program folder + "SoftInfo\msgs.ini") holds the maker's settings and is only read.
// System.ini (data root + "SoftInfo\System.ini") holds the user's state. boxRun.log (data root +
// "boxRun.log") is the run log, appended one ANSI line per event.
//
// Readers of a missing file give the defaults; writers of a missing file write nothing. Every
// System.ini accessor, the [Option] and [QQUrl] readers and the run log take the settings lock for
// their whole run, so read-modify-write sequences are atomic and log lines never interleave.

#include "mfc/cstring.h"
#include "win32/sync.h"
#include "win32/types.h"

// ---- The settings lock ----

// The process-wide settings lock. It exists from its first use until the process ends, so
// accessors called before InitSettingsLock (in tests) or by threads that outlive the start-up's
// guarded run (after DeleteSettingsLock) still lock a live section.
LPCRITICAL_SECTION GetSettingsLock();
void InitSettingsLock();    // called first by the start-up; makes sure the lock exists
void DeleteSettingsLock();  // called last by the start-up; the lock stays valid for late threads

// A scoped guard: enters the section it is given (when not null) and leaves it on destruction.
class CQXRITICAL_SECTION_Lock {
 public:
  explicit CQXRITICAL_SECTION_Lock(LPCRITICAL_SECTION section);
  CQXRITICAL_SECTION_Lock(const CQXRITICAL_SECTION_Lock&) = delete;
  CQXRITICAL_SECTION_Lock& operator=(const CQXRITICAL_SECTION_Lock&) = delete;
  virtual ~CQXRITICAL_SECTION_Lock();

 private:
  LPCRITICAL_SECTION m_pSection;
};

// ---- msgs.ini in the program folder ----

CString GetMsgsIniPath();
void GetDownLoadExtModes(CString& urlMode, CString& exeMode);  // [DownLoadExt] UrlMode, ExeMode
CString GetPushDownUrl();                                      // [PushUrl] DownUrl
CString GetPushStartHtml();                                    // [PushUrl] StartHtml
// [AutoPushTime] time and [Option] GetNewTime: whole seconds, returned in milliseconds. A missing,
// non-numeric or negative value gives 0; a value too large for an int is capped.
int GetAutoPushTime();
int GetNewsPollInterval();
CString GetQQClientId();     // [QQUrl] clientid
CString GetQQCallbackUrl();  // [QQUrl] callbackUrl

// ---- System.ini in the data root ----

CString GetSystemIniPath();

int GetPushNewsId();  // [News] PushNewID; 0 when missing or not positive
void SetPushNewsId(int id);

// [NewInfo] UnReadNewID: the ids of unread pushed news joined by "|".
CString GetUnreadNewsIds();  // empty when missing
void AddUnreadNewsId(int id);
int RemoveUnreadNewsId(int id);  // always 0
int IsUnreadNewsId(int id);      // 1 when listed

// [NewsRead] "new<id>": the item was opened.
void SetNewsRead(int id);
int IsNewsNotRead(int id);  // 1 when System.ini exists and the item was not opened

void SetCloseMode(BYTE mode);  // [CloseMode] Key: 1 hides to the tray, 0 ends the program
bool GetCloseMode();

// Both download folders in one write of System.ini; an empty one is left as it is.
void SetDownloadDirs(const CString& softFolder, const CString& fileFolder);
void SetSoftDownloadDir(const CString& folder);  // [DownLoad] Key
void SetFileDownloadDir(const CString& folder);  // [DownLoadFile] Key
CString GetSoftDownloadDir();                    // empty when missing
CString GetFileDownloadDir();

void SetCheckOption(bool state, const CString& name);  // [check] <name> = "1" or "0"
int GetCheckOption(const CString& name);

void SetAutoLogin(bool state);  // [LogInfo] AutoLogin = "1" or "0"
bool GetAutoLogin();            // true only for exactly "1"

// ---- The run log ----

// Appends "Y.M.D h:m:s...<text>,<code> \r\n" (local time, fields without leading zeros) in the
// ANSI code page to data root + "boxRun.log", creating the file on the first line. 1 on success,
// 0 when the file cannot be created, opened or written. The text is written as given: callers
// never pass secrets.
int WriteRunLog(const CString& text, UINT code);
// The ANSI text converted to wide and logged with code 123. Always 1.
int WriteRunLogA(const char* text);
