// Upload throughput to the local object store: the block upload (1 MiB parts on 5 lanes) against
// `curl -T` of the same file as one signed PUT, and the rate of small signed GETs through the
// four I/O threads.
#include "cloud/http.h"
#include "cloud/oss_sdk.h"
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/oss_listener.h"
#include "tools/devserver/oss/store_signature.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace {

constexpr const char* kKeyId = "LTAIbenchkey";
constexpr const char* kSecret = "bench-secret";
constexpr const char* kBucket = "bench";
constexpr uint64_t kFileSize = 256ull << 20;

struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/qx-oss-bench-XXXXXX";
    root = mkdtemp(pattern);
    store = std::make_unique<devserver::oss::ObjectStore>(root / "store",
                                                          std::map<std::string, std::string>{{kKeyId, kSecret}});
    listener = std::make_unique<devserver::oss::Listener>(*store);
    endpoint = listener->Endpoint();
    file = (root / "upload.bin").string();
    std::ofstream out(file, std::ios::binary);
    std::string block(1 << 20, '\0');
    uint32_t state = 12345;
    for (uint64_t written = 0; written < kFileSize; written += block.size()) {
      for (char& c : block) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
      }
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
  }
  ~Fixture() {
    listener->Stop();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
  std::unique_ptr<devserver::oss::ObjectStore> store;
  std::unique_ptr<devserver::oss::Listener> listener;
  std::string endpoint;
  std::string file;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_SdkUpload(benchmark::State& state) {
  Fixture& f = Shared();
  COssSdk sdk(kKeyId, kSecret, &f.endpoint);
  int run = 0;
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false, stored = false;
    auto* task = new UPTASK;
    task->bucket = kBucket;
    task->key = "sdk-" + std::to_string(run++) + ".bin";
    task->localPath = f.file;
    sdk.UploadFiles({task}, 5, [&](int code, std::string text, void*) {
      std::lock_guard lock(mutex);
      if (code >= 200 && code <= 299 && text != "ok") stored = true;
      if (code == 200 && text == "ok") finished = true;
      done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
    if (!stored) state.SkipWithError("upload failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlPut(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string host = std::string(kBucket) + ".localhost";
  const std::string port = f.endpoint.substr(f.endpoint.find(':') + 1);
  int run = 0;
  for (auto _ : state) {
    const std::string key = "curl-" + std::to_string(run++) + ".bin";
    const std::string date = devserver::oss::HttpDateNow();
    const std::string signature = devserver::oss::SignV1(
        kSecret, "PUT\n\napplication/octet-stream\n" + date + "\n/" + std::string(kBucket) + "/" + key);
    const std::string command = "curl -s -o /dev/null -w '%{http_code}' -T '" + f.file + "' --resolve " + host + ":" +
                                port + ":127.0.0.1 -H 'Expect:' -H 'Date: " + date +
                                "' -H 'Content-Type: application/octet-stream' -H 'Authorization: OSS " + kKeyId + ":" +
                                signature + "' http://" + host + ":" + port + "/" + key;
    FILE* pipe = popen(command.c_str(), "r");
    char status[8] = {};
    const size_t read = pipe ? fread(status, 1, 3, pipe) : 0;
    if (pipe) pclose(pipe);
    if (read != 3 || std::string(status) != "200") state.SkipWithError("curl upload failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_SmallSignedGets(benchmark::State& state) {
  Fixture& f = Shared();
  {
    const std::string small = (f.root / "small.txt").string();
    std::ofstream(small) << "a small object";
    std::mutex mutex;
    std::condition_variable done;
    bool put = false;
    COssApi api(kKeyId, kSecret, &f.endpoint);
    api.PutObject(kBucket, small, "small.txt", [&](int, std::string, void*) {
      std::lock_guard lock(mutex);
      put = true;
      done.notify_all();
    });
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return put; });
  }
  CHttp http(kKeyId, kSecret);
  const std::string url = "http://" + std::string(kBucket) + "." + f.endpoint + "/small.txt";
  constexpr int kRequests = 2000;
  constexpr int kInFlight = 32;
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0, finished = 0, failed = 0;
    std::function<void()> startOne = [&] {
      http.Get(url, [&](std::map<std::string, std::string> header, std::unique_ptr<char[]>, int) {
        std::lock_guard lock(mutex);
        ++finished;
        if (header["responeCode"] != "200") ++failed;
        changed.notify_all();
      });
    };
    std::unique_lock lock(mutex);
    while (finished < kRequests) {
      while (started < kRequests && started - finished < kInFlight) {
        ++started;
        lock.unlock();
        startOne();
        lock.lock();
      }
      changed.wait(lock,
                   [&] { return finished == kRequests || (started < kRequests && started - finished < kInFlight); });
    }
    if (failed) state.SkipWithError("a GET failed");
  }
  state.SetItemsProcessed(state.iterations() * kRequests);
}

BENCHMARK(BM_SdkUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlPut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SmallSignedGets)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
