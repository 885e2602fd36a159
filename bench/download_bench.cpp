// Download throughput of DownloadFileBySocket (1024-byte receive blocks) against curl, both
// fetching a 1 GiB file from a private nginx on loopback, and the request queue's added latency
// per request against a direct SendServerRequest. Run by hand; prints its figures. The download
// runs in side-by-side pairs (ours, then curl's, QX_BENCH_ROUNDS of them, 5 by default) and prints
// the medians of the pairs and of their ratios; QX_BENCH_DIR=/dev/shm measures it on tmpfs.
// --queue-only skips the download.
//
// The queue is timed in rounds of a block of 100 direct requests and a block of 100 through the
// queue, the blocks' order alternating, QX_BENCH_QUEUE_ROUNDS rounds (41 by default). A round's
// added latency is the queued block's mean request less the direct block's; the figure is the
// median of the rounds, printed with their quartiles and extremes (earlier versions printed the
// median of 7 rounds of 300, direct block first, and had no data folder, so the run log wrote
// none of its lines), and beside it the same from the blocks' median requests. On a loaded
// machine run it pinned, e.g. `taskset -c 4,5 bench/download_bench --queue-only` (nginx inherits
// the CPUs).
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <netinet/in.h>
#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/download_file.h"
#include "net/interface2net.h"
#include "net/request_manager.h"
#include "win32/codepage.h"
#include "win32/window.h"
#include "bench/median.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

