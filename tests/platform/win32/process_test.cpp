/*
 * Exercises the Win32-style process calls against real processes on a Unix system. Snapshot
 * collects the process list and FindPid looks one entry up in it. The handle tests start
 * short-lived children with win32::StartProcess, wait on the returned handle and then read the
 * exit code. Results are checked against what the system itself reports through getppid, kill and
 * the clock.
 */
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/process.h"
#include "win32/sync.h"

namespace {

// Every entry of a fresh snapshot, by process id.
std::vector<PROCESSENTRY32W> Snapshot() {
  std::vector<PROCESSENTRY32W> all;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snap, INVALID_HANDLE_VALUE);
  PROCESSENTRY32W entry;
  // The size has to be filled in before the first call; a size that is too small is refused with
  // ERROR_INVALID_PARAMETER.
  entry.dwSize = sizeof(entry);
  for (BOOL ok = Process32FirstW(snap, &entry); ok; ok = Process32NextW(snap, &entry)) all.push_back(entry);
  // The loop stops on any FALSE, so the last error tells a complete list from a failure. It is
  // read before CloseHandle, which might change it.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  CloseHandle(snap);
  return all;
}

// The result points into `all`, so the vector must outlive it. Passing a temporary is fine only
// for a comparison with nullptr.
const PROCESSENTRY32W* FindPid(const std::vector<PROCESSENTRY32W>& all, DWORD pid) {
  for (const auto& e : all)
    if (e.th32ProcessID == pid) return &e;
  return nullptr;
}

// Signal 0 sends nothing and only checks that the pid exists. A zombie still has its pid, so ESRCH
// means the child was also waited for.
bool Reaped(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

TEST(ProcessSnapshot, FindsThisProcessByItsFileName) {
  auto all = Snapshot();
  const PROCESSENTRY32W* self = FindPid(all, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_STREQ(self->szExeFile, L"test_win32");
  EXPECT_EQ(self->th32ParentProcessID, static_cast<DWORD>(::getppid()));
  EXPECT_GE(self->cntThreads, 1u);

  PROCESSENTRY32W small;
  small.dwSize = 8;
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_FALSE(Process32FirstW(snap, &small));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(snap);
}

TEST(ProcessSnapshot, LeavesOutOtherUsersProcesses) {
  if (::geteuid() != 0) {
    // The first process belongs to root.
    EXPECT_EQ(FindPid(Snapshot(), 1), nullptr);
    return;
  }
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    // The group goes first: once the user is no longer root, setgid would be refused.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(1);
    ::close(ready[0]);
    ::close(ready[1]);  // tells the parent the user has changed
    ::pause();
    _exit(0);
  }
  ::close(ready[1]);
  char byte;
  // read returns 0 once no write end is open. If the parent had kept its own copy, this would
  // block forever.
  ASSERT_EQ(::read(ready[0], &byte, 1), 0);
  ::close(ready[0]);
  auto all = Snapshot();
  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  // The child was still alive when the snapshot was taken, so its absence comes from the user
  // filter.
  EXPECT_EQ(FindPid(all, static_cast<DWORD>(other)), nullptr);
  EXPECT_NE(FindPid(all, GetCurrentProcessId()), nullptr);
}

TEST(ProcessHandles, GiveTheExitCodeAndLeaveNoZombie) {
  HANDLE h = win32::StartProcess({"/bin/sh", "-c", "exit 3"});
  ASSERT_NE(h, nullptr);
  pid_t pid = static_cast<pid_t>(GetProcessId(h));
  EXPECT_GT(pid, 0);
  ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(Reaped(pid));                             // reaped before the handle was signalled
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // stays signalled
  CloseHandle(h);
}

TEST(ProcessHandles, ChildrenGetNoneOfThisProgramsFiles) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // inheritable: no close-on-exec
  // The shell looks for the parent's descriptor number among its own: exit 9 means it was
  // inherited, exit 0 that it was not.
  const std::string probe = "test -e /proc/self/fd/" + std::to_string(fds[1]) + " && exit 9; exit 0";
  HANDLE h = win32::StartProcess({"/bin/sh", "-c", probe});
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
  // Starts at 1 so that a failed GetExitCodeProcess cannot pass as exit code 0.
  DWORD code = 1;
  GetExitCodeProcess(h, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(h);
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(ProcessHandles, TerminateEndsARunningChildWithTheGivenCode) {
  HANDLE h = win32::StartProcess({"sleep", "60"});  // found on PATH
  ASSERT_NE(h, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);

  // Ending the child through a second handle must show on the first, which stays usable after the
  // second is closed.
  HANDLE second = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetProcessId(h));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(TerminateProcess(second, 7));
  CloseHandle(second);
  ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeProcess(h, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle(h);
}

TEST(ProcessHandles, StartFailuresCarryTheirCause) {
  qxtest::TempDir dir;
  const std::string plain = (dir.path() / "plain.txt").string();
  const std::string garbage = (dir.path() / "garbage").string();
  qxtest::WriteFileBytes(plain, "not a program");
  qxtest::WriteFileBytes(garbage, "\x01\x02 not a program either");
  // With the execute bit set, the start gets as far as the content and fails there; plain.txt
  // lacks the bit and fails on access.
  std::filesystem::permissions(garbage, std::filesystem::perms::owner_all);
  struct Case {
    std::vector<std::string> argv;
    std::string directory;
    DWORD error;
  } cases[] = {
      {{"/nonexistent/program"}, "", ERROR_FILE_NOT_FOUND},
      {{"no-such-program-on-path-qx"}, "", ERROR_FILE_NOT_FOUND},
      {{"/bin/true"}, "/nonexistent-folder", ERROR_DIRECTORY},
      {{plain}, "", ERROR_ACCESS_DENIED},
      {{garbage}, "", ERROR_BAD_EXE_FORMAT},
      {{}, "", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.empty() ? "(empty)" : c.argv[0]);
    EXPECT_EQ(win32::StartProcess(c.argv, c.directory), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
}

TEST(ProcessHandles, OnlyStartedProcessesCanBeOpened) {
  EXPECT_EQ(OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(::getppid())), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(TerminateProcess(GetCurrentProcess(), 0));
}

TEST(ProcessTimes, CreationTimeOfThisProcessIsInThePast) {
  FILETIME creation, exit, kernel, user;
  ASSERT_TRUE(GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user));
  ULONGLONG ticks = (static_cast<ULONGLONG>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
  // FILETIME counts 100 ns steps from 1601, and the subtracted constant is 1970 in those steps:
  // 116444736010000000 gives second 1.
  long long seconds = static_cast<long long>((ticks - 116444736000000000ULL) / 10000000ULL);
  long long now = static_cast<long long>(std::time(nullptr));
  EXPECT_LE(seconds, now);
  EXPECT_GT(seconds, now - 24 * 3600);
  // A running process has no exit time; the OR is zero only if both halves are.
  EXPECT_EQ(exit.dwLowDateTime | exit.dwHighDateTime, 0u);
}
