// The cloud files page against the local server and object store: a 256 MiB upload and download
// through the page's worker next to curl moving the same bytes in the same run, and listing a
// folder of 100, 1,000 and 10,000 objects into tiles next to curl fetching the same pages of 100
// (the listing was timed alone before; now in rounds side by side with curl, whose ratio is
// printed). The upload also runs in rounds side by side with curl's PUT
// (BM_PageUploadAgainstCurlPut256MiB), printing the median ratio and each side's CPU time.
// The UI thread waits for its messages as the program's own loop does (it slept 1 ms between
// looks before, which held up results that come in quick succession, such as the pages of a
// listing). The tiles a round removes are deleted before the next round starts; the deletion,
// deferred to the message loop, used to fall into the next round's time.
//
// The store's headers come first: its network library and the program's socket layer must not
// meet in one declaration order.
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/store_signature.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cloud/oss_sdk.h"
#include "core/download_registry.h"
#include "core/encoding.h"
#include "core/general_helpers.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "tools/devserver/server.h"
#include "userfiles/page_dialogs.h"
#include "userfiles/user_file_tab_page.h"
#include "win32/codepage.h"
#include "win32/window.h"
#include "bench/median.h"
#include "bench/side_by_side.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kLargeSize = 256ull << 20;

// Runs the UI thread's messages as the program's loop does, waking for each one as it comes; a
// thread timer bounds every wait, so conditions that no message changes are seen too.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(600)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  const UINT_PTR tick = SetTimer(nullptr, 0, 10, nullptr);
  bool finished = true;
  while (!done()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) break;
    if (std::chrono::steady_clock::now() > deadline) {
      finished = false;
      break;
    }
    WaitMessage();
  }
  KillTimer(nullptr, tick);
  return finished;
}

int Run(const std::string& command) { return std::system(command.c_str()); }

// A logged-in page in a headless main frame, against an in-process server.
struct Fixture {
  Fixture() {
    char pattern[] = "/tmp/qx-userfiles-bench-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root / "home" / "Documents" / "Tovrek Files" / "SoftInfo");
    fs::create_directories(root / "app" / "SoftInfo");
    fs::create_directories(root / "downloads");
    setenv("HOME", (root / "home").c_str(), 1);
    devserver::ServerOptions options;
    options.dataDir = fs::path(QX_BENCH_SOURCE_DIR) / "tools/devserver/data";
    options.stateDir = root / "state";
    server = std::make_unique<devserver::Server>(options);
    server->Start();
    account = server->storageAccount();
    port = std::to_string(server->port());
    std::ofstream(root / "app" / "SoftInfo" / "msgs.ini")
        << "[Url]\r\nhost=127.0.0.1\r\nport=" << port << "\r\n[Oss]\r\nendpoint=localhost:" << port << "\r\n";
    SetAppDirOverride(CString((root / "app").c_str()));
    DuiLib::CPaintManagerUI::SetResourcePath(CString(QX_BENCH_SOURCE_DIR) + L"/skin");
    UserFileDialogsOverride().showBox = [](const UserFileBox&) { return 0; };
    UserFileDialogsOverride().chooseFolder = [this] { return CString((root / "downloads").c_str()); };
    ShellPeers().createPage[kUserFileTab] = [](CDeskhive_FrameWnd* frame) -> CTabPageBase* {
      return new CUserFile_TabPage(frame);
    };
    large = root / "large.bin";
    std::ofstream out(large, std::ios::binary);
    std::string block(1 << 20, '\0');
    uint32_t state = 12345;
    for (uint64_t written = 0; written < kLargeSize; written += block.size()) {
      for (char& c : block) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    out.close();
    CInterface2Net* net = CInterface2Net::GetInstance();
    CString body, address, reply, message;
    int code = 0;
    net->BuildLoginRequest(body, address, L"demo@example.com", L"demo1234");
    net->SendServerRequest(body, address, reply, false);
    net->GetLoginFun_LogInInfo(message, L"demo@example.com", reply, code);
    frame = new CDeskhive_FrameWnd(nullptr);
    SetMainFrame(frame);
    frame->Create(nullptr, L"", WS_POPUP, 0, 0, 0, 870, 600);
    frame->SelectTab(kUserFileTab);
    page = dynamic_cast<CUserFile_TabPage*>(frame->GetPage(kUserFileTab));
    frame->SetLoginState(true);
    PumpUntil([&] { return page->m_nLoaded != 0; });
  }

  bool WaitIdle() {
    return PumpUntil([&] { return !page->Worker()->IsBusy(); });
  }
  std::string BucketHost() const { return account.bucket + ".localhost"; }
  std::string Resolve() const { return " --resolve " + BucketHost() + ":" + port + ":127.0.0.1 "; }

  fs::path root;
  std::unique_ptr<devserver::Server> server;
  devserver::Server::StorageAccount account;
  std::string port;
  fs::path large;
  CDeskhive_FrameWnd* frame = nullptr;
  CUserFile_TabPage* page = nullptr;
};

Fixture* g_fixture = nullptr;  // made by the first benchmark; lives to the end of the process

Fixture& Shared() {
  if (!g_fixture) {
    g_fixture = new Fixture;
    // Its folder holds a gigabyte of test files and downloads: gone with the process.
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(g_fixture->root, ignored);
    });
  }
  return *g_fixture;
}