pid_t StartNginx(const fs::path& prefix, const fs::path& root, int port) {
  fs::create_directories(prefix / "logs");
  std::ofstream(prefix / "nginx.conf") << (::geteuid() == 0 ? "user root;\n" : "") << "worker_processes 1;\nerror_log "
                                       << (prefix / "logs/e.log").string() << ";\npid "
                                       << (prefix / "logs/n.pid").string()
                                       << ";\nevents { worker_connections 64; }\nhttp {\n access_log off;\n"
                                       << " client_body_temp_path " << (prefix / "logs").string()
                                       << ";\n sendfile on;\n keepalive_timeout 60s;\n"
                                       << " server { listen 127.0.0.1:" << port << "; root " << root.string()
                                       << "; }\n}\n";
  pid_t child = ::fork();
  if (child == 0) {
    ::execl("/usr/sbin/nginx", "nginx", "-c", (prefix / "nginx.conf").c_str(), "-p", prefix.c_str(), "-g",
            "daemon off;", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 200; ++i) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    if (up) return child;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return child;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

std::vector<CRequestInfo*> gDone;
LRESULT CALLBACK FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_REQUEST_DONE) {
    gDone.push_back(reinterpret_cast<CRequestInfo*>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  bool queueOnly = argc > 1 && std::string(argv[1]) == "--queue-only";
  // QX_BENCH_DIR chooses the file system the downloads are written to (default: the temp folder).
  const char* base = std::getenv("QX_BENCH_DIR");
  fs::path work =
      (base ? fs::path(base) : fs::temp_directory_path()) / ("qx-download-bench-" + std::to_string(::getpid()));
  fs::create_directories(work / "root/QXBOX");
  fs::create_directories(work / "home/Documents/Tovrek Files");  // the data folder: queued requests log there
  ::setenv("HOME", (work / "home").c_str(), 1);
  constexpr std::uintmax_t kSize = 1ull << 30;
  if (!queueOnly) {
    std::ofstream big(work / "root/big.bin", std::ios::binary);
    std::string block(1 << 20, '\0');
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + 7);
    for (std::uintmax_t done = 0; done < kSize; done += block.size()) big.write(block.data(), block.size());
  }
  std::ofstream(work / "root/QXBOX/BoxRequest") << "{\"status\":\"0\",\"data\":{}}";
  int port = FreePort();
  pid_t nginx = StartNginx(work / "nginx", work / "root", port);
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big.bin";
  CString wideUrl(win32::Utf8ToWide(url).c_str());

  const char* roundsText = std::getenv("QX_BENCH_ROUNDS");
  const int rounds = queueOnly ? 0 : std::max(1, roundsText ? std::atoi(roundsText) : 5);
  std::vector<double> oursSeconds, curlSeconds, ratios;
  for (int round = 0; round < rounds; ++round) {
    fs::path ours = work / "ours.bin", curl = work / "curl.bin";
    fs::remove(ours);
    fs::remove(curl);
    auto t0 = Clock::now();
    DownloadResult r = DownloadFileBySocketEx(wideUrl, CString(win32::Utf8ToWide(ours.string()).c_str()));
    auto t1 = Clock::now();
    std::string command = "curl -s -o " + curl.string() + " " + url;
    int rc = std::system(command.c_str());
    auto t2 = Clock::now();
    if (r != DownloadResult::kOk || rc != 0 || fs::file_size(ours) != kSize || fs::file_size(curl) != kSize) {
      std::printf("download failed: %s, curl rc %d\n", DownloadResultText(r), rc);
      break;
    }
    oursSeconds.push_back(Seconds(t0, t1));
    curlSeconds.push_back(Seconds(t1, t2));
    ratios.push_back(curlSeconds.back() / oursSeconds.back());
  }
  if (!ratios.empty()) {
    const double ours = Median(oursSeconds), curl = Median(curlSeconds);
    std::printf(
        "1 GiB over loopback to %s, medians of %zu pairs: DownloadFileBySocket %.0f MiB/s (%.2f s), curl -o %.0f "
        "MiB/s (%.2f s), ratio of the medians %.2f, median of the ratios %.2f (lowest %.2f)\n",
        work.parent_path().c_str(), ratios.size(), 1024 / ours, ours, 1024 / curl, curl, curl / ours, Median(ratios),
        *std::min_element(ratios.begin(), ratios.end()));
  }
  if (!queueOnly) {
    fs::remove(work / "ours.bin");
    fs::remove(work / "curl.bin");
    fs::remove(work / "root/big.bin");
  }

  // Request queue latency: rounds of direct requests and queued ones, side by side.
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString endpoint(win32::Utf8ToWide("http://127.0.0.1:" + std::to_string(port) + "/QXBOX/BoxRequest").c_str());
  CString body = L"json=e30K", reply;
  WNDCLASSW wc{};
  wc.lpfnWndProc = FrameProc;
  wc.lpszClassName = L"BenchFrame";
  RegisterClassW(&wc);
  HWND frame = CreateWindowExW(0, L"BenchFrame", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  CRequestManagerHolder holder;
  CreateRequestManager(&holder);
  holder.m_pManager->SetFrameWindow(frame);
  auto timeDirect = [&] {
    auto start = Clock::now();
    net->SendServerRequest(body, endpoint, reply, false);
    return Seconds(start, Clock::now()) * 1e6;
  };
  auto timeQueued = [&](int subCode) {
    const size_t before = gDone.size();
    auto start = Clock::now();
    holder.m_pManager->AddCommunInfo(0, subCode, L"", endpoint, body, nullptr, 0);
    holder.m_pManager->SubmitRequest(nullptr);
    MSG msg;
    while (gDone.size() == before && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return Seconds(start, Clock::now()) * 1e6;
  };
  const char* queueRoundsText = std::getenv("QX_BENCH_QUEUE_ROUNDS");
  const int queueRounds = std::max(1, queueRoundsText ? std::atoi(queueRoundsText) : 41);
  constexpr int kBlock = 100;
  std::vector<double> direct, queued, addedOfMeans, addedOfMedians;
  for (int round = 0; round < queueRounds; ++round) {
    std::vector<double> roundDirect, roundQueued;
    for (int block = 0; block < 2; ++block) {
      const bool directBlock = (block == 0) == (round % 2 == 0);
      for (int i = 0; i < kBlock; ++i) {
        if (directBlock) roundDirect.push_back(timeDirect());
        else roundQueued.push_back(timeQueued(i));
      }
    }
    addedOfMeans.push_back(Mean(roundQueued) - Mean(roundDirect));
    addedOfMedians.push_back(Median(roundQueued) - Median(roundDirect));
    direct.push_back(Mean(roundDirect));
    queued.push_back(Mean(roundQueued));
  }
  StopRequestManager(&holder);
  for (auto* b : gDone) delete b;
  std::printf(
      "request queue, medians of %d rounds of %d and %d: direct SendServerRequest %.0f us/request, through the queue "
      "%.0f us/request, added %.1f us (goal < 50; rounds' quartiles %.1f to %.1f, lowest %.1f, highest %.1f); from "
      "the blocks' median requests %.1f us\n",
      queueRounds, kBlock, kBlock, Median(direct), Median(queued), Median(addedOfMeans), Quantile(addedOfMeans, 0.25),
      Quantile(addedOfMeans, 0.75), Quantile(addedOfMeans, 0), Quantile(addedOfMeans, 1), Median(addedOfMedians));
  DestroyWindow(frame);
  CInterface2Net::DeleteInstance();

  ::kill(nginx, SIGQUIT);
  ::waitpid(nginx, nullptr, 0);
  fs::remove_all(work);
  return 0;
}
