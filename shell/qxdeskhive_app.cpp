#include "shell/qxdeskhive_app.h"

#include <clocale>
#include <cstdlib>
#include <exception>

#include "core/general_helpers.h"
#include "core/qx_try_catch.h"
#include "core/settings.h"
#include "core/stale_files.h"
#include "duilib/UIlib.h"
#include "mfc/afxmsgbox.h"
#include "msxml/comutil.h"
#include "shell/qxdeskhive_dlg.h"
#include "shell/running_copy.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"
#include "win32/codepage.h"
#include "win32/fault_guard.h"
#include "win32/window.h"

namespace {

constexpr int kNoDataFolderExitCode = 73;  // EX_CANTCREAT: the data folder cannot be had

// The program's own file name, as the process snapshot shows it.
std::wstring OwnExeName() { return win32::Utf8ToWide(win32::ProcessExeName(static_cast<int>(GetCurrentProcessId()))); }

// The locale of the C run-time library: Chinese (simplified) where the system has it. Texts of
// the program do not depend on it (the ANSI code page is fixed), so a missing locale is no error.
void SetChineseLocale() {
  if (!std::setlocale(LC_ALL, "zh_CN.UTF-8") && !std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "C");
  std::setlocale(LC_NUMERIC, "C");  // numbers in files and on the wire keep their '.'
}

}  // namespace

void RemoveLeftoverTemporaryFiles() {
  if (int removed = RemoveStaleTemporaryFiles(GetUserDataDir())) {
    CString line;
    line.Format(L"删除遗留的临时文件 %d 个", removed);
    WriteRunLog(line, 123);
  }
}

bool HaveUserDataFolder() {
  const CString dataDir = GetUserDataDir();
  if (!dataDir.IsEmpty()) {
    CreateDirectoryW(dataDir, nullptr);
    const DWORD attributes = GetFileAttributesW(dataDir);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return true;
  }
  // Without its folder the program has nowhere to keep the user's files, and it writes nothing
  // anywhere else (not even its run log).
  CString text = L"无法创建数据文件夹, 程序无法启动。";
  if (!dataDir.IsEmpty()) text += L"\n" + dataDir;
  AfxMessageBox(text, MB_OK | MB_ICONERROR);
  return false;
}

CQXDeskhive_WndApp::CQXDeskhive_WndApp() : CWinApp(QX_PRODUCT_TITLE) {}

CLockAppOneRun::~CLockAppOneRun() {
  if (m_hMutex) CloseHandle(m_hMutex);
}

int CLockAppOneRun::Lock() {
  CString name = CString(L"######") + QX_PRODUCT_TITLE;
  m_hMutex = OpenMutexW(MUTEX_ALL_ACCESS, TRUE, name);
  if (m_hMutex) return 0;
  m_hMutex = CreateMutexW(nullptr, FALSE, name);
  return m_hMutex != nullptr ? 1 : 0;
}

BOOL CALLBACK ActivateInstanceWindowProc(HWND hwnd, LPARAM lParam) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != static_cast<DWORD>(lParam)) return TRUE;
  WCHAR text[MAX_PATH] = {};
  GetWindowTextW(hwnd, text, MAX_PATH);
  if (CString(text) != QX_PRODUCT_TITLE) return TRUE;
  WriteRunLog(L"lpEnumFunc FindWnd", 123);
  SendMessageW(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
  SetForegroundWindow(hwnd);
  PostMessageW(hwnd, WM_ACTIVATE, 0, 0);
  return FALSE;
}

bool FindRunningInstance(PROCESSENTRY32W& entry) {
  // The lock decides: exactly one of the user's copies holds it. Process names alone would let two
  // copies started together both end, and let any program of the same name block the start.
  if (CRunningCopyChannel::Instance().AcquireFirstCopyLock()) return false;
  // Another copy holds the lock: find it by its file name and ask it to show its window.
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return true;
  std::wstring ownName = OwnExeName();
  DWORD ownPid = GetCurrentProcessId();
  entry.dwSize = sizeof(entry);
  if (Process32FirstW(snapshot, &entry)) {
    do {
      if (entry.th32ProcessID == ownPid) continue;
      if (CString(entry.szExeFile).CompareNoCase(ownName.c_str()) != 0) continue;
      CRunningCopyChannel::RequestActivation(entry.th32ProcessID);
    } while (Process32NextW(snapshot, &entry));
  }
  CloseHandle(snapshot);
  return true;
}

void RunHostDialog(CQXDeskhive_WndApp* app) {
  CLockAppOneRun lock;
  lock.Lock();  // its outcome decides nothing: the running-copy test has decided
  // The picture services (GDI+ on Windows) start with the window system and need no call here.
  CQXDeskhive_WndDlg dialog;
  SetMainDialog(&dialog);
  CRunningCopyChannel::Instance().StartListening(&RequestShowMainDialog);
  app->m_pMainWnd = &dialog;
  dialog.DoModal();
  CRunningCopyChannel::Instance().StopListening();
  app->m_pMainWnd = nullptr;
  SetMainDialog(nullptr);
}

// The crash handler tells the user in the program's message box.
void CreateCrashHandler() {
  CQXTryCatch::GetInstance()->SetTellUser([] {
    bool checked = false;
    ShowMessageBox(L"messagebox_warning.png", L"发生异常了，抱歉!", 0, checked, false, L"确 定", L"确 定", L"取 消");
  });
}

void RunMainDialog(CQXDeskhive_WndApp* app) {
  // Faults on the UI thread inside the run (fatal signals, exceptions nothing catches) go to the
  // crash handler, which ends the process.
  win32::InstallFaultGuard([](EXCEPTION_POINTERS* pointers) { CQXTryCatch::GetInstance()->HandleException(pointers); });
  auto report = [](const char* what) {
    WriteRunLog(L"程序异常: " + CString(win32::Utf8ToWide(what).c_str()), 121);
    static win32::FaultRecord fault;
    win32::DescribeCppException(fault);
    CQXTryCatch::GetInstance()->HandleException(&fault.pointers);
  };
  try {
    RunHostDialog(app);
  } catch (const std::exception& e) {
    report(e.what());
  } catch (...) {
    report("unknown exception");
  }
}

BOOL CQXDeskhive_WndApp::InitInstance() {
  InitSettingsLock();
  SetChineseLocale();
  if (!HaveUserDataFolder()) {
    m_nExitCode = kNoDataFolderExitCode;
    return FALSE;
  }
  // Common controls and ActiveX control containment: the control library draws every control.
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(L"应用程序向导生成的本地应用程序");
  DuiLib::CPaintManagerUI::SetInstance(m_hInstance);
  DuiLib::CPaintManagerUI::SetResourcePath(DuiLib::CPaintManagerUI::GetInstancePath() + L"skin");
  InitDownloadDisplayLock();
  if (!AfxOleInit()) return FALSE;
  CoInitialize(nullptr);
  PROCESSENTRY32W entry;
  if (FindRunningInstance(entry)) return FALSE;
  RemoveLeftoverTemporaryFiles();
  CreateCrashHandler();
  RunMainDialog(this);
  DeleteDownloadDisplayLock();
  DeleteSettingsLock();
  return FALSE;
}
