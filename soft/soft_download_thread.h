#pragma once
// The download thread of a catalogue item: fetches the item's file over CHttpSocket into its
// target folder, reports progress, keeps the running-download registry up to date, counts the
// download in the usage statistics and, for an installer, checks its code signature, starts it
// through the shell and hands its process to the installer watch.
//
// The task is shared by the item (UI thread) and the thread. The thread writes the progress
// fields under the download display lock and tells the UI thread through `report`, which must
// post and never wait. A stop request (the task's stop object) ends the thread at its next
// block or at once when it waits on its socket.

#include <atomic>
#include <functional>
#include <memory>

#include "core/download_stop.h"
#include "mfc/cstring.h"
#include "soft/ui_thread_post.h"
#include "win32/types.h"

enum class SoftDownloadEvent {
  kMarkDownloading,  // the transfer is about to begin
  kProgress,         // total KB, done KB or the speed changed
  kResetRow,         // the download is over (any outcome)
  kBadFile,          // the server's answer is no file ("下载文件异常:" + url)
  kNotTrusted,       // a downloaded installer whose signature does not verify was not started
};

enum class SoftDownloadResult {
  kRunning,
  kNoFolder,
  kBadUrl,
  kConnectFailed,
  kBadFile,     // no response, a status outside 2xx, or a Content-Length below 1000
  kFileError,   // no file could be created
  kFailed,      // the transfer broke off (closed, error, time-out)
  kStopped,     // told to stop
  kDone,        // all bytes received (kind 1 and 3, or an installer that was started)
  kNotTrusted,  // an installer whose signature does not verify: kept, not started
};

struct CSoftDownloadTask {
  static constexpr int kMinimumSize = 1000;
  static constexpr int kBlockSize = 1024;
  static constexpr int kInitialTotalKB = 10000;
  static constexpr int kMaxNameTries = 50;

  int kind = 3;         // 1 link, 2 installer, 3 other file
  bool pushed = false;  // a recommended program of the pushed-software layer (its own usage count)
  // When set (a plain file name), the name the file is stored under instead of name + ".exe";
  // later tries put "_1" before its extension.
  CString fileName;
  int id = 0;
  CString name;
  CString url;
  CString targetFolder;
  std::shared_ptr<CDownloadStop> stop = std::make_shared<CDownloadStop>();

  // Written by the thread under the download display lock.
  int totalKB = 0;
  int doneKB = 0;
  CString speed;

  std::function<void(SoftDownloadEvent)> report;
  // Starts the verified installer; by default the shell (SEE_MASK_NOCLOSEPROCESS, SW_SHOW). The
  // returned process goes to the installer watch.
  std::function<HANDLE(const CString& path)> launch;

  // Set by the thread before it ends.
  std::atomic<SoftDownloadResult> result{SoftDownloadResult::kRunning};
  CString savedPath;  // the file written, once opened
};

// A task's report for an owner on the UI thread: each event is posted there and handed to the
// owner's `handler` (task, event), unless the owner has gone by then.
template <class Owner>
std::function<void(SoftDownloadEvent)> ReportToOwnerOnUiThread(std::weak_ptr<Owner*> owner,
                                                               const CSoftDownloadTask* task,
                                                               void (Owner::*handler)(const CSoftDownloadTask*,
                                                                                      SoftDownloadEvent)) {
  return [owner, task, handler](SoftDownloadEvent event) {
    PostToUiThread([owner, task, handler, event] {
      if (auto alive = owner.lock()) ((*alive)->*handler)(task, event);
    });
  };
}

// Starts the thread; its handle (the caller closes it), null when it could not start.
HANDLE StartSoftDownloadThread(const std::shared_ptr<CSoftDownloadTask>& task);
// The file name of a download: the item's name reduced to one safe file-name part (the id when
// nothing is left), with "_1" appended for every try after the first, and ".exe"; or the task's
// own file name with the "_1"s before its extension.
CString SoftDownloadFileName(const CSoftDownloadTask& task, int attempt);
