// Upload throughput to the local object store: the block upload (1 MiB parts on 5 lanes) against
// `curl -T` of the same file as one signed PUT, and the rate of small signed GETs through the
// four I/O threads against curl making the same GETs, each on a new connection (the GETs were
// measured alone before; now in rounds side by side with curl, whose ratio is printed). The
// uploads also run in rounds side by side (BM_UploadAgainstCurlPut), which print the median
// ratio and the CPU time each side spends per upload, the store's included.
#include "cloud/http.h"
#include "cloud/oss_sdk.h"
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/oss_listener.h"
#include "tools/devserver/oss/store_signature.h"
#include "bench/median.h"
#include "bench/side_by_side.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char* kKeyId = "LTAIbenchkey";
constexpr const char* kSecret = "bench-secret";
constexpr const char* kBucket = "bench";
constexpr uint64_t kFileSize = 256ull << 20;
constexpr int kGets = 2000;
constexpr int kInFlight = 32;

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

std::unique_ptr<Fixture>& SharedSlot() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}

Fixture& Shared() {
  if (!SharedSlot()) SharedSlot() = std::make_unique<Fixture>();
  return *SharedSlot();
}

// Deletes an uploaded object with a signed DELETE, as a client would.
void RemoveObject(Fixture& f, const std::string& key) {
  devserver::oss::Request request{boost::beast::http::verb::delete_, "/" + key, 11};
  const std::string date = devserver::oss::HttpDateNow();
  request.set(boost::beast::http::field::date, date);
  request.set(boost::beast::http::field::authorization,
              std::string("OSS ") + kKeyId + ":" +
                  devserver::oss::SignV1(kSecret, "DELETE\n\n\n" + date + "\n/" + kBucket + "/" + key));
  if (f.store->Handle(request, kBucket).result_int() != 204) std::fprintf(stderr, "cannot delete %s\n", key.c_str());
}

// One block upload of the file under `key` (5 lanes); false when it failed.
bool SdkUpload(COssSdk& sdk, const std::string& key) {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false, stored = false;
  auto* task = new UPTASK;
  task->bucket = kBucket;
  task->key = key;
  task->localPath = Shared().file;
  sdk.UploadFiles({task}, 5, [&](int code, std::string text, void*) {
    std::lock_guard lock(mutex);
    if (code >= 200 && code <= 299 && text != "ok") stored = true;
    if (code == 200 && text == "ok") finished = true;
    done.notify_all();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
  return stored;
}

// One `curl -T` of the file under `key` as a single signed PUT; false when it failed.
bool CurlPut(const Fixture& f, const std::string& key) {
  const std::string host = std::string(kBucket) + ".localhost";
  const std::string port = f.endpoint.substr(f.endpoint.find(':') + 1);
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
  return read == 3 && std::string(status) == "200";
}

void BM_SdkUpload(benchmark::State& state) {
  Fixture& f = Shared();
  COssSdk sdk(kKeyId, kSecret, &f.endpoint);
  int run = 0;
  for (auto _ : state) {
    const std::string key = "sdk-" + std::to_string(run++) + ".bin";
    if (!SdkUpload(sdk, key)) state.SkipWithError("upload failed");
    state.PauseTiming();
    RemoveObject(f, key);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_CurlPut(benchmark::State& state) {
  Fixture& f = Shared();
  int run = 0;
  for (auto _ : state) {
    const std::string key = "curl-" + std::to_string(run++) + ".bin";
    if (!CurlPut(f, key)) state.SkipWithError("curl upload failed");
    state.PauseTiming();
    RemoveObject(f, key);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Rounds of the block upload and curl's single PUT, side by side (goal: a ratio of at least 1.2).
void BM_UploadAgainstCurlPut(benchmark::State& state) {
  Fixture& f = Shared();
  COssSdk sdk(kKeyId, kSecret, &f.endpoint);
  SideBySide rounds;
  for (auto _ : state) {
    const bool ok =
        rounds.Round([&] { return SdkUpload(sdk, "pair-sdk.bin"); }, [&] { return CurlPut(f, "pair-curl.bin"); });
    if (!ok) return state.SkipWithError("an upload failed");
    RemoveObject(f, "pair-sdk.bin");
    RemoveObject(f, "pair-curl.bin");
  }
  rounds.Report(state);
}

// One round of kGets signed GETs of the small object through the I/O threads, kInFlight at a
// time; seconds, or a negative value when a GET failed.
double OurGets(CHttp& http, const std::string& url) {
  std::mutex mutex;
  std::condition_variable changed;
  int started = 0, finished = 0, failed = 0;
  const auto begin = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex);
  while (finished < kGets) {
    while (started < kGets && started - finished < kInFlight) {
      ++started;
      lock.unlock();
      http.Get(url, [&](std::map<std::string, std::string> header, std::unique_ptr<char[]>, int) {
        std::lock_guard done(mutex);
        ++finished;
        if (header["responeCode"] != "200") ++failed;
        changed.notify_all();
      });
      lock.lock();
    }
    changed.wait(lock, [&] { return finished == kGets || (started < kGets && started - finished < kInFlight); });
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return failed ? -1 : seconds;
}

// The same round by one curl process, each GET on a new connection (the request asks the store
// to close it), one after the other: curl's parallel mode is slower when every transfer needs a
// connection of its own. Seconds from the start of the process to its end, or a negative value
// when a GET failed.
double CurlGets(const Fixture& f, const std::string& url) {
  const std::string host = std::string(kBucket) + ".localhost";
  const std::string port = f.endpoint.substr(f.endpoint.find(':') + 1);
  const std::string date = devserver::oss::HttpDateNow();
  const std::string signature =
      devserver::oss::SignV1(kSecret, "GET\n\n\n" + date + "\n/" + std::string(kBucket) + "/small.txt");
  const std::string config = (f.root / "gets.curl").string();
  {
    std::ofstream out(config);
    for (int i = 0; i < kGets; ++i) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
  }
  const std::string command = "curl -s -f --resolve " + host + ":" + port +
                              ":127.0.0.1 -H 'Connection: close' -H 'Date: " + date + "' -H 'Authorization: OSS " +
                              kKeyId + ":" + signature + "' -K '" + config + "'";
  const auto begin = std::chrono::steady_clock::now();
  const int rc = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  return rc == 0 ? seconds : -1;
}

// Rounds of our GETs and curl's, side by side: the medians of both rates and of their ratio.
void BM_SmallSignedGetsAgainstCurl(benchmark::State& state) {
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
  std::vector<double> ours, curl, ratio;
  for (auto _ : state) {
    const double oursSeconds = OurGets(http, url);
    const double curlSeconds = CurlGets(f, url);
    if (oursSeconds < 0 || curlSeconds < 0) return state.SkipWithError("a GET failed");
    ours.push_back(kGets / oursSeconds);
    curl.push_back(kGets / curlSeconds);
    ratio.push_back(curlSeconds / oursSeconds);
  }
  state.counters["ours/s"] = Median(ours);
  state.counters["curl/s"] = Median(curl);
  state.counters["ratio"] = Median(ratio);  // goal: at least 1.0
}

BENCHMARK(BM_SdkUpload)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlPut)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UploadAgainstCurlPut)->Unit(benchmark::kMillisecond)->Iterations(9)->UseRealTime();
BENCHMARK(BM_SmallSignedGetsAgainstCurl)->Unit(benchmark::kMillisecond)->Iterations(7)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The store's threads, some still on connections the client keeps open, end here: OpenSSL
  // frees its state for each thread as it ends, which must not come after OpenSSL's own exit
  // cleanup.
  SharedSlot().reset();
  return 0;
}
