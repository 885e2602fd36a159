// The crash handler in a child process that faults: the three files, their names, the report's
// lines, the minidump as an outside reader sees it, the exit code, the stopped downloads and the user's notice.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/download_registry.h"
#include "core/qx_try_catch.h"
#include "tests/support/command_output.h"
#include "tests/support/temp_home.h"
#include "win32/canvas.h"
#include "win32/codepage.h"
#include "win32/fault_guard.h"

namespace fs = std::filesystem;

namespace {

// A window system whose screen is a small grey picture.
class FakeScreen : public win32::Graphics {
 public:
  // The other calls answer with null or nothing; only the screen grab delivers data.
  std::unique_ptr<win32::TextField> CreateTextField(HWND, win32::TextField::Callbacks) override { return nullptr; }
  std::shared_ptr<win32::Image> LoadImage(const std::wstring&, DWORD) override { return nullptr; }
  std::shared_ptr<win32::Image> LoadImageData(const std::string&, DWORD) override { return nullptr; }
  SIZE MeasureText(std::wstring_view, const win32::FontSpec&, int, UINT) override { return {}; }
  bool GrabPrimaryScreen(win32::Pixels& pixels) override {
    // 64 x 48 gives 3072 pixels, each opaque mid-grey, enough for a real PNG to be written.
    pixels.width = 64;
    pixels.height = 48;
    pixels.argb.assign(64 * 48, 0xFF808080);
    return true;
  }
};

// kFaultInsideHandler starts as a null write like the first, then faults a second time from within
// the handler's notice to the user.
enum class Fault { kNullWrite, kAbort, kUncaughtException, kFaultInsideHandler, kDivideByZero };

// The pointer itself is volatile, not only what it points to, so the compiler cannot see that it
// is null and drop or rework the write. g_zero is volatile for the same reason: the division has
// to happen at run time.
volatile int* volatile g_nowhere = nullptr;
volatile int g_zero = 0;

// Kept out of line so that the faulting instruction lies within this function's own code; the
// minidump test compares the exception address with &NullWrite.
[[gnu::noinline]] void NullWrite() { *g_nowhere = 42; }
[[gnu::noinline]] void Throw() { throw std::runtime_error("nothing catches this"); }
// An exception that leaves a function which promised none ends in std::terminate.
[[gnu::noinline]] void ThrowThroughNoexcept() noexcept { Throw(); }

// In the child: a worker thread waiting, the guard, the handler's shell steps, then the fault.
[[noreturn]] void RunChild(Fault fault, const fs::path& marks) {
  // Static, because SetGraphics is given only its address.
  static FakeScreen screen;
  win32::SetGraphics(&screen);
  std::mutex m;
  std::condition_variable cv;
  // Nobody notifies this thread; it is there to be the second thread in the dump. It uses m and cv
  // by reference, which holds because RunChild never returns and its locals stay alive.
  std::thread worker([&] {
    std::unique_lock<std::mutex> lock(m);
    cv.wait_for(lock, std::chrono::seconds(30));
  });
  worker.detach();
  // A download in flight: its unfinished file must be gone after the crash.
  auto* file = new CFile;
  CString partial((marks / "partial.exe").wstring().c_str());
  if (file->Open(partial, CFile::modeCreate | CFile::modeWrite)) file->Write("partial", 7);
  // Registered while still open and not closed here: the parent later checks that partial.exe is
  // gone.
  CGlobalCounter::GetInstance()->AddDownFile(
      new CGlobalCounter::CDownFile(file, nullptr, partial, std::make_shared<CDownloadStop>()));
  // The parent cannot see the child's memory, so the notice leaves a file as its mark. The stream
  // is a temporary, closed at the end of its statement, so "told" exists even when the second
  // fault follows at once.
  CQXTryCatch::GetInstance()->SetTellUser([marks, fault] {
    std::ofstream(marks / "told");
    if (fault == Fault::kFaultInsideHandler) NullWrite();
  });
  win32::InstallFaultGuard([](EXCEPTION_POINTERS* p) { CQXTryCatch::GetInstance()->HandleException(p); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the worker is waiting
  switch (fault) {
    case Fault::kNullWrite:
    case Fault::kFaultInsideHandler: NullWrite(); break;
    case Fault::kAbort: std::abort();
    case Fault::kUncaughtException: ThrowThroughNoexcept(); break;
    case Fault::kDivideByZero: g_zero = 100 / g_zero; break;
  }
  // _exit skips the exit handlers inherited from the forked test program, and its code 0 makes a
  // fault that did not happen visible to the parent.
  _exit(0);  // not reached: the fault ends the process
}

// exited is true only for a normal exit. A child ended by a signal has that signal's negated
// number in exitCode, and one that ran out of time keeps the defaults, false and -1.
struct ChildResult {
  bool exited = false;
  int exitCode = -1;
  pid_t pid = 0;
};

// Forks, faults in the child, and waits at most 30 s for it.
ChildResult RunFaultingChild(Fault fault, const fs::path& marks) {
  pid_t pid = fork();
  // RunChild does not return, so the child never carries on with the parent's tests.
  if (pid == 0) RunChild(fault, marks);
  ChildResult result;
  result.pid = pid;
  int status = 0;
  // 3000 rounds of 10 ms make the 30 s. WNOHANG returns 0 while the child still runs, so a hanging
  // handler cannot block the test run.
  for (int waited = 0; waited < 3000; ++waited) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      result.exited = WIFEXITED(status);
      // A child killed by SIGSEGV (11), for example, gives exited false and exitCode -11.
      result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  // Collects the killed child so that no zombie stays behind.
  waitpid(pid, &status, 0);
  return result;
}

// Directory order is unspecified, so the list is sorted. The files of one crash share their base
// name, so the extension decides, dmp before png before txt, and the CrashFile values can serve as
// indexes. A missing folder gives an empty list.
std::vector<fs::path> CrashFiles(const fs::path& temp) {
  std::vector<fs::path> files;
  if (fs::exists(temp))
    for (const auto& e : fs::directory_iterator(temp)) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Sorted by name: the dump, the picture, the report.
enum CrashFile { kDump = 0, kPicture = 1, kReport = 2 };

// Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t Occurrences(const std::string& text, const std::string& piece) {
  size_t count = 0;
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

std::string UpperHex(std::string hex) {
  // toupper is undefined for negative values, which a plain char may hold, hence the step through
  // unsigned char.
  for (char& c : hex) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return hex;
}

// The path of the first file this process has mapped whose path contains `piece`.
std::string LoadedFileNamed(const std::string& piece) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    // The columns before the path contain no slash, so the first one starts the path. Lines
    // without a file, such as [stack], have none and are passed over.
    size_t path = line.find('/');
    if (path != std::string::npos && line.find(piece, path) != std::string::npos) return line.substr(path);
  }
  return {};
}

// Date, time, milliseconds and a two-digit random part, as in 2026-01-02-03-04-05-06-07.dmp. The
// milliseconds are padded to two digits only, so from 100 on they take three.
const std::regex kCrashName(R"(\d{4}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2}-\d{2,3}-\d{2}\.(dmp|txt|png))");

class CrashTest : public ::testing::Test {
 protected:
  // Both folders exist before the fork, so parent and child work with the same paths.
  qxtest::TempHome home;
  qxtest::TempDir marks;
  fs::path Temp() const { return home.Documents() / "Tovrek Files" / "Temp"; }
};

TEST_F(CrashTest, EachFaultLeavesThreeFilesOfOneNameAndEndsWithTheCrashCode) {
  for (Fault fault : {Fault::kNullWrite, Fault::kAbort, Fault::kUncaughtException, Fault::kDivideByZero}) {
    SCOPED_TRACE(static_cast<int>(fault));
    // The rounds share one home, so the files of the round before must go, or the count of three
    // and the "told" mark would prove nothing.
    fs::remove_all(Temp());
    fs::remove(marks.path() / "told");
    ChildResult child = RunFaultingChild(fault, marks.path());
    ASSERT_TRUE(child.exited) << "ended by signal " << -child.exitCode;
    EXPECT_EQ(child.exitCode, kCrashExitCode);
    std::vector<fs::path> files = CrashFiles(Temp());
    ASSERT_EQ(files.size(), 3u);
    // The base holds no dot, so stem() cuts off just the extension and must be equal for all three
    // files.
    std::string base = files[0].stem().string();
    for (const fs::path& f : files) {
      EXPECT_TRUE(std::regex_match(f.filename().string(), kCrashName)) << f;
      EXPECT_EQ(f.stem().string(), base);
      EXPECT_GT(fs::file_size(f), 0u) << f;
    }
    // The eight bytes every PNG starts with; the minidump's own signature, "MDMP", is checked
    // next.
    EXPECT_EQ(qxtest::ReadFileBytes(files[kPicture]).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(qxtest::ReadFileBytes(files[kDump]).substr(0, 4), "MDMP");
    EXPECT_FALSE(fs::exists(marks.path() / "partial.exe")) << "the download was stopped and its file deleted";
    EXPECT_TRUE(fs::exists(marks.path() / "told"));
  }
}

TEST_F(CrashTest, AFaultInsideTheHandlerEndsTheProcessAtOnce) {
  // The second fault comes from the notice callback. A handler that entered itself again without
  // end would use up the 30 s and come back with exited false.
  ChildResult child = RunFaultingChild(Fault::kFaultInsideHandler, marks.path());
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.exitCode, kCrashExitCode);
  EXPECT_EQ(CrashFiles(Temp()).size(), 3u);  // written before the second fault
  EXPECT_TRUE(fs::exists(marks.path() / "told"));
}

TEST_F(CrashTest, TheReportHasItsThreeSectionsLineByLine) {
  ASSERT_TRUE(RunFaultingChild(Fault::kNullWrite, marks.path()).exited);
  std::vector<fs::path> files = CrashFiles(Temp());
  ASSERT_EQ(files.size(), 3u);
  std::string bytes = qxtest::ReadFileBytes(files[kReport]);
  // The report is written in code page 936; it is turned into UTF-8 to match the literals of this
  // source.
  std::string text = win32::WideToUtf8(win32::Decode(bytes, 936));
  const std::string dashes(77, '-');
  std::vector<std::string> patterns = {"计算机",
                                       dashes,
                                       "\t名称        : .+",
                                       "\t内存总数    : \\d+ Mb",
                                       "\t剩余内存    : \\d+ Mb",
                                       "\t磁盘总量    : \\d+\\.\\d\\d Gb",
                                       "\t剩余磁盘    : \\d+\\.\\d\\d Gb",
                                       "\t系统启动时间: \\d+ hours, \\d+ minute, \\d+ seconds",
                                       "",
                                       "操作系统",
                                       dashes,
                                       "\t类型  : .*",
                                       "",
                                       "应用程序信息",
                                       dashes,
                                       "\t开始时间 : \\d{4}年 \\d+月 \\d+日 \\d+时 \\d+分 \\d+秒",
                                       "\t软件名称 : Corvlex",
                                       "\t运行时间 : \\d+ 时, \\d+ 分, \\d+ 秒",
                                       ""};
  std::vector<std::string> lines;
  size_t at = 0;
  // Cuts at each CR LF and steps over its two characters. The report ends with a blank line, so
  // the last piece is an empty string, which the final "" in patterns stands for.
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "every line ends CR LF";
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  // Must stop the test on a mismatch, since the loop below uses one index for both lists.
  ASSERT_EQ(lines.size(), patterns.size()) << text;
  for (size_t i = 0; i < lines.size(); ++i)
    EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << lines[i];
}

// The minidump as llvm's minidump reader (obj2yaml) sees it: the faulting thread with its
// registers and stack, the other thread, the modules and the exception.
TEST_F(CrashTest, AnOutsideReaderFindsTheFaultingThreadAndTheExceptionAddress) {
  // Takes the first reader found. The head applies only to the ls, because a pipe binds tighter
  // than ||. The newline of the output has to go before the path can be part of a command.
  std::string reader = qxtest::CommandOutput(
      "command -v obj2yaml-14 || command -v obj2yaml || ls /usr/lib/llvm-*/bin/obj2yaml 2>/dev/null | head -1");
  while (!reader.empty() && reader.back() == '\n') reader.pop_back();
  if (reader.empty()) GTEST_SKIP() << "obj2yaml (llvm) is not installed";
  ChildResult child = RunFaultingChild(Fault::kNullWrite, marks.path());
  ASSERT_TRUE(child.exited);
  std::vector<fs::path> files = CrashFiles(Temp());
  ASSERT_EQ(files.size(), 3u);
  // With 2>&1 a complaint of the reader lands in yaml and is shown when the next check fails.
  std::string yaml = qxtest::CommandOutput(reader + " '" + files[kDump].string() + "' 2>&1");
  ASSERT_NE(yaml.find("--- !minidump"), std::string::npos) << yaml.substr(0, 2000);
  for (const char* stream :
       {"Type:            ThreadList", "Type:            ModuleList", "Type:            MemoryList",
        "Type:            Exception", "Type:            SystemInfo"})
    EXPECT_NE(yaml.find(stream), std::string::npos) << stream;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(yaml, m, std::regex(R"(Type:\s+Exception\s+Thread ID:\s+(0x[0-9A-F]+))")))
      << yaml.substr(0, 4000);
  // Base 16 accepts the leading 0x.
  unsigned long faultingThread = std::stoul(m[1].str(), nullptr, 16);
  // On Linux a process's main thread has the process id as its thread id, and the thread that
  // called fork is the child's main thread.
  EXPECT_EQ(faultingThread, static_cast<unsigned long>(child.pid)) << "the main thread of the child faulted";
  // The dump uses Windows codes: a write to a bad address is the access violation 0xC0000005, not
  // a signal number.
  EXPECT_TRUE(std::regex_search(yaml, std::regex(R"(Exception Code:\s+0xC0000005)")));
  ASSERT_TRUE(std::regex_search(yaml, m, std::regex(R"(Exception Address:\s+(0x[0-9A-F]+))")));
  // The child is a fork of this process: the faulting instruction lies in its NullWrite.
  auto faultAddress = std::stoull(m[1].str(), nullptr, 16);
  // A fork keeps the address layout, so the function's address here holds for the child as well.
  // 64 bytes are ample for its few instructions.
  auto function = reinterpret_cast<uintptr_t>(&NullWrite);
  EXPECT_GE(faultAddress, function);
  EXPECT_LT(faultAddress, function + 64);
  // Two threads (the faulting one and the waiting worker), each with its stack memory.
  size_t threadList = yaml.find("Type:            ThreadList"), moduleList = yaml.find("Type:            ModuleList");
  ASSERT_LT(threadList, moduleList);
  // Only the text between the two headings, so that memory ranges listed in other streams are not
  // counted as thread stacks.
  std::string threads = yaml.substr(threadList, moduleList - threadList);
  EXPECT_EQ(Occurrences(threads, "Thread Id:"), 2u);
  EXPECT_EQ(Occurrences(threads, "Start of Memory Range:"), 2u);
  EXPECT_EQ(Occurrences(threads, "Content:         ''"), 0u) << "no thread without stack memory";
  EXPECT_NE(yaml.find("test_crash"), std::string::npos) << "the module list names the program";
  // The program and the C library carry their build ids as readelf reads them from the files.
  for (const std::string& file : {fs::read_symlink("/proc/self/exe").string(), LoadedFileNamed("/libc.so")}) {
    SCOPED_TRACE(file);
    std::string notes = qxtest::CommandOutput("readelf -n '" + file + "' 2>&1");
    ASSERT_TRUE(std::regex_search(notes, m, std::regex(R"(Build ID: ([0-9a-f]+))"))) << notes;
    // The signature is stored low byte first, so 0x4270454C reads 4C 45 70 42 in the dump. readelf
    // prints the id in lower case, the reader in upper case.
    std::string expected = "4C457042" + UpperHex(m[1].str());  // the signature 0x4270454C, then the id
    size_t module = yaml.find("Module Name:     '" + file + "'");
    ASSERT_NE(module, std::string::npos);
    // Searching from the module's name onwards finds that module's own record. The first two words
    // read are "CodeView" and "Record:", the third is the hex value.
    std::istringstream fields(yaml.substr(yaml.find("CodeView Record:", module)));
    std::string label, record;
    fields >> label >> label >> record;
    EXPECT_EQ(record, expected);
  }
  // Keeps the reader's output for study only when a check has failed; a failed ASSERT above has
  // already left the test.
  if (HasFailure()) std::ofstream(fs::path(QX_BINARY_DIR) / "crash_test_dump.yaml") << yaml;
}

// ---- The report's text from known facts ----

TEST(CrashReport, RunningTimeShowsHoursWithinTheDayAndDisksWithoutDrivesShowZero) {
  CCrashFacts facts;
  facts.computerName = L"BUILDBOX";
  // 8 << 30 bytes are 8192 Mb, and 3 << 29 bytes are 1.5 GiB, so 1536 Mb. No disk sizes are set,
  // which gives the two 0.00 Gb lines.
  facts.totalPhysBytes = 8ULL << 30;
  facts.availPhysBytes = 3ULL << 29;
  // 2 h 5 min 9 s and 999 ms: the rest below a second is dropped, not rounded up to 10 seconds.
  facts.msSinceSystemStart = (2 * 3600 + 5 * 60 + 9) * 1000ULL + 999;
  facts.systemName = L"Debian GNU/Linux 12 (bookworm)";
  // SYSTEMTIME has the day of the week between month and day, so 4 is Thursday and 31 the day.
  facts.processStart = SYSTEMTIME{2026, 12, 4, 31, 9, 8, 7, 0};
  // 25 h 3 min 7 s shows as 1 时, 3 分, 7 秒, because whole days are left out of the hours.
  facts.secondsRunning = 25 * 3600 + 3 * 60 + 7;
  CString expected =
      L"计算机\r\n-----------------------------------------------------------------------------\r\n"
      L"\t名称        : BUILDBOX\r\n\t内存总数    : 8192 Mb\r\n\t剩余内存    : 1536 Mb\r\n"
      L"\t磁盘总量    : 0.00 Gb\r\n\t剩余磁盘    : 0.00 Gb\r\n\t系统启动时间: 2 hours, 5 minute, 9 seconds\r\n\r\n"
      L"操作系统\r\n-----------------------------------------------------------------------------\r\n"
      L"\t类型  : Debian GNU/Linux 12 (bookworm)\r\n\r\n"
      L"应用程序信息\r\n-----------------------------------------------------------------------------\r\n"
      L"\t开始时间 : 2026年 12月 31日 9时 8分 7秒\r\n\t软件名称 : Corvlex\r\n\t运行时间 : 1 时, 3 分, 7 秒\r\n\r\n";
  EXPECT_EQ(FormatCrashReport(facts), expected);
  facts.computerName.Empty();
  EXPECT_EQ(FormatCrashReport(facts).Find(L"\t名称"), -1) << "no name line when the name cannot be read";
}

TEST(CrashReport, FileBasesOfOneMillisecondDifferByTheirRandomPart) {
  // The third value, 4, is the weekday and does not appear in the name; the day is the 2 after it.
  SYSTEMTIME t{2026, 1, 4, 2, 3, 4, 5, 6};
  CString a = CrashFileBase(t, 7), b = CrashFileBase(t, 93);
  // The last 26 characters are the name with its closing dot, to which an extension can be added;
  // what stands before them is not checked. The random part 7 is padded to 07.
  EXPECT_EQ(a.Right(26), CString(L"2026-01-02-03-04-05-06-07."));
  EXPECT_NE(a, b);
  // The result is an index, so 0 is a hit and -1 means that no encoder has this type.
  EXPECT_EQ(FindImageEncoderId(L"image/png"), 0);
  EXPECT_EQ(FindImageEncoderId(L"image/gif"), -1);
}

}  // namespace
