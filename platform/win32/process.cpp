// The process snapshot over /proc, handles of started processes and their waiter threads.

#include "win32/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"
#include "win32/handle.h"

extern char** environ;

namespace {

constexpr ULONGLONG kEpochAsFileTime = 116444736000000000ULL;  // 1970-01-01 in 100 ns since 1601

FILETIME ToFileTime(ULONGLONG ticks100ns) {
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks100ns & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(ticks100ns >> 32);
  return ft;
}

FILETIME FromTimespec(const timespec& ts) {
  return ToFileTime(kEpochAsFileTime + static_cast<ULONGLONG>(ts.tv_sec) * 10000000ULL +
                    static_cast<ULONGLONG>(ts.tv_nsec) / 100);
}

FILETIME FromTimeval(const timeval& tv) {
  return ToFileTime(static_cast<ULONGLONG>(tv.tv_sec) * 10000000ULL + static_cast<ULONGLONG>(tv.tv_usec) * 10);
}

class ProcessObject : public win32::KernelObject {
 public:
  explicit ProcessObject(pid_t pid) : pid_(pid) { clock_gettime(CLOCK_REALTIME, &started_); }

  pid_t pid() const { return pid_; }

  // Runs on the waiter thread: waits for the end without reaping, records it, then reaps while
  // holding the lock, so TerminateProcess can never signal a recycled process id.
  void WaitAndReap() {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      int status = 0;
      rusage usage{};
      pid_t r;
      while ((r = wait4(pid_, &status, 0, &usage)) < 0 && errno == EINTR) {
      }
      if (r == pid_ && WIFEXITED(status)) {
        exitCode_ = static_cast<DWORD>(WEXITSTATUS(status));
      } else if (r == pid_ && WIFSIGNALED(status)) {
        exitCode_ = terminated_ ? terminateCode_ : 128u + static_cast<DWORD>(WTERMSIG(status));
      } else {
        exitCode_ = 1;  // reaped elsewhere: the real code is lost
      }
      user_ = FromTimeval(usage.ru_utime);
      kernel_ = FromTimeval(usage.ru_stime);
      clock_gettime(CLOCK_REALTIME, &ended_);
      exited_ = true;
      signalled_ = true;
    }
    cv_.notify_all();
  }

  DWORD ExitCode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return exited_ ? exitCode_ : STILL_ACTIVE;
  }

  bool Terminate(UINT code) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (exited_) return true;
    if (::kill(pid_, SIGKILL) != 0) return false;
    terminated_ = true;
    terminateCode_ = code;
    return true;
  }

  void Times(FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (creation) *creation = FromTimespec(started_);
    if (exit) *exit = exited_ ? FromTimespec(ended_) : FILETIME{};
    if (kernel) *kernel = kernel_;
    if (user) *user = user_;
  }

 private:
  const pid_t pid_;
  timespec started_{};
  timespec ended_{};
  bool exited_ = false;
  bool terminated_ = false;
  UINT terminateCode_ = 0;
  DWORD exitCode_ = STILL_ACTIVE;
  FILETIME kernel_{};
  FILETIME user_{};
};

// Started processes that have not been reaped yet; each entry holds one reference.
std::mutex g_childrenMutex;
std::map<pid_t, ProcessObject*>& Children() {
  static auto* children = new std::map<pid_t, ProcessObject*>;
  return *children;
}

ProcessObject* AsProcess(HANDLE h) { return dynamic_cast<ProcessObject*>(win32::FromHandle(h)); }

bool IsCurrentProcess(HANDLE h) { return h == GetCurrentProcess(); }

class SnapshotObject : public win32::KernelObject {
 public:
  std::vector<PROCESSENTRY32W> entries;
  size_t next = 0;

