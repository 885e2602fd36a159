#include "account/account_workers.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace account_workers {
namespace {

struct Orphan {
  std::thread thread;
  std::shared_ptr<const std::atomic<bool>> done;
};

std::mutex g_lock;
std::vector<Orphan> g_orphans;

}  // namespace

void Adopt(std::thread worker, std::shared_ptr<const std::atomic<bool>> done) {
  std::vector<Orphan> finished;
  {
    std::lock_guard lock(g_lock);
    for (auto it = g_orphans.begin(); it != g_orphans.end();) {
      if (it->done->load()) {
        finished.push_back(std::move(*it));
        it = g_orphans.erase(it);
      } else {
        ++it;
      }
    }
    g_orphans.push_back({std::move(worker), std::move(done)});
  }
  for (Orphan& orphan : finished) orphan.thread.join();  // already returned: no wait
}

void JoinAll() {
  std::vector<Orphan> all;
  {
    std::lock_guard lock(g_lock);
    all.swap(g_orphans);
  }
  for (Orphan& orphan : all)
    if (orphan.thread.joinable()) orphan.thread.join();
}

}  // namespace account_workers
