// The cost of one run-log line: WriteRunLog appending to boxRun.log in a temporary data root, as
// every queued request does. Run by hand; prints the median of QX_BENCH_ROUNDS rounds (7 by default).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/median.h"
#include "core/settings.h"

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
  std::filesystem::remove_all(home);
  return 0;
}