  BOOL Take(LPPROCESSENTRY32W entry, bool first) {
    if (!entry || entry->dwSize < sizeof(PROCESSENTRY32W)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (first) next = 0;
    if (next >= entries.size()) {
      SetLastError(ERROR_NO_MORE_FILES);
      return FALSE;
    }
    DWORD size = entry->dwSize;
    *entry = entries[next++];
    entry->dwSize = size;
    return TRUE;
  }
};

// The whole of a small file; empty when it cannot be opened or read. The /proc files of another
// process fail their read (ESRCH) once that process has been reaped after the open: that gives an
// empty text, never an exception (a stream's read error throws from its buffer).
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  win32::ReadWholeFile(win32::FromSystemPath(path), text);
  return text;
}

// Parent id and thread count from /proc/PID/stat (fields after the command name in parentheses);
// false when the process has ended meanwhile.
bool ReadStat(int pid, DWORD* parent, DWORD* threads) {
  std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  std::vector<std::string> fields;
  size_t i = close + 2;
  while (i < stat.size() && fields.size() < 18) {
    size_t end = stat.find(' ', i);
    if (end == std::string::npos) end = stat.size();
    fields.push_back(stat.substr(i, end - i));
    i = end + 1;
  }
  // fields[0] is the state (field 3), fields[1] the parent (4), fields[17] the threads (20).
  if (fields.size() <= 17) return false;
  *parent = static_cast<DWORD>(std::strtoul(fields[1].c_str(), nullptr, 10));
  *threads = static_cast<DWORD>(std::strtoul(fields[17].c_str(), nullptr, 10));
  return true;
}

// Seconds since the epoch at which the calling process started (/proc/self/stat and /proc/stat).
bool SelfStartTime(timespec* start) {
  std::string stat = ReadSmallFile("/proc/self/stat");
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return false;
  size_t i = close + 2;
  for (int field = 3; field < 22 && i < stat.size(); ++field) {
    i = stat.find(' ', i);
    if (i == std::string::npos) return false;
    ++i;
  }
  unsigned long long ticks = std::strtoull(stat.c_str() + i, nullptr, 10);
  std::string all = ReadSmallFile("/proc/stat");
  size_t btime = all.find("\nbtime ");
  if (btime == std::string::npos) return false;
  unsigned long long boot = std::strtoull(all.c_str() + btime + 7, nullptr, 10);
  long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) return false;
  start->tv_sec = static_cast<time_t>(boot + ticks / static_cast<unsigned long long>(hz));
  start->tv_nsec = static_cast<long>((ticks % static_cast<unsigned long long>(hz)) * (1000000000L / hz));
  return true;
}

}  // namespace

namespace win32 {

std::string ProcessExeName(int pid) {
  std::string base = "/proc/" + std::to_string(pid);
  char link[4096];
  ssize_t n = ::readlink((base + "/exe").c_str(), link, sizeof(link) - 1);
  if (n > 0) {
    std::string path(link, static_cast<size_t>(n));
    const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
      path.resize(path.size() - deleted.size());
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }
  std::string comm = ReadSmallFile(base + "/comm");
  while (!comm.empty() && (comm.back() == '\n' || comm.back() == '\r')) comm.pop_back();
  return comm;
}

HANDLE StartProcess(const std::vector<std::string>& argv, const std::string& directory) {
  if (argv.empty() || argv[0].empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!directory.empty()) {
    struct stat st {};
    if (::stat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      SetLastError(ERROR_DIRECTORY);
      return nullptr;
    }
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  // Like a Windows process started without handle inheritance, the child gets only the standard
  // streams: none of this program's files and sockets.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);  // the child starts with no blocked and no ignored signals
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  bool search = argv[0].find('/') == std::string::npos;
  int err = search ? posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ)
                   : posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    switch (err) {
      case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
      case ENOEXEC: SetLastError(ERROR_BAD_EXE_FORMAT); break;
      case ENOTDIR: SetLastError(ERROR_DIRECTORY); break;
      default: SetLastError(ErrorFromErrno(err));
    }
    return nullptr;
  }

