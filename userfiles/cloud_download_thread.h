#pragma once
// The download of one cloud file on a thread of its own: the file's plain download address over
// the raw-socket client into the job's folder. The bytes go to a part file next to the target
// (name + ".part", made anew) that becomes the file only when the whole body arrived with status
// 200; a failed or cancelled download leaves no file behind and never replaces an existing one.
// Progress goes to the popup window as a posted message; the end is posted to the main frame as
// kResDownloadEnded with the record as `data`.

#include <atomic>
#include <memory>
#include <thread>

#include "core/download_stop.h"
#include "mfc/cstring.h"
#include "win32/types.h"

namespace DuiLib {
class CControlUI;
}
class CUserFile_TabPage;
class CFileItemBaseCtrl;
class CloudResultSink;

// Progress to the popup: wParam = the record, lParam = (maximum << 32) | value, both in KiB.
#define WM_CLOUD_DOWNLOAD_PROGRESS (WM_APP + 0x141)

struct CloudDownloadRow {
  // Asks the download to end (the row's cancel button, the page's shutdown).
  void RequestCancel() {
    cancelRequested = 1;
    stop->RequestStop();
  }

  std::thread thread;
  CUserFile_TabPage* page = nullptr;
  CFileItemBaseCtrl* job = nullptr;
  DuiLib::CControlUI* row = nullptr;
  std::atomic<int> cancelRequested{0};
  // Cancel also through this: it shuts a blocked socket down, so a stalled peer ends at once.
  std::shared_ptr<CDownloadStop> stop = std::make_shared<CDownloadStop>();

  // Copies the thread reads (taken on the UI thread when the row is made).
  CString name;    // the listed name
  CString folder;  // the target folder
  CString url;     // the plain download address
  std::shared_ptr<CloudResultSink> sink;
  HWND progressWindow = nullptr;

  // Set by the thread before it posts its end.
  CString savedPath;  // the file written, when the download ended well
  std::atomic<bool> ended{false};
};

// Reduces a listed name to one file name that stays inside its folder: path separators, drive
// colons, wildcards, quotes and control characters become "_", and "." or ".." becomes "_".
CString SafeDownloadName(const CString& name);

// The thread's procedure (runs on CloudDownloadRow::thread).
void CloudFileDownloadThreadProc(CloudDownloadRow* record);
