/*
 * Launches real processes through ShellExecute and checks what reached them, then checks how
 * command lines are split and quoted. Execute turns one launch into an Outcome. FakeDesktop puts
 * recorder scripts at the front of PATH, so a launch through xdg-open or wine leaves a file that
 * Recorded reads and removes; a test launches first and reads the record afterwards. The
 * CommandLine tests start no process and compare split results with expected lists.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/sync.h"

namespace fs = std::filesystem;

namespace {

// Runs a file through ShellExecuteExW and waits for what it started.
struct Outcome {
  BOOL ok = FALSE;
  DWORD error = 0;
  INT_PTR instApp = 0;
  DWORD exitCode = 0;
};

// SEE_MASK_NOCLOSEPROCESS hands the process handle to the caller, who must close it. exitCode
// stays 0 when the launch fails, so a test has to look at ok first.
Outcome Execute(const std::wstring& file, const wchar_t* parameters = nullptr, const wchar_t* directory = nullptr,
                const wchar_t* verb = L"open") {
  SHELLEXECUTEINFOW info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.lpParameters = parameters;
  info.lpDirectory = directory;
  Outcome out;
  out.ok = ShellExecuteExW(&info);
  out.error = GetLastError();
  out.instApp = reinterpret_cast<INT_PTR>(info.hInstApp);
  if (out.ok) {
    EXPECT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
    GetExitCodeProcess(info.hProcess, &out.exitCode);
    CloseHandle(info.hProcess);
  } else {
    EXPECT_EQ(info.hProcess, nullptr);
  }
  return out;
}

std::wstring Wide(const fs::path& p) { return win32::FromSystemPath(p.string()); }

// A folder on PATH with stand-ins for xdg-open and wine that write their arguments, one per line,
// to a file named after them in the folder.
class FakeDesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    bin_ = dir_.path() / "bin";
    fs::create_directories(bin_);
    AddRecorder("xdg-open");
    AddRecorder("wine");
    setenv("PATH", (bin_.string() + ":" + savedPath_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  void AddRecorder(const std::string& name) {
    // The record appears whole or not at all: a test that polls for it never reads half of it.
    const std::string record = (bin_ / name).string() + ".args";
    // Called with the two arguments a and "b c", the script leaves two lines, a and b c. mv runs
    // only if the loop succeeded.
    std::string script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part' && mv '" +
                         record + ".part' '" + record + "'\n";
    qxtest::WriteFileBytes(bin_ / name, script);
    fs::permissions(bin_ / name, fs::perms::owner_all);
  }

  // Gives an empty list when there is no record, and also when the tool ran without arguments.
  // Reading removes the record, so the next call sees only a later launch. The split relies on the
  // newline after each argument: in "/S\nx\n" the first one is at 2, so the line is "/S" and the
  // search resumes at 3.
  std::vector<std::string> Recorded(const std::string& name) {
    fs::path file = bin_ / (name + ".args");
    if (!fs::exists(file)) return {};
    std::string text = qxtest::ReadFileBytes(file);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    fs::remove(file);
    return lines;
  }

  qxtest::TempDir dir_;
  fs::path bin_;
  std::string savedPath_;
};

}  // namespace

TEST(ShellExecute, RunsProgramsAndGivesTheirExitCode) {
  Outcome t = Execute(L"/bin/true");
  EXPECT_TRUE(t.ok);
  EXPECT_GT(t.instApp, 32);
  EXPECT_EQ(t.exitCode, 0u);

  // The quotes keep "exit 3" together as the one argument of -c. Split in two, sh would run a bare
  // exit and return 0.
  Outcome three = Execute(L"/bin/sh", L"-c \"exit 3\"");
  ASSERT_TRUE(three.ok);
  EXPECT_EQ(three.exitCode, 3u);

  // Backslashes are separators too.
  EXPECT_EQ(Execute(L"\\bin\\sh", L"-c \"exit 4\"").exitCode, 4u);
}

TEST(ShellExecute, SplitsParametersByTheWindowsRulesAndRunsInTheGivenFolder) {
  qxtest::TempDir dir;
  const fs::path script = dir.path() / "record.sh";
  qxtest::WriteFileBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > args.txt\n");
  fs::permissions(script, fs::perms::owner_all);
  // The bare file name is found through the folder argument, and args.txt shows that the script
  // ran there too. $(touch pwned) is merely split at its space; a file named pwned would mean that
  // a shell had expanded it.
  Outcome out = Execute(L"record.sh", L"one \"two words\" a\\\"b $(touch pwned) ;x", Wide(dir.path()).c_str());
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(qxtest::ReadFileBytes(dir.path() / "args.txt"), "[one][two words][a\"b][$(touch][pwned)][;x]");
  EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(FakeDesktop, DocumentsFoldersAndWebAddressesOpenWithXdgOpen) {
  const fs::path doc = dir_.path() / "-$(touch pwned) 说明.txt";
  qxtest::WriteFileBytes(doc, "text");
  Outcome out = Execute(L"-$(touch pwned) 说明.txt", L"ignored", Wide(dir_.path()).c_str());
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{doc.string()});  // one absolute argument
  EXPECT_FALSE(fs::exists(dir_.path() / "pwned"));

  // An executable bit alone does not make a document a program.
  fs::permissions(doc, fs::perms::owner_all);
  ASSERT_TRUE(Execute(Wide(doc)).ok);
  EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{doc.string()});

  ASSERT_TRUE(Execute(Wide(dir_.path())).ok);
  EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{dir_.path().string()});

  // This call gives back no process handle, so the record is polled for: 3000 rounds of 10 ms,
  // about 30 seconds.
  HINSTANCE r = ShellExecuteW(nullptr, L"open", L"https://example.com/a?b=1&c=$(x)", nullptr, nullptr, 1);
  EXPECT_GT(reinterpret_cast<INT_PTR>(r), 32);
  Sleep(0);
  // ShellExecuteW does not wait; give the opener a moment through a handle-less poll of its output.
  for (int i = 0; i < 3000 && !fs::exists(bin_ / "xdg-open.args"); ++i) Sleep(10);
  EXPECT_EQ(Recorded("xdg-open"), std::vector<std::string>{"https://example.com/a?b=1&c=$(x)"});
}

// The last address has a web scheme but carries a line break, and is refused with the same codes.
// The empty record shows that the opener was not started.
TEST_F(FakeDesktop, RefusesEveryAddressSchemeButTheWeb) {
  for (const wchar_t* url : {L"file:///etc/passwd", L"javascript:alert(1)", L"mailto:a@b.c", L"smb://host/share",
                             L"http://example.com/\nInjected: 1"}) {
    SCOPED_TRACE(win32::WideToUtf8(url));
    Outcome out = Execute(url);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(out.instApp, SE_ERR_ACCESSDENIED);
  }
  EXPECT_TRUE(Recorded("xdg-open").empty());
}

// An upper-case extension counts too. wine gets the program's path first, then the split
// parameters, with the quoted /D= value kept whole despite its space.
TEST_F(FakeDesktop, WindowsProgramsRunThroughWine) {
  const fs::path setup = dir_.path() / "Setup.EXE";
  qxtest::WriteFileBytes(setup, "MZ");
  Outcome out = Execute(Wide(setup), L"/S \"/D=C:\\Program Files\\Corvane\"");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(Recorded("wine"), (std::vector<std::string>{setup.string(), "/S", "/D=C:\\Program Files\\Corvane"}));

  // A real wine may be installed, so PATH is narrowed as well; TearDown puts it back.
  fs::remove(bin_ / "wine");
  setenv("PATH", bin_.c_str(), 1);  // nowhere else to find wine
  out = Execute(Wide(setup));
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error, static_cast<DWORD>(ERROR_NO_ASSOCIATION));
  EXPECT_EQ(out.instApp, SE_ERR_NOASSOC);
}

TEST(ShellExecute, ReportsMissingFilesAndUnknownVerbs) {
  Outcome missing = Execute(L"/nonexistent/file.txt");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(missing.instApp, SE_ERR_FNF);
  EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, L"/nonexistent", nullptr, nullptr, 1)),
            SE_ERR_FNF);

  Outcome print = Execute(L"/bin/true", nullptr, nullptr, L"print");
  EXPECT_FALSE(print.ok);
  EXPECT_EQ(print.instApp, SE_ERR_NOASSOC);
  EXPECT_TRUE(Execute(L"/bin/true", nullptr, nullptr, L"runas").ok);
  EXPECT_TRUE(Execute(L"/bin/true", nullptr, nullptr, nullptr).ok);

  SHELLEXECUTEINFOW wrongSize;
  wrongSize.cbSize = 12;
  EXPECT_FALSE(ShellExecuteExW(&wrongSize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Backslashes are special only before a quote: two give one backslash and leave the quote a
// delimiter, three give one backslash and a literal quote. Elsewhere they stay, as in a\\\b. A
// doubled quote inside quotes yields one quote and quoting goes on, so a"b"" c d is a single
// argument.
TEST(CommandLine, SplitsAsTheMicrosoftRuntimeDoes) {
  struct Case {
    const wchar_t* line;
    std::vector<std::wstring> args;
  } cases[] = {
      {L"prog \"a b c\" d e", {L"prog", L"a b c", L"d", L"e"}},
      {L"prog \"ab\\\"c\" \"\\\\\" d", {L"prog", L"ab\"c", L"\\", L"d"}},
      {L"prog a\\\\\\b d\"e f\"g h", {L"prog", L"a\\\\\\b", L"de fg", L"h"}},
      {L"prog a\\\\\\\"b c d", {L"prog", L"a\\\"b", L"c", L"d"}},
      {L"prog a\\\\\\\\\"b c\" d e", {L"prog", L"a\\\\b c", L"d", L"e"}},
      {L"prog a\"b\"\" c d", {L"prog", L"ab\" c d"}},
      {L"\"C:\\Program Files\\x.exe\" startup", {L"C:\\Program Files\\x.exe", L"startup"}},
      {L"C:\\dir\\x.exe\t  \"\"", {L"C:\\dir\\x.exe", L""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(win32::WideToUtf8(c.line));
    EXPECT_EQ(win32::SplitCommandLine(c.line), c.args);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(c.line, &count);
    ASSERT_NE(argv, nullptr);
    ASSERT_EQ(count, static_cast<int>(c.args.size()));
    for (int i = 0; i < count; ++i) EXPECT_EQ(argv[i], c.args[i]);
    EXPECT_EQ(argv[count], nullptr);
    EXPECT_EQ(LocalFree(argv), nullptr);
  }
  int count = 0;
  // An empty line stands for the running program, so the one entry names this test binary.
  LPWSTR* self = CommandLineToArgvW(L"", &count);
  ASSERT_EQ(count, 1);
  EXPECT_NE(std::wstring(self[0]).find(L"test_win32"), std::wstring::npos);
  LocalFree(self);
}

TEST(CommandLine, QuotedArgumentsComeBackUnchanged) {
  for (const wchar_t* arg : {L"plain", L"", L"two words", L"quote\"inside", L"trailing\\", L"C:\\path with\\ space\\",
                             L"\\\\\"", L"tab\there"}) {
    SCOPED_TRACE(win32::WideToUtf8(arg));
    EXPECT_EQ(win32::SplitArguments(win32::QuoteArgument(arg)), std::vector<std::wstring>{arg});
  }
}
