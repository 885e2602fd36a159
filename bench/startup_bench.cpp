// Start-up of the program against a minimal Qt program: the time from starting the process to
// the first painted main window, and the resident memory of both once their window is up. Both
// run on Qt's offscreen platform in the same run, one after the other, several times.
//
//   startup_bench [path of QXDeskhive_Wnd] [runs]
//
// The program announces its first painted main frame with QX_REPORT_FIRST_PAINT=1; the minimal
// program is this benchmark started with --minimal-window.

#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

class MinimalWindow : public QWidget {
 public:
  MinimalWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) { resize(870, 600); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf4, 0xf7, 0xfb));
    if (!reported_) {
      reported_ = true;
      std::fputs("painted\n", stdout);
      std::fflush(stdout);
    }
  }

 private:
  bool reported_ = false;
};

int RunMinimalWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  MinimalWindow window;
  window.show();
  return app.exec();
}

long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

struct Sample {
  double ms = -1;
  long rssKiB = -1;
};

// Starts argv with the environment, waits for "painted" on its output, measures, ends it.
Sample Measure(std::vector<std::string> args, const std::vector<std::string>& extraEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = -1;
  auto start = Clock::now();
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  Sample sample;
  if (rc == 0) {
    std::string seen;
    char buffer[256];
    ssize_t n;
    while (seen.find("painted\n") == std::string::npos && (n = read(out[0], buffer, sizeof(buffer))) > 0)
      seen.append(buffer, static_cast<size_t>(n));
    if (seen.find("painted\n") != std::string::npos) {
      sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // let start-up settle
      sample.rssKiB = ResidentKiB(pid);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  close(out[0]);
  return sample;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--minimal-window") == 0) return RunMinimalWindow(argc, argv);
  fs::path self = fs::read_symlink("/proc/self/exe");
  std::string program = argc > 1 ? argv[1] : (self.parent_path().parent_path() / "app" / "QXDeskhive_Wnd").string();
  int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!fs::exists(program)) {
    std::fprintf(stderr, "startup_bench: no program at %s\n", program.c_str());
    return 2;
  }
  // A private home and runtime folder, so the program starts as a first copy with fresh data.
  fs::path home = fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  fs::create_directories(home / "Documents");
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "QX_REPORT_FIRST_PAINT=1", "HOME=" + home.string(),
                                        "XDG_RUNTIME_DIR=" + (home / "run").string()};
  std::vector<double> programMs, minimalMs, programRss, minimalRss;
  for (int i = 0; i < runs; ++i) {
    Sample p = Measure({program}, env);
    Sample m = Measure({self.string(), "--minimal-window"}, env);
    if (p.ms < 0 || m.ms < 0) {
      std::fprintf(stderr, "startup_bench: a run did not paint (program %.1f, minimal %.1f)\n", p.ms, m.ms);
      return 1;
    }
    programMs.push_back(p.ms);
    minimalMs.push_back(m.ms);
    programRss.push_back(static_cast<double>(p.rssKiB));
    minimalRss.push_back(static_cast<double>(m.rssKiB));
  }
  fs::remove_all(home);
  double pm = Median(programMs), mm = Median(minimalMs);
  std::printf("first painted window (median of %d, ms): program %.1f, minimal Qt window %.1f, ratio %.2f\n", runs, pm,
              mm, pm / mm);
  std::printf("resident memory after start-up (median, MiB): program %.1f, minimal Qt window %.1f\n",
              Median(programRss) / 1024.0, Median(minimalRss) / 1024.0);
  return 0;
}