void ReportRate(benchmark::State& state, double seconds) {
  state.SetIterationTime(seconds);
  state.counters["MiB/s"] = static_cast<double>(kLargeSize) / 1048576.0 / seconds;  // the last run's
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One upload of the large file through the page; false when it did not end.
bool PageUpload(Fixture& f) {
  CStringArray paths;
  paths.Add(CString(f.large.c_str()));
  f.page->AddChosenFiles(paths);
  return f.WaitIdle();
}

// One signed `curl -T` of the large file under `key`; false when it failed.
bool CurlPut(Fixture& f, const std::string& key) {
  const std::string date = devserver::oss::HttpDateNow();
  const std::string signature = devserver::oss::SignV1(
      f.account.keySecret, "PUT\n\napplication/octet-stream\n" + date + "\n/" + f.account.bucket + "/" + key);
  const std::string command =
      "curl -s -f -o /dev/null -T '" + f.large.string() + "'" + f.Resolve() + "-H 'Expect:' -H 'Date: " + date +
      "' -H 'Content-Type: application/octet-stream' -H 'Authorization: OSS " + f.account.keyId + ":" + signature +
      "' http://" + f.BucketHost() + ":" + f.port + "/" + key;
  return Run(command) == 0;
}

void BM_PageUpload256MiB(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    if (!PageUpload(f)) state.SkipWithError("upload did not end");
    ReportRate(state, Seconds(started));
  }
}

void BM_CurlPut256MiB(benchmark::State& state) {
  Fixture& f = Shared();
  int run = 0;
  for (auto _ : state) {
    const std::string key = f.account.directory + "/curl-" + std::to_string(run++) + ".bin";
    auto started = std::chrono::steady_clock::now();
    if (!CurlPut(f, key)) state.SkipWithError("curl upload failed");
    ReportRate(state, Seconds(started));
  }
}

// Rounds of the page's upload and curl's single PUT of the same file, side by side (goal: a
// ratio of at least 1.2).
void BM_PageUploadAgainstCurlPut256MiB(benchmark::State& state) {
  Fixture& f = Shared();
  SideBySide rounds;
  for (auto _ : state) {
    if (!rounds.Round([&] { return PageUpload(f); },
                      [&] { return CurlPut(f, f.account.directory + "/curl-pair.bin"); }))
      return state.SkipWithError("an upload failed");
    state.SetIterationTime(rounds.LastOurs());
  }
  rounds.Report(state);
}

void BM_PageDownload256MiB(benchmark::State& state) {
  Fixture& f = Shared();
  CUserFile_ItemBase* tile = f.page->TileNamed(L"large.bin");
  if (!tile) return state.SkipWithError("upload the file first");
  for (auto _ : state) {
    UserFileItemList items;
    items.Add(tile);
    auto started = std::chrono::steady_clock::now();
    f.page->DownloadItems(items, true);
    if (!f.WaitIdle()) state.SkipWithError("download did not end");
    ReportRate(state, Seconds(started));
    for (const auto& entry : fs::directory_iterator(f.root / "downloads")) fs::remove(entry.path());
  }
}

void BM_CurlGet256MiB(benchmark::State& state) {
  Fixture& f = Shared();
  const std::string url = "http://" + f.BucketHost() + ":" + f.port + "/" + f.account.directory + "/large.bin";
  for (auto _ : state) {
    const fs::path target = f.root / "downloads" / "curl.bin";
    auto started = std::chrono::steady_clock::now();
    if (Run("curl -s -f -o '" + target.string() + "'" + f.Resolve() + "'" + url + "'") != 0)
      state.SkipWithError("curl download failed");
    ReportRate(state, Seconds(started));
    fs::remove(target);
  }
}

// Handles the messages already queued, such as the deferred deletion of removed controls.
void DrainMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Puts `count` small objects named list-<i>.txt into the user's folder through the block upload.
void FillFolder(Fixture& f, int count) {
  const fs::path small = f.root / "small.txt";
  std::ofstream(small) << "x";
  std::string endpoint = "localhost:" + f.port;
  COssSdk sdk(f.account.keyId, f.account.keySecret, &endpoint);
  UPTASKList tasks;
  for (int i = 0; i < count; ++i) {
    auto* task = new UPTASK;
    task->bucket = f.account.bucket;
    task->key = f.account.directory + "/list-" + std::to_string(i) + ".txt";
    task->localPath = small.string();
    task->index = i;
    tasks.push_back(task);
  }
  std::atomic<bool> finished{false};
  sdk.UploadFiles(std::move(tasks), 5, [&](int code, const std::string& text, void*) {
    if (code == 200 && text.compare("ok") == 0) finished = true;
  });
  PumpUntil([&] { return finished.load(); });
}

