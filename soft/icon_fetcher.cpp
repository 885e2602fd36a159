#include "soft/icon_fetcher.h"

CSoftIconFetcher::~CSoftIconFetcher() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_bStop = true;
  }
  m_wake.notify_all();
  for (auto& stop : m_stops) stop->RequestStop();
  for (std::thread& thread : m_threads) thread.join();
}

void CSoftIconFetcher::Request(const CString& url, const CString& path) {
  if (url.IsEmpty() || path.IsEmpty()) return;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bStop || !m_pending.insert(path.str()).second) return;
    m_queue.emplace_back(url.str(), path.str());
    if (m_nIdle == 0 && m_threads.size() < kFetchThreads) {
      m_stops.push_back(std::make_unique<CDownloadStop>());
      m_threads.emplace_back([this, stop = m_stops.back().get()] { Run(*stop); });
    }
  }
  m_wake.notify_one();
}

std::vector<CString> CSoftIconFetcher::TakeArrived() {
  std::vector<std::wstring> arrived;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    arrived.swap(m_arrived);
  }
  std::vector<CString> out;
  for (const std::wstring& path : arrived) out.emplace_back(path.c_str());
  return out;
}

bool CSoftIconFetcher::IsBusy() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return !m_pending.empty() || !m_arrived.empty();
}

void CSoftIconFetcher::Run(CDownloadStop& stop) {
  for (;;) {
    std::pair<std::wstring, std::wstring> next;
    {
      std::unique_lock<std::mutex> lock(m_lock);
      ++m_nIdle;
      m_wake.wait(lock, [this] { return m_bStop || !m_queue.empty(); });
      --m_nIdle;
      if (m_bStop) return;
      next = std::move(m_queue.front());
      m_queue.pop_front();
    }
    const bool arrived = DownloadCatalogueIcon(CString(next.first.c_str()), CString(next.second.c_str()), &stop);
    std::lock_guard<std::mutex> lock(m_lock);
    m_pending.erase(next.second);
    if (arrived) m_arrived.push_back(next.second);
  }
}
