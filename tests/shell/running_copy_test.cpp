// The real program, started twice for one user: the second start asks the first copy to show
// its window and ends; the first copy logs the activation.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shell/running_copy.h"
#include "tests/support/temp_home.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Owns one child process from its start to its reaping. WaitForExit reaps a child that ends in
// time; the destructor kills and reaps one that still runs, so a failed assertion leaves no copy
// behind.
class Program {
 public:
  // The child gets exactly the variables listed here, not the test's own environment. HOME and
  // XDG_RUNTIME_DIR keep its files and socket inside the test's folders, and the offscreen
  // platform lets Qt run without a display.
  Program(const fs::path& home, const fs::path& runtime, std::vector<std::string> args = {}) {
    std::string exe = std::string(QX_BINARY_DIR) + "/app/QXDeskhive_Wnd";
    std::vector<std::string> env = {"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + runtime.string(),
                                    "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
    // A sanitizer build's copies run with the settings the tests run with.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"})
      if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    // The arrays hold pointers into `exe`, `args` and `env`, so those strings must be complete and
    // stay unchanged until posix_spawn returns. Both arrays end with a null pointer, as exec
    // requires.
    std::vector<char*> argv{exe.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // posix_spawn returns an error number instead of setting errno; on failure the pid stays -1
    // and the destructor has nothing to do.
    if (posix_spawn(&pid_, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
  }
  ~Program() {
    // Once a child is reaped the system may give its pid to another process, so `ended_` keeps the
    // signal from reaching a stranger.
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  // Waits (up to `limit`) for the program to end; its exit code, or -1 when it still runs.
  int WaitForExit(std::chrono::seconds limit) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has ended, which
      // also reaps it.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        // An end by signal is reported as the shell does it: SIGKILL, number 9, gives 137 and so
        // cannot be taken for a normal exit with 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  // Asks first and forces after ten seconds. After a forced end `ended_` is still false, so the
  // destructor does the reaping.
  void Stop() {
    kill(pid_, SIGTERM);
    if (WaitForExit(std::chrono::seconds(10)) < 0) kill(pid_, SIGKILL);
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

// Polls every 20 ms and looks once more after the limit, so a condition that came true during the
// last sleep still counts.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

TEST(RunningCopy, ASecondStartRaisesTheFirstAndEnds) {
  // Declared before the programs and therefore destroyed after them: the folders outlive the
  // processes that use them.
  qxtest::TempDir home;
  fs::path runtime = home.path() / "run";
  fs::create_directories(home.path() / "Documents");
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);

  const fs::path softInfo = home.path() / "Documents" / "Tovrek Files" / "SoftInfo";
  // Written before the first start, so the file can only be a leftover from the program's point of
  // view.
  qxtest::WriteFileBytes(softInfo / ".SoftIndex.xml.tmp-Killed", "left by a killed run");
  Program first(home.path(), runtime);
  ASSERT_GT(first.pid(), 0);
  // The name contains the pid: a copy with pid 4711 makes QXDeskhive-4711.sock. Waiting for it
  // makes sure the second start has a running copy to find.
  fs::path socket = runtime / ("QXDeskhive-" + std::to_string(first.pid()) + ".sock");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(socket); }, std::chrono::seconds(30))) << "the first copy listens";
  EXPECT_FALSE(fs::exists(softInfo / ".SoftIndex.xml.tmp-Killed")) << "the running copy removed what a killed run left";

  // A write in progress of the running copy looks the same: the second copy leaves it alone.
  qxtest::WriteFileBytes(softInfo / ".SoftIndex.xml.tmp-Inprog", "being written");
  Program second(home.path(), runtime);
  EXPECT_EQ(second.WaitForExit(std::chrono::seconds(30)), 0) << "the second copy ends";
  EXPECT_TRUE(fs::exists(softInfo / ".SoftIndex.xml.tmp-Inprog"));
  fs::path log = home.path() / "Documents" / "Tovrek Files" / "boxRun.log";
  // The first copy may write its log line after the second has ended, so the file is read again on
  // each turn until the text appears.
  EXPECT_TRUE(WaitFor([&] { return qxtest::ReadFileBytes(log).find("lpEnumFunc FindWnd,123") != std::string::npos; },
                      std::chrono::seconds(30)))
      << "the first copy found its window and raised it; its run log:\n"
      << qxtest::ReadFileBytes(log);
  EXPECT_EQ(first.WaitForExit(std::chrono::seconds(0)), -1) << "the first copy still runs";
  first.Stop();
}

TEST(RunningCopy, ACopyOfAnotherUserFolderDoesNotBlockTheStart) {
  // Two runtime folders stand for two users: each first start goes on.
  qxtest::TempDir a, b;
  for (auto* d : {&a, &b}) {
    fs::create_directories(d->path() / "Documents");
    fs::create_directories(d->path() / "run");
  }
  // This copy keeps running while the other starts, so the second socket shows that the two do not
  // see each other.
  Program first(a.path(), a.path() / "run");
  ASSERT_TRUE(
      WaitFor([&] { return fs::exists(a.path() / "run" / ("QXDeskhive-" + std::to_string(first.pid()) + ".sock")); },
              std::chrono::seconds(30)));
  Program other(b.path(), b.path() / "run");
  EXPECT_TRUE(
      WaitFor([&] { return fs::exists(b.path() / "run" / ("QXDeskhive-" + std::to_string(other.pid()) + ".sock")); },
              std::chrono::seconds(30)))
      << "the other user's program runs";
  other.Stop();
  first.Stop();
}

TEST(RunningCopy, TheRuntimeFolderIsOneOfThisUsersOwn) {
  // For user id 1000 the name is qxdeskhive-1000. Under the home folder the same name gets a
  // leading dot.
  const std::string name = "qxdeskhive-" + std::to_string(getuid());
  struct Case {
    // `arrange` prepares what stands under the name in the temporary folder before the choice is
    // made; `inTmp` tells whether that place may be used.
    const char* what;
    std::function<void(const fs::path& tmp)> arrange;
    bool inTmp;  // else under the home folder
  } cases[] = {
      {"missing: made", [](const fs::path&) {}, true},
      {"a folder of this user", [&](const fs::path& tmp) { fs::create_directory(tmp / name); }, true},
      {"a link to a folder of this user",
       [&](const fs::path& tmp) {
         // The link's target alone would be acceptable; the link itself is what must send the
         // choice to the home folder.
         fs::create_directory(tmp / "mine");
         fs::create_directory_symlink(tmp / "mine", tmp / name);
       },
       false},
      {"a file", [&](const fs::path& tmp) { qxtest::WriteFileBytes(tmp / name, "x"); }, false},
      {"a folder of another user",
       [&](const fs::path& tmp) {
         fs::create_directory(tmp / name);
         // Giving a folder away normally needs root. Without it the folder is removed again, and
         // the missing name marks the case as one to skip.
         if (chown((tmp / name).c_str(), getuid() + 1, getgid()) != 0) fs::remove(tmp / name);
       },
       false},
  };
  for (const Case& c : cases) {
    qxtest::TempDir tmp, home;
    c.arrange(tmp.path());
    // symlink_status looks at the link itself, so the link case counts as present whatever it
    // points to.
    if (!c.inTmp && !fs::exists(fs::symlink_status(tmp.path() / name))) continue;  // no chown without root
    const std::string chosen =
        CRunningCopyChannel::ChooseRuntimeFolder(nullptr, tmp.path().string(), home.path().string());
    const fs::path want = c.inTmp ? tmp.path() / name : home.path() / ("." + name);
    EXPECT_EQ(chosen, want.string()) << c.what;
    struct stat st {};
    // lstat does not follow links, so a chosen path that is a link would fail the folder check
    // below.
    ASSERT_EQ(lstat(chosen.c_str(), &st), 0) << c.what;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
    // Also holds for the folder made beforehand: create_directory leaves it at 0755 under the
    // usual umask of 022, so the choice has to narrow the mode to 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.what;
    EXPECT_EQ(st.st_uid, getuid()) << c.what;
  }
  qxtest::TempDir runtime;
  // A runtime folder that is given and usable wins; the two other places do not even exist here.
  EXPECT_EQ(CRunningCopyChannel::ChooseRuntimeFolder(runtime.path().c_str(), "/nonexistent", "/nonexistent"),
            runtime.path().string());
  EXPECT_EQ(CRunningCopyChannel::ChooseRuntimeFolder(nullptr, "/nonexistent", "/nonexistent"), "");
}

}  // namespace