  auto* process = new ProcessObject(pid);  // this reference is the caller's handle
  process->AddRef();                       // this one belongs to the list of children
  {
    std::lock_guard<std::mutex> lock(g_childrenMutex);
    Children()[pid] = process;
  }
  std::thread([process] {
    process->WaitAndReap();
    {
      std::lock_guard<std::mutex> lock(g_childrenMutex);
      Children().erase(process->pid());
    }
    process->Release();
  }).detach();
  return ToHandle(process);
}

}  // namespace win32

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD) {
  if (!(flags & TH32CS_SNAPPROCESS)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return INVALID_HANDLE_VALUE;
  }
  DIR* proc = ::opendir("/proc");
  if (!proc) {
    win32::FailFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  auto* snapshot = new SnapshotObject;
  const uid_t me = ::getuid();
  while (dirent* d = ::readdir(proc)) {
    char* end = nullptr;
    long pid = std::strtol(d->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    struct stat st {};
    if (::stat(("/proc/" + std::string(d->d_name)).c_str(), &st) != 0 || st.st_uid != me) continue;
    std::string name = win32::ProcessExeName(static_cast<int>(pid));
    if (name.empty()) continue;  // ended meanwhile
    PROCESSENTRY32W entry;
    entry.th32ProcessID = static_cast<DWORD>(pid);
    if (!ReadStat(static_cast<int>(pid), &entry.th32ParentProcessID, &entry.cntThreads)) continue;  // ended
    std::wstring wide = win32::FromSystemPath(name);
    size_t length = std::min<size_t>(wide.size(), MAX_PATH - 1);
    std::memcpy(entry.szExeFile, wide.data(), length * sizeof(wchar_t));
    entry.szExeFile[length] = L'\0';
    snapshot->entries.push_back(entry);
  }
  ::closedir(proc);
  return win32::ToHandle(snapshot);
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
  auto* s = dynamic_cast<SnapshotObject*>(win32::FromHandle(snapshot));
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return s->Take(entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry) {
  auto* s = dynamic_cast<SnapshotObject*>(win32::FromHandle(snapshot));
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return s->Take(entry, false);
}

HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  {
    std::lock_guard<std::mutex> lock(g_childrenMutex);
    auto it = Children().find(static_cast<pid_t>(processId));
    if (it != Children().end()) {
      it->second->AddRef();
      return win32::ToHandle(it->second);
    }
  }
  // Only processes this program started can be opened; say whether the process exists at all.
  bool exists = processId != 0 && (::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM);
  SetLastError(exists ? ERROR_ACCESS_DENIED : ERROR_INVALID_PARAMETER);
  return nullptr;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  ProcessObject* p = AsProcess(process);
  if (!p) {
    SetLastError(IsCurrentProcess(process) ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!p->Terminate(exitCode)) return win32::FailFromErrno();
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (IsCurrentProcess(process)) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  ProcessObject* p = AsProcess(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *exitCode = p->ExitCode();
  return TRUE;
}

DWORD GetProcessId(HANDLE process) {
  if (IsCurrentProcess(process)) return static_cast<DWORD>(::getpid());
  ProcessObject* p = AsProcess(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return static_cast<DWORD>(p->pid());
}

BOOL GetProcessTimes(HANDLE process, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user) {
  if (IsCurrentProcess(process)) {
    timespec start{};
    if (!SelfStartTime(&start)) {
      SetLastError(ERROR_NOT_SUPPORTED);
      return FALSE;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    if (creation) *creation = FromTimespec(start);
    if (exit) *exit = FILETIME{};
    if (kernel) *kernel = FromTimeval(usage.ru_stime);
    if (user) *user = FromTimeval(usage.ru_utime);
    return TRUE;
  }
  ProcessObject* p = AsProcess(process);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  p->Times(creation, exit, kernel, user);
  return TRUE;
}
