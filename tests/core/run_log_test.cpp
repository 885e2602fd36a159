/*
 * Writes run-log lines and reads the file back as raw bytes, checking the time stamp, the GBK
 * text, the order of lines and what happens when the file or its folders disappear. Each test
 * first creates a DataFolders object, which gives the paths used for the log, and then calls
 * WriteRunLog or WriteRunLogA. Lines splits the bytes and also checks that the last line is
 * complete, while kStamp matches the part of a line that changes from run to run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/settings.h"
#include "tests/core/data_folders.h"
#include "win32/sync.h"

namespace {

using coretest::DataFolders;

// Date and time fields carry no leading zeros: "2027.1.5 3:4:5...".
const char kStamp[] =
    R"([12]\d{3}\.([1-9]|1[0-2])\.([1-9]|[12]\d|3[01]) (\d|1\d|2[0-3]):(\d|[1-5]\d):(\d|[1-5]\d)\.\.\.)";

// Only text closed by CR LF counts as a line. For "a\r\nb" the start stops at 3 while the size is
// 4, so the check after the loop fails and "b" is not returned. An empty file gives an empty list.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = bytes.find("\r\n"); end != std::string::npos; end = bytes.find("\r\n", start)) {
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  EXPECT_EQ(start, bytes.size()) << "the log ends in the middle of a line";
  return lines;
}

TEST(RunLog, FirstLineCreatesTheFileAndLinesAppendInOrder) {
  DataFolders folders;
  ASSERT_FALSE(std::filesystem::exists(folders.RunLog()));

  // The clock is read before and after writing, so a month that turns in between doesn't fail the
  // last check.
  SYSTEMTIME before;
  GetLocalTime(&before);
  EXPECT_EQ(WriteRunLog(L"请求;中文:x 费时:12ms", 100), 1);
  ASSERT_TRUE(std::filesystem::exists(folders.RunLog()));
  EXPECT_EQ(WriteRunLog(L"RegisterDrop 失败!", 5), 1);
  // This call passes no number, yet its line is expected to end in 123.
  EXPECT_EQ(WriteRunLogA("\xD6\xD0\xCE\xC4 ansi"), 1);  // 中文 in GBK

  std::vector<std::string> lines = Lines(qxtest::ReadFileBytes(folders.RunLog()));
  ASSERT_EQ(lines.size(), 3u);
  // The message text is written in GBK: 请求 = C7 EB C7 F3, 中文 = D6 D0 CE C4, 费时 = B7 D1 CA B1.
  const std::string tails[] = {
      "\xC7\xEB\xC7\xF3;\xD6\xD0\xCE\xC4:x \xB7\xD1\xCA\xB1:12ms,100 ",
      "RegisterDrop \xCA\xA7\xB0\xDC!,5 ",
      "\xD6\xD0\xCE\xC4 ansi,123 ",
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    std::smatch match;
    ASSERT_TRUE(std::regex_search(lines[i], match, std::regex(std::string("^") + kStamp))) << lines[i];
    // What follows the stamp must match exactly, including the blank before the line end.
    EXPECT_EQ(lines[i].substr(match.length()), tails[i]);
  }
  SYSTEMTIME after;
  GetLocalTime(&after);
  auto monthOf = [](const SYSTEMTIME& t) { return std::to_string(t.wYear) + "." + std::to_string(t.wMonth) + "."; };
  // A reverse search limited to position 0 is a prefix test. Only year and month are compared.
  EXPECT_TRUE(lines[0].rfind(monthOf(before), 0) == 0 || lines[0].rfind(monthOf(after), 0) == 0) << lines[0];
}

TEST(RunLog, ExistingLogIsAppendedNotReplaced) {
  DataFolders folders;
  qxtest::WriteFileBytes(folders.RunLog(), "older line \r\n");
  EXPECT_EQ(WriteRunLog(L"next", 123), 1);
  std::string bytes = qxtest::ReadFileBytes(folders.RunLog());
  EXPECT_EQ(bytes.rfind("older line \r\n", 0), 0u);
  EXPECT_EQ(Lines(bytes).size(), 2u);
}

TEST(RunLog, LogDeletedOrRenamedAwayIsMadeAgainAtItsPath) {
  DataFolders folders;
  const std::filesystem::path away = folders.DataRoot() / "boxRun.old";
  struct Case {
    const char* name;
    // Lambdas without captures convert to this plain function pointer, so the log and the new
    // place come in as arguments.
    void (*takeAway)(const std::filesystem::path& log, const std::filesystem::path& away);
  };
  for (const Case& c : {
           Case{"deleted", [](const auto&log, const auto&) { std::filesystem::remove(log); }},
           Case{"renamed", [](const auto&log, const auto&to) { std::filesystem::rename(log, to); }},
           Case{"replaced",
                [](const auto&log, const auto&) {
                  std::filesystem::path fresh = log;
                  fresh += ".new";
                  qxtest::WriteFileBytes(fresh, "other \r\n");
                  // The rename puts another file in place in one step, so the path stays occupied
                  // but names a different file. A writer still holding the old file would lose its
                  // line there.
                  std::filesystem::rename(fresh, log);
                }},
       }) {
    // Clears what the previous round left; removing a path that doesn't exist is not an error.
    std::filesystem::remove(folders.RunLog());
    std::filesystem::remove(away);
    EXPECT_EQ(WriteRunLog(L"first", 1), 1) << c.name;
    c.takeAway(folders.RunLog(), away);
    EXPECT_EQ(WriteRunLog(L"second", 2), 1) << c.name;
    std::vector<std::string> lines = Lines(qxtest::ReadFileBytes(folders.RunLog()));
    ASSERT_FALSE(lines.empty()) << c.name;
    // Cutting at the dots drops the stamp. The last line must be the second message in all three
    // cases, even after the foreign line "other".
    EXPECT_EQ(lines.back().substr(lines.back().find("...")), "...second,2 ") << c.name;
    EXPECT_EQ(lines.front().find("first"), std::string::npos) << c.name;
    // A log renamed away keeps the line written before, and only that one.
    if (std::filesystem::exists(away)) {
      EXPECT_EQ(Lines(qxtest::ReadFileBytes(away)).size(), 1u) << c.name;
    }
  }
}

TEST(RunLog, NoDataFolderLosesTheLineAndReportsIt) {
  DataFolders folders;
  std::filesystem::remove_all(folders.DataRoot());
  // A result of 0 reports the lost line, and the next check shows that logging doesn't create the
  // data folder by itself.
  EXPECT_EQ(WriteRunLog(L"lost", 123), 0);
  EXPECT_FALSE(std::filesystem::exists(folders.DataRoot()));
}

TEST(RunLog, ALogWhoseDocumentsFolderWentAwayIsMadeAgainOnceTheDataFolderIs) {
  DataFolders folders;
  EXPECT_EQ(WriteRunLog(L"first", 1), 1);
  std::filesystem::remove_all(folders.Home().Documents());
  EXPECT_EQ(WriteRunLog(L"lost", 2), 0);
  // As every look-up of the data folder does, the line made the documents folder again.
  EXPECT_TRUE(std::filesystem::is_directory(folders.Home().Documents()));
  // The failed write brought back only the documents folder, so the data folder has to be made by
  // hand before logging works again.
  std::filesystem::create_directories(folders.DataRoot());
  EXPECT_EQ(WriteRunLog(L"again", 3), 1);
  std::vector<std::string> lines = Lines(qxtest::ReadFileBytes(folders.RunLog()));
  // The first line went with the deleted folder and the second was not kept for later, which
  // leaves one.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(lines[0].find("...")), "...again,3 ");
}

TEST(RunLog, LinesFromManyThreadsNeverInterleave) {
  DataFolders folders;
  constexpr int kThreads = 8;
  constexpr int kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        CString text;
        text.Format(L"线程%d 行%d", t, i);
        // The result is ignored here because a lost line shows up in the total of 8 * 200 = 1600
        // below.
        WriteRunLog(text, static_cast<UINT>(t));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<std::string> lines = Lines(qxtest::ReadFileBytes(folders.RunLog()));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // 线程 = CF DF B3 CC, 行 = D0 D0 in GBK.
  std::regex pattern(std::string("^") + kStamp + "\xCF\xDF\xB3\xCC(\\d+) \xD0\xD0(\\d+),(\\d+) $");
  std::map<int, int> nextLine;
  for (const std::string& line : lines) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, pattern)) << line;
    // The stamp pattern has five groups of its own, so the thread is group 6, the line number 7
    // and the logged number 8. Adding a group to kStamp would shift these.
    int thread = std::stoi(match[6]);
    EXPECT_EQ(std::stoi(match[8]), thread);
    // Threads may mix in the file, but each one's lines must count up from 0; a new map entry
    // starts at zero.
    EXPECT_EQ(std::stoi(match[7]), nextLine[thread]++) << "lines of one thread out of order";
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(nextLine[t], kLines);
}

}  // namespace
