// Hundreds of requests at once through the four I/O threads (run under ThreadSanitizer too):
// every request completes exactly once, also when deadlines fire while replies arrive.
#include "cloud/http_client.h"
#include "cloud/oss_api.h"
#include "tests/cloud/local_store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

namespace {

using cloudtest::kBucket;
using devserver::oss::FaultAction;
using devserver::oss::FaultRule;
using devserver::oss::RequestKind;

TEST(Concurrency, HundredsOfRequestsCompleteOnceEach) {
  cloudtest::LocalStore local;
  // Long enough that a loaded machine (a sanitizer build among many tests) ends no healthy step by it.
  CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(1000));
  // Every seventh folder request stalls and ends by its deadline.
  local.store.AddFault(FaultRule{RequestKind::kPutObject, 7, 1, FaultAction::kStall, {}});
  for (int i = 14; i <= 400; i += 7)
    local.store.AddFault(FaultRule{RequestKind::kPutObject, i, 1, FaultAction::kStall, {}});

  constexpr int kRequests = 400;
  cloudtest::Recorder recorder;
  std::mutex mutex;
  std::multiset<int> seen;
  {
    auto api = std::make_unique<COssApi>(cloudtest::kKeyId, cloudtest::kSecret, &local.endpoint);
    for (int i = 0; i < kRequests; ++i) {
      auto done = [&, i](int code, std::string text, void*) {
        {
          std::lock_guard lock(mutex);
          seen.insert(i);
        }
        recorder.Add(code, std::move(text));
      };
      if (i % 4 == 3) {
        api->ListObjects(kBucket, "c/", "/", "", "10", nullptr, done);
      } else {
        api->CreateFolder(kBucket, "c/folder" + std::to_string(i), done);
      }
    }
    // The client object may go while its requests are under way.
  }
  ASSERT_TRUE(recorder.WaitForCount(kRequests));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto results = recorder.Results();
  EXPECT_EQ(results.size(), static_cast<size_t>(kRequests));
  std::lock_guard lock(mutex);
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
  size_t ok = 0, failed = 0;
  for (const auto& r : results) (r.code == 200 ? ok : failed)++;
  EXPECT_GT(ok, 300u);
  EXPECT_EQ(ok + failed, static_cast<size_t>(kRequests));
  CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(0));
}

}  // namespace
