#pragma once
// CQXDeskhive_WndApp: the application object. Its InitInstance prepares the process, refuses to
// run a second copy (raising the first one's window instead) and runs the host dialog modally
// inside the exception guard; the modal loop of the host dialog is the program's message loop.
// InitInstance always returns FALSE, so the process ends when the host dialog has gone.

#include "mfc/afxwin.h"
#include "win32/process.h"

class CQXDeskhive_WndApp : public CWinApp {
 public:
  CQXDeskhive_WndApp();
  BOOL InitInstance() override;
  int ExitInstance() override { return m_nExitCode; }

  // The exit code of the process: 0 after a normal end.
  int m_nExitCode = 0;
};

// Holder of the instance mutex "######" + the product title.
class CLockAppOneRun {
 public:
  CLockAppOneRun() = default;
  CLockAppOneRun(const CLockAppOneRun&) = delete;
  CLockAppOneRun& operator=(const CLockAppOneRun&) = delete;
  ~CLockAppOneRun();
  // 0 when the mutex already existed, otherwise whether it could be created.
  int Lock();

 private:
  HANDLE m_hMutex = nullptr;
};

// True when another copy of the program runs for this user; its window has then been asked to
// come to the front. `entry` is scratch space for the process walk.
bool FindRunningInstance(PROCESSENTRY32W& entry);
// Restores, raises and activates the window of process `lParam` whose text is the product title.
BOOL CALLBACK ActivateInstanceWindowProc(HWND hwnd, LPARAM lParam);
void RunMainDialog(CQXDeskhive_WndApp* app);
// True when the user's data folder is there or could be made; otherwise a message box says that
// the program cannot start, and the caller ends it without writing anything.
bool HaveUserDataFolder();
// Removes what killed runs left half written in the data folder (their temporary files). Only
// the one running copy calls it: another copy's writes in progress look the same.
void RemoveLeftoverTemporaryFiles();
void RunHostDialog(CQXDeskhive_WndApp* app);
