#include "soft/soft_download_thread.h"

#include <string>

#include "core/download_registry.h"
#include "core/general_helpers.h"
#include "core/safe_file_name.h"
#include "core/settings.h"
#include "mfc/afxurl.h"
#include "mfc/cfile.h"
#include "net/http_socket.h"
#include "net/run_soft_info.h"
#include "shell/shell_globals.h"
#include "soft/reg_watch_hook.h"
#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/shell.h"
#include "win32/winuser.h"
#include "win32/wintrust.h"

namespace {

constexpr UINT kDownloadLogCode = 1000;
constexpr size_t kWriteGather = 256 * 1024;

struct ThreadStart {
  std::shared_ptr<CSoftDownloadTask> task;
  HANDLE go = nullptr;    // set once `self` holds the thread's handle
  HANDLE self = nullptr;  // the thread's own handle (a reference of its own)
};

void Report(CSoftDownloadTask& task, SoftDownloadEvent event) {
  if (task.report) task.report(event);
}

void SetProgress(CSoftDownloadTask& task, int totalKB, int doneKB, const CString* speed) {
  EnterCriticalSection(GetDownloadDisplayLock());
  if (totalKB >= 0) task.totalKB = totalKB;
  if (doneKB >= 0) task.doneKB = doneKB;
  if (speed) task.speed = *speed;
  LeaveCriticalSection(GetDownloadDisplayLock());
  Report(task, SoftDownloadEvent::kProgress);
}

SoftDownloadResult Finish(CSoftDownloadTask& task, SoftDownloadResult result) {
  Report(task, SoftDownloadEvent::kResetRow);
  return result;
}

HANDLE ShellLaunch(const CString& path) {
  SHELLEXECUTEINFOW info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = path.GetString();
  info.lpParameters = L"";
  info.nShow = SW_SHOW;
  if (!ShellExecuteExW(&info)) return nullptr;
  return info.hProcess;
}

// Opens the first free name under the registry's lock and registers it, so no two downloads
// ever write one file. Null when no name could be opened.
CGlobalCounter::CDownFile* OpenAndRegister(CSoftDownloadTask& task, CGlobalCounter& registry, HANDLE self,
                                           CFile*& file) {
  EnterCriticalSection(&registry.m_Lock);
  CGlobalCounter::CDownFile* record = nullptr;
  for (int attempt = 0; attempt < CSoftDownloadTask::kMaxNameTries && !record; ++attempt) {
    CString path = task.targetFolder + L"\\" + SoftDownloadFileName(task, attempt);
    // In use: another download writes it, or the installer started from it still runs.
    if (registry.IsDownFilePath(path) || CRegWatchHook::GetInstance()->IsInstallerRunning(path)) continue;
    auto* candidate = new CFile;
    if (!candidate->Open(path, CFile::modeCreate | CFile::modeWrite)) {
      delete candidate;
      continue;
    }
    file = candidate;
    record = new CGlobalCounter::CDownFile(file, self, path, task.stop);
    registry.AddDownFile(record);
    task.savedPath = path;
  }
  LeaveCriticalSection(&registry.m_Lock);
  return record;
}

SoftDownloadResult Download(CSoftDownloadTask& task, HANDLE self) {
  const DWORD folder = task.targetFolder.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(task.targetFolder);
  if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY))
    return Finish(task, SoftDownloadResult::kNoFolder);
  SetProgress(task, CSoftDownloadTask::kInitialTotalKB, 0, nullptr);

  DWORD service = 0;
  CString server, object;
  INTERNET_PORT port = 0;
  if (!AfxParseURL(task.url, service, server, object, port) || service != AFX_INET_SERVICE_HTTP) {
    WriteRunLog(L"下载地址不是http地址: " + task.url, kDownloadLogCode);
    return Finish(task, SoftDownloadResult::kBadUrl);
  }
  std::string serverUtf8 = win32::WideToUtf8(server.GetString());
  std::string objectUtf8 = win32::WideToUtf8(object.GetString());
  CHttpSocket http;
  long headerLength = 0;
  http.FormatRequestHeader(serverUtf8.data(), objectUtf8.data(), headerLength, nullptr, nullptr, 0, 0, 0);
  if (headerLength <= 0) return Finish(task, SoftDownloadResult::kBadUrl);
  if (!http.Socket()) return Finish(task, SoftDownloadResult::kConnectFailed);
  task.stop->AttachSocket(http.GetSocket());
  struct Detach {
    CDownloadStop& stop;
    ~Detach() { stop.DetachSocket(); }
  } detach{*task.stop};
  if (task.stop->IsStopRequested()) return Finish(task, SoftDownloadResult::kStopped);
  if (!http.Connect(serverUtf8.data(), port)) return Finish(task, SoftDownloadResult::kConnectFailed);
  task.stop->AttachSocket(http.GetSocket());

  bool answered = http.SendRequest() != 0;
  if (task.stop->IsStopRequested()) return Finish(task, SoftDownloadResult::kStopped);
  http.SetTimeout(static_cast<int>(CHttpSocket::kDefaultTimeoutMs), 0);
  char line[256];
  while (answered && http.GetResponseLine(line, sizeof line) != -1) {
  }
  wchar_t lengthText[30] = {0};
  long long size = 0;
  bool hasLength =
      answered && http.GetField(L"Content-Length", lengthText, 30) > 0 && ParseContentLength(lengthText, size);
  int status = answered ? http.GetServerState() : 0;
  Report(task, SoftDownloadEvent::kMarkDownloading);
  // An error page is no product, however long it is.
  if (!hasLength || size < CSoftDownloadTask::kMinimumSize || status < 200 || status > 299) {
    WriteRunLog(L"下载文件异常:" + task.url, kDownloadLogCode);
    Report(task, SoftDownloadEvent::kBadFile);
    return Finish(task, SoftDownloadResult::kBadFile);
  }

  CGlobalCounter* registry = CGlobalCounter::GetInstance();
  if (!registry) return Finish(task, SoftDownloadResult::kStopped);  // the program is closing
  CGlobalCounter::CRunningDownload counted;
  CFile* file = nullptr;
  CGlobalCounter::CDownFile* record = OpenAndRegister(task, *registry, self, file);
  if (!record) {
    WriteRunLog(L"下载文件无法创建: " + task.targetFolder + L"\\" + SoftDownloadFileName(task, 0), kDownloadLogCode);
    return Finish(task, SoftDownloadResult::kFileError);
  }
  SetProgress(task, static_cast<int>(size / 1024), -1, nullptr);

  const DWORD start = GetTickCount();
  char block[CSoftDownloadTask::kBlockSize];
  // Receives stay 1024-byte blocks; the file gets them gathered, one write per kWriteGather bytes.
  std::string gathered;
  gathered.reserve(kWriteGather);
  auto flush = [&] {
    bool ok = gathered.empty() || file->WriteChecked(gathered.data(), static_cast<UINT>(gathered.size()));
    gathered.clear();
    return ok;
  };
  long long received = 0;
  bool complete = false;
  bool writeFailed = false;
  for (long index = 0; !task.stop->IsStopRequested(); ++index) {
    long want = static_cast<long>(std::min<long long>(CSoftDownloadTask::kBlockSize, size - received));
    long n = http.Receive(block, want);
    if (n <= 0 || task.stop->IsStopRequested()) break;
    gathered.append(block, static_cast<size_t>(n));
    if (gathered.size() >= kWriteGather && !flush()) {
      writeFailed = true;
      break;
    }
    received += n;
    CString speed;
    bool speedDue = index % 100 == 0;
    if (speedDue) FormatSpeed(speed, received, static_cast<LONGLONG>(GetTickCount() - start));
    if (index % 10 == 0 || speedDue)
      SetProgress(task, -1, index % 10 == 0 ? static_cast<int>(received / 1024) : -1, speedDue ? &speed : nullptr);
    if (received >= size) {
      complete = flush();
      writeFailed = !complete;
      break;
    }
  }
  if (writeFailed) WriteRunLog(L"下载文件写入失败: " + task.savedPath, kDownloadLogCode);
  if (task.stop->IsStopRequested()) return Finish(task, SoftDownloadResult::kStopped);  // file stays registered
  if (CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance()) {
    if (task.pushed) usage->AddPushSoftDown(task.id);
    else usage->AddSoftDown(task.id);
  }
  if (!complete) return Finish(task, SoftDownloadResult::kFailed);

  // The record leaves the registry before the file is closed; when StopAll took it first, the
  // file is StopAll's to close and delete.
  if (!registry->RemoveDownFile(record)) return Finish(task, SoftDownloadResult::kStopped);
  file->Close();
  delete file;
  SetProgress(task, -1, static_cast<int>(received / 1024), nullptr);
  if (task.kind != 2) return Finish(task, SoftDownloadResult::kDone);

  std::string reason;
  LONG trust = win32::VerifyAuthenticodeFile(task.savedPath.GetString(), &reason);
  if (trust != ERROR_SUCCESS) {
    WriteRunLog(
        L"安装程序签名验证失败，未启动: " + task.savedPath + L" (" + CString(win32::Utf8ToWide(reason).c_str()) + L")",
        kDownloadLogCode);
    Report(task, SoftDownloadEvent::kNotTrusted);
    return Finish(task, SoftDownloadResult::kNotTrusted);
  }
  CRegWatchHook* watch = CRegWatchHook::GetInstance();
  watch->TakeSnapshot();
  HANDLE process = task.launch ? task.launch(task.savedPath) : ShellLaunch(task.savedPath);
  watch->AddProcess(process, task.savedPath);
  return Finish(task, SoftDownloadResult::kDone);
}

