#pragma once
// CSoftIconFetcher: catalogue icons fetched on threads of their own, so that no download ever
// holds the UI thread: the desktop paints at once with the icons it has, and each missing icon
// is shown when its file arrives.
//
// Ownership and threads: the owner (the desktop, on the UI thread) calls Request and
// TakeArrived; up to kFetchThreads fetch threads are started by the Requests and only download
// (each within the icon bounds of net/reply_limits.h, to a temporary name renamed into place), so
// a few stalled icons do not hold back the others. The destructor stops the downloads in flight
// (their sockets are shut down, whatever the server does) and joins the threads.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "mfc/cstring.h"
#include "net/download_file.h"

class CSoftIconFetcher {
 public:
  static constexpr size_t kFetchThreads = 3;

  CSoftIconFetcher() = default;
  ~CSoftIconFetcher();
  CSoftIconFetcher(const CSoftIconFetcher&) = delete;
  CSoftIconFetcher& operator=(const CSoftIconFetcher&) = delete;

  // Queues the fetch of `url` into `path`, unless that path is already queued or being fetched.
  // A fetch that fails leaves no file, so a later Request tries again.
  void Request(const CString& url, const CString& path);
  // The paths whose files have arrived whole since the last call.
  std::vector<CString> TakeArrived();
  // True while a fetch is queued or in flight, or an arrival has not been taken.
  bool IsBusy() const;

 private:
  void Run(CDownloadStop& stop);

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::pair<std::wstring, std::wstring>> m_queue;  // url, path
  std::set<std::wstring> m_pending;                           // paths queued or in flight
  std::vector<std::wstring> m_arrived;
  bool m_bStop = false;
  size_t m_nIdle = 0;                                   // threads waiting for work
  std::vector<std::unique_ptr<CDownloadStop>> m_stops;  // one per thread
  std::vector<std::thread> m_threads;
};
