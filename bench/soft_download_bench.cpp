// Catalogue downloads and installed-product detection, timed by hand:
// 1. one catalogue file (128 MiB) fetched by the software download thread against curl of the
//    same file from the same local maker server in the same run (goal: at least 0.9 of curl);
// 2. ReadUninstallKey of both views plus DetectInstalled over 400 Uninstall entries.
// Prints its figures; never run by the tests.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/download_registry.h"
#include "core/general_helpers.h"
#include "soft/reg_info_manager.h"
#include "soft/soft_download_thread.h"
#include "soft/uninstall_reader.h"
#include "tools/devserver/server.h"
#include "win32/codepage.h"
#include "win32/registry.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs two measurements in one temporary work folder that main creates, also uses as HOME, and
// deletes at the end. The first serves a generated file from a local server and lets the download
// thread and curl fetch it in turn; the second writes Uninstall entries and a rule file, then
// times detection over them. Both read their times through this steady-clock helper, and their
// set-up stays outside the timed spans.
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Fills in a task, starts the thread on it and blocks until the thread ends, so the time covers
// thread start-up as well as the transfer. The result is read only after the wait, when the thread
// has finished with the task. Deleting the file falls outside the time and leaves the next round
// an empty place to write to.
double ThreadDownload(const std::string& url, const fs::path& folder) {
  auto task = std::make_shared<CSoftDownloadTask>();
  task->kind = 3;
  task->id = 1;
  task->name = L"bench";
  task->url = win32::Utf8ToWide(url).c_str();
  task->targetFolder = folder.wstring().c_str();
  auto start = Clock::now();
  HANDLE thread = StartSoftDownloadThread(task);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  double took = Seconds(start);
  if (task->result.load() != SoftDownloadResult::kDone) std::fprintf(stderr, "thread download failed\n");
  fs::remove(folder / "bench.exe");
  return took;
}

double CurlDownload(const std::string& url, const fs::path& folder) {
  auto start = Clock::now();
  // The time includes starting a shell and curl, not just the transfer. The single quotes keep the
  // shell from splitting or expanding the path and the address.
  std::string command = "curl -s -o '" + (folder / "curl.bin").string() + "' '" + url + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "curl failed\n");
  double took = Seconds(start);
  fs::remove(folder / "curl.bin");
  return took;
}

void DownloadAgainstCurl(const fs::path& work) {
  constexpr std::uintmax_t kSize = 128u << 20;
  // Works on a copy of the server's data, so the large file never lands in the source tree.
  fs::copy(fs::path(QX_BENCH_SOURCE_DIR) / "tools/devserver/data", work / "data", fs::copy_options::recursive);
  fs::create_directories(work / "data/files/bench");
  {
    // The block's end closes the stream, so all 128 blocks of 1 MiB are written out before the
    // server starts.
    std::ofstream out(work / "data/files/bench/big.bin", std::ios::binary);
    std::string block(1 << 20, 'q');
    for (std::uintmax_t i = 0; i < kSize / block.size(); ++i) out << block;
  }
  devserver::ServerOptions options;
  options.dataDir = work / "data";
  devserver::Server server(options);
  server.Start();
  const std::string url = server.BaseUrl() + "/bench/big.bin";
  fs::create_directories(work / "out");
  // Index 0 is the thread and 1 is curl; the huge start value gives way to the first real time.
  double best[2] = {1e9, 1e9};
  for (int round = 0; round < 3; ++round) {
    // The two take turns within each round, and keeping the minimum drops rounds slowed by other
    // load.
    best[0] = std::min(best[0], ThreadDownload(url, work / "out"));
    best[1] = std::min(best[1], CurlDownload(url, work / "out"));
  }
  const double mb = static_cast<double>(kSize) / (1 << 20);
  // The ratio is curl's time over the thread's, so above 1 the thread is faster. At 0.50 s against
  // 0.40 s it prints 256 and 320 MiB/s and a ratio of 0.80.
  std::printf("catalogue download, 128 MiB, best of 3: thread %.0f MiB/s, curl %.0f MiB/s, ratio %.2f\n", mb / best[0],
              mb / best[1], best[1] / best[0]);
  server.Stop();
}

void DetectionOverUninstallEntries(const fs::path& work) {
  setenv("QX_REGISTRY_DIR", (work / "registry").c_str(), 1);
  fs::create_directories(work / "install");
  HKEY root = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstallKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr);
  for (int i = 0; i < 400; ++i) {
    // A quarter are the maker's, with program files; the rest belong to others.
    std::wstring name = (i % 4 == 0 ? L"Corvane Product" : L"Other Vendor ") + std::to_wstring(i) + L"_is1";
    fs::path folder = work / "install" / std::to_string(i);
    fs::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the program file is complete
    // before detection runs.
    std::ofstream(folder / "run.exe") << "MZ";
    std::wstring location = win32::Utf8ToWide(folder.string() + "/");
    HKEY entry = nullptr;
    RegCreateKeyExW(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr);
    for (auto [value, text] : {std::pair<const wchar_t*, std::wstring>{L"InstallLocation", location},
                               {L"Inno Setup: Setup Version", L"5.5.9"},
                               {L"UninstallString", location + L"unins000.exe"}})
      RegSetValueExW(entry, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(entry);
  }
  RegCloseKey(root);
  fs::create_directories(work / "app/SoftInfo");
  // The first pattern fits the 100 names from Corvane Product0_is1 to Corvane Product396_is1; the
  // second fits none of the entries.
  std::ofstream(work / "app/SoftInfo/RegInfo.xml")
      << "<?xml version=\"1.0\" encoding=\"GB2312\"?><RegInfo>"
         "<Reg Name=\"Corvane Product*\" SoftName=\"P\" RunExe=\"run.exe\" SoftID=\"1\"/>"
         "<Reg Name=\"Corvane Other*\" SoftName=\"Q\" RunExe=\"run.exe\" SoftID=\"2\"/></RegInfo>";
  // Has to come before LoadRules, which is to find the rule file just written under this folder.
  SetAppDirOverride(win32::Utf8ToWide((work / "app").string() + "/").c_str());
  constexpr int kRounds = 20;
  size_t found = 0;
  auto start = Clock::now();
  for (int round = 0; round < kRounds; ++round) {
    // A new manager and map in each round make every run load the rules and detect from scratch;
    // the count printed is the last round's.
    CRegInfoManager rules;
    rules.LoadRules();
    CDetectedSoftMap detected;
    rules.DetectInstalled(detected);
    found = detected.size();
  }
  std::printf("ReadUninstallKey (both views) + DetectInstalled, 400 entries: %.2f ms per run (%zu products)\n",
              Seconds(start) * 1000 / kRounds, found);
  SetAppDirOverride(CString());
}

}  // namespace

int main() {
  fs::path work = fs::temp_directory_path() / ("qx-soft-download-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  setenv("HOME", work.c_str(), 1);
  DownloadAgainstCurl(work);
  DetectionOverUninstallEntries(work);
  fs::remove_all(work);
  return 0;
}