// The text between <tag> and </tag>, or empty.
std::string Element(const std::string& xml, const std::string& tag) {
  const auto start = xml.find("<" + tag + ">");
  if (start == std::string::npos) return {};
  const auto from = start + tag.size() + 2;
  const auto end = xml.find("</" + tag + ">", from);
  return end == std::string::npos ? std::string() : xml.substr(from, end - from);
}

// curl's side of a listing: the addresses of every page the page's listing asks for (the user's
// folder, 100 keys a page, each from the marker before) and one signature that fits them all.
struct CurlListing {
  std::vector<std::string> urls;
  std::string headers;

  CurlListing(Fixture& f) {
    const std::string date = devserver::oss::HttpDateNow();
    const std::string signature =
        devserver::oss::SignV1(f.account.keySecret, "GET\n\n\n" + date + "\n/" + f.account.bucket + "/");
    headers =
        f.Resolve() + "-H 'Date: " + date + "' -H 'Authorization: OSS " + f.account.keyId + ":" + signature + "' ";
    const std::string base = "http://" + f.BucketHost() + ":" + f.port +
                             "/?max-keys=100&prefix=" + CURLEncode::URLEncode(f.account.directory + "/") +
                             "&delimiter=" + CURLEncode::URLEncode("/");
    std::string marker;
    for (;;) {  // outside the measured time: one curl per page, to learn the markers
      urls.push_back(marker.empty() ? base : base + "&marker=" + CURLEncode::URLEncode(marker));
      FILE* pipe = popen(("curl -s -f" + headers + "'" + urls.back() + "'").c_str(), "r");
      std::string page;
      char buffer[65536];
      for (size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) page.append(buffer, n);
      if (pipe) pclose(pipe);
      const std::string next = Element(page, "NextMarker");
      if (Element(page, "IsTruncated") != "true" || next.empty() || next == marker) break;
      marker = next;
    }
  }

  // One curl process fetching every page in turn; seconds, or a negative value on failure.
  double Fetch(const fs::path& config) const {
    {
      std::ofstream out(config);
      for (const std::string& url : urls) out << "url = \"" << url << "\"\noutput = \"/dev/null\"\n";
    }
    auto started = std::chrono::steady_clock::now();
    const int rc = Run("curl -s -f" + headers + "-K '" + config.string() + "'");
    return rc == 0 ? Seconds(started) : -1;
  }
};

// Rounds of the page's listing into tiles and of curl fetching the same pages, side by side.
void BM_ListIntoTilesAgainstCurl(benchmark::State& state) {
  Fixture& f = Shared();
  const int wanted = static_cast<int>(state.range(0));
  static int stored = 0;
  if (stored < wanted) {  // outside the measured time
    FillFolder(f, wanted);
    stored = wanted;
  }
  const CurlListing curl(f);
  std::vector<double> ours, theirs, ratio;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    f.page->Worker()->RefreshList();
    // The listing ends with its tiles built (its pages reach the page one by one); the folder also
    // holds the two large files.
    if (!PumpUntil([&] { return f.page->TileCount() >= wanted && !f.page->ListingShown().open; }))
      return state.SkipWithError("listing did not end");
    const double seconds = Seconds(started);
    state.SetIterationTime(seconds);
    state.counters["tiles"] = f.page->TileCount();
    f.page->FileLayout()->RemoveAll();  // the next listing starts from an empty layout
    DrainMessages();                    // which deletes the removed tiles, outside the timed part
    const double curlSeconds = curl.Fetch(f.root / "pages.curl");
    if (curlSeconds < 0) return state.SkipWithError("curl listing failed");
    ours.push_back(seconds * 1e3);
    theirs.push_back(curlSeconds * 1e3);
    ratio.push_back(seconds / curlSeconds);
  }
  state.counters["ours_ms"] = Median(ours);
  state.counters["curl_ms"] = Median(theirs);
  state.counters["pages"] = static_cast<double>(curl.urls.size());
  state.counters["ratio"] = Median(ratio);  // goal: at most 1.2
}

}  // namespace

BENCHMARK(BM_PageUpload256MiB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlPut256MiB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageUploadAgainstCurlPut256MiB)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageDownload256MiB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlGet256MiB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListIntoTilesAgainstCurl)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The server's threads, some still on connections the client keeps open, end here: OpenSSL
  // frees its state for each thread as it ends, which must not come after OpenSSL's own exit
  // cleanup.
  if (g_fixture) g_fixture->server->Stop();
  return 0;
}
