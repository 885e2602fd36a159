// The cost of one run-log line: WriteRunLog appending to boxRun.log in a temporary data root, as
// every queued request does, and RequestBodyForLog deciding whether the line may show the body of
// a request made logged out. Run by hand; prints the medians of QX_BENCH_ROUNDS rounds (7 by
// default).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "core/encoding.h"
#include "core/settings.h"
#include "net/request_manager.h"
#include "win32/codepage.h"

int main() {
  std::string home = (std::filesystem::temp_directory_path() / "run_log_bench-XXXXXX").string();
  if (!mkdtemp(home.data())) return 1;
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  // As on a desktop: the documents folder is named in user-dirs.dirs.
  std::filesystem::create_directories(std::filesystem::path(home) / ".config");
  std::ofstream(std::filesystem::path(home) / ".config" / "user-dirs.dirs")
      << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
  std::filesystem::create_directories(std::filesystem::path(home) / "Documents" / "Tovrek Files");
  const char* roundsText = std::getenv("QX_BENCH_ROUNDS");
  const int rounds = roundsText ? std::max(1, std::atoi(roundsText)) : 7;
  constexpr int kLines = 2000;
  const CString text = L"请求;http://127.0.0.1/api/soft/list:page=1 费时:0ms";
  std::vector<double> perLine;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; ++i) {
      if (!WriteRunLog(text, 100)) {
        std::fprintf(stderr, "WriteRunLog failed\n");
        std::filesystem::remove_all(home);
        return 1;
      }
    }
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    perLine.push_back(spent.count() / kLines);
  }
  std::printf("run log, medians of %d rounds of %d lines: WriteRunLog %.2f us/line\n", rounds, kLines, Median(perLine));

  // A body as the program sends it before anyone logs in.
  const CString body(
      win32::AnsiToWide("json=" + Base64Encode(std::string_view(
                                      R"({"errorcode":"","sessionid":"","status":"","type":"getsoftcategorylist"})"
                                      "\n")))
          .c_str());
  constexpr int kBodies = 20000;
  std::vector<double> perBody;
  size_t shown = 0;
  for (int round = 0; round < rounds; ++round) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBodies; ++i) shown += RequestBodyForLog(body).GetLength();
    std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    perBody.push_back(spent.count() / kBodies);
  }
  std::printf("request bodies, medians of %d rounds of %d: RequestBodyForLog %.2f us/body (%s)\n", rounds, kBodies,
              Median(perBody), shown == static_cast<size_t>(rounds) * kBodies * body.GetLength() ? "shown" : "hidden");
  std::filesystem::remove_all(home);
  return 0;
}
