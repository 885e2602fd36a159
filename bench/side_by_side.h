#pragma once
// Rounds of one of our operations and a peer's doing the same work, side by side in one run:
// which goes first alternates from round to round, and the medians of both times, of the CPU
// each spends (this process, with any in-process server, and its waited-for children) and of
// the ratio peer time / our time are the benchmark's counters.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include <sys/resource.h>

#include "bench/median.h"

// Seconds of CPU this process and its waited-for children have used so far.
inline double CpuSeconds() {
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
  rusage self{}, children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

class SideBySide {
 public:
  // Runs both once; false when either failed. `LastOurs` is then our time in seconds.
  bool Round(const std::function<bool()>& ours, const std::function<bool()>& theirs) {
    double seconds[2] = {}, cpu[2] = {};
    for (int turn = 0; turn < 2; ++turn) {
      const int side = (turn + rounds_) % 2;  // 0: ours
      const double cpuBefore = CpuSeconds();
      const auto started = std::chrono::steady_clock::now();
      if (!(side == 0 ? ours() : theirs())) return false;
      seconds[side] = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      cpu[side] = CpuSeconds() - cpuBefore;
    }
    ++rounds_;
    last_ = seconds[0];
    ours_.push_back(seconds[0] * 1e3);
    theirs_.push_back(seconds[1] * 1e3);
    oursCpu_.push_back(cpu[0] * 1e3);
    theirsCpu_.push_back(cpu[1] * 1e3);
    ratio_.push_back(seconds[1] / seconds[0]);
    return true;
  }

  double LastOurs() const { return last_; }

  void Report(benchmark::State& state) const {
    state.counters["ours_ms"] = Median(ours_);
    state.counters["curl_ms"] = Median(theirs_);
    state.counters["ours_cpu_ms"] = Median(oursCpu_);
    state.counters["curl_cpu_ms"] = Median(theirsCpu_);
    state.counters["ratio"] = Median(ratio_);
  }

 private:
  int rounds_ = 0;
  double last_ = 0;
  std::vector<double> ours_, theirs_, oursCpu_, theirsCpu_, ratio_;
};
