#pragma once
// The pushed web site: the maker's archive ([PushUrl] DownUrl) fetched and unpacked into the data
// folder's "PushWeb" by a thread of its own, which does network and file work only. The page
// shows the start page ([PushUrl] StartHtml) on the UI thread once the job says it is unpacked.
//
// The archive is fetched into the data folder's Temp and deleted after use (never into the
// user's download folder, where it would replace a file of the user's). PushWeb keeps what it
// held when the download fails, the archive is damaged or unsafe, or it lacks the start page.

#include <atomic>
#include <memory>

#include "core/download_stop.h"
#include "mfc/cstring.h"
#include "win32/types.h"

class CPushWebUnpackJob {
 public:
  CPushWebUnpackJob(const CString& url, const CString& startHtml, const CString& dataFolder);

  // The thread's work; returns 0. Checks the stop request between steps; a stop request also
  // ends the download in progress at once, whatever the server does.
  DWORD Run();
  void RequestStop() { m_stop.RequestStop(); }
  bool IsStopRequested() const { return m_stop.IsStopRequested(); }
  // Set once, at the end of Run: the fresh site is in PushWeb.
  bool IsUnpacked() const { return m_unpacked.load(); }
  bool IsFinished() const { return m_finished.load(); }

 private:
  bool ArchiveHoldsStartPage(const CString& archive) const;

  const CString m_url;
  const CString m_startHtml;
  const CString m_dataFolder;
  CDownloadStop m_stop;
  std::atomic<bool> m_unpacked{false};
  std::atomic<bool> m_finished{false};
};

// The thread procedure: `param` is a heap std::shared_ptr<CPushWebUnpackJob>, deleted here.
DWORD WINAPI PushWebUnpackThread(LPVOID param);
// Starts the job on its thread; the handle (nullptr when no thread could be made).
HANDLE StartPushWebUnpackThread(const std::shared_ptr<CPushWebUnpackJob>& job);