DWORD DownloadThreadProc(LPVOID param) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(param));
  WaitForSingleObject(start->go, INFINITE);
  CloseHandle(start->go);
  SoftDownloadResult result = Download(*start->task, start->self);
  start->task->result = result;
  CloseHandle(start->self);
  return 0;
}

}  // namespace

CString SoftDownloadFileName(const CSoftDownloadTask& task, int attempt) {
  if (!task.fileName.IsEmpty()) {
    int dot = task.fileName.ReverseFind(L'.');
    CString stem = dot > 0 ? task.fileName.Left(dot) : task.fileName;
    CString extension = dot > 0 ? task.fileName.Mid(dot) : CString();
    CString id;
    id.Format(L"%d", task.id);
    stem = SafeFileNamePart(stem, id);
    for (int i = 0; i < attempt; ++i) stem += L"_1";
    return stem + SafeFileNamePart(extension, CString());
  }
  CString id;
  id.Format(L"%d", task.id);
  CString name = SafeFileNamePart(task.name, id);
  for (int i = 0; i < attempt; ++i) name += L"_1";
  return name + L".exe";
}

HANDLE StartSoftDownloadThread(const std::shared_ptr<CSoftDownloadTask>& task) {
  auto* start = new ThreadStart{task, CreateEventW(nullptr, TRUE, FALSE, nullptr), nullptr};
  HANDLE thread = CreateThread(nullptr, 0, DownloadThreadProc, start, 0, nullptr);
  if (!thread) {
    CloseHandle(start->go);
    delete start;
    return nullptr;
  }
  DuplicateHandleRef(thread);
  start->self = thread;
  // The thread closes its reference to the event as soon as it wakes; this one is held until
  // SetEvent has returned.
  HANDLE go = start->go;
  DuplicateHandleRef(go);
  SetEvent(go);
  CloseHandle(go);
  return thread;
}
