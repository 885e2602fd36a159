/*
 * Exercises CFile and CFileException on a log file in a temporary folder. Each test goes through
 * CFile with a Windows-style path, then reads the bytes back by the host path, so the result
 * doesn't depend on the class under test. Covered are appending, the truncation flags, positions
 * and resizing, and the cause reported when opening fails. A file must be closed, explicitly or by
 * leaving its scope, before its bytes are compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mfc/cfile.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"

namespace fs = std::filesystem;
using qxtest::ReadFileBytes;

namespace {

class CFileTest : public ::testing::Test {
 protected:
  // Returns the path with backslashes, so that opening it also tests the translation from Windows
  // paths to host paths.
  std::wstring Log() const {
    std::wstring w = win32::FromSystemPath((dir_.path() / "boxRun.log").string());
    for (auto& c : w)
      if (c == L'/') c = L'\\';
    return w;
  }
  std::string LogBytes() const { return ReadFileBytes(dir_.path() / "boxRun.log"); }
  qxtest::TempDir dir_;
};

// The run log's pattern: create when missing, then open for writing, seek to the end, append.
void AppendLine(const std::wstring& path, const std::string& line) {
  CFile file;
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    ASSERT_TRUE(file.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    file.Close();
  }
  ASSERT_TRUE(file.Open(path.c_str(), CFile::modeWrite | CFile::shareDenyNone | CFile::typeBinary));
  // Opening with modeWrite alone keeps the old content but doesn't move to its end; without this
  // seek the second line would overwrite the first.
  file.SeekToEnd();
  file.Write(line.data(), static_cast<UINT>(line.size()));
}  // the destructor closes

TEST_F(CFileTest, AppendsInCallOrder) {
  AppendLine(Log(), "2024.1.2 3:4:5...one,100 \r\n");
  AppendLine(Log(), "2024.1.2 3:4:6...two,123 \r\n");
  EXPECT_EQ(LogBytes(), "2024.1.2 3:4:5...one,100 \r\n2024.1.2 3:4:6...two,123 \r\n");
}

TEST_F(CFileTest, CreateTruncatesUnlessNoTruncate) {
  {
    // The inner scopes close each file through its destructor before the next step opens or reads
    // it.
    CFile file(Log().c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Write("abcdef", 6);
  }
  {
    CFile file;
    ASSERT_TRUE(file.Open(Log().c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(file.GetLength(), 6u);
  }
  EXPECT_EQ(LogBytes(), "abcdef");
  {
    CFile file;
    ASSERT_TRUE(file.Open(Log().c_str(), CFile::modeCreate | CFile::modeWrite));
  }
  EXPECT_EQ(LogBytes(), "");
}

TEST_F(CFileTest, SeeksReadsAndResizes) {
  CFile file;
  ASSERT_TRUE(file.Open(Log().c_str(), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
  EXPECT_TRUE(file.WriteChecked("0123456789", 10));
  EXPECT_EQ(file.GetPosition(), 10u);
  // Offsets from the end are negative: 10 - 4 = 6, which leaves "6789" to read. The request for 8
  // bytes therefore returns 4, and the next one returns 0 rather than an error.
  EXPECT_EQ(file.Seek(-4, CFile::end), 6u);
  char buffer[8] = {};
  EXPECT_EQ(file.Read(buffer, 8), 4u);
  EXPECT_EQ(std::string(buffer, 4), "6789");
  EXPECT_EQ(file.Read(buffer, 8), 0u);
  file.SeekToBegin();
  EXPECT_EQ(file.Seek(2, CFile::current), 2u);
  EXPECT_EQ(file.Read(buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "234");
  file.SetLength(4);
  EXPECT_EQ(file.GetLength(), 4u);
  // A target before the start of the file is refused, and the result is -1 converted to the
  // unsigned type.
  EXPECT_EQ(file.Seek(-1, CFile::begin), static_cast<ULONGLONG>(-1));
  file.Close();
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(LogBytes(), "0123");
}

TEST_F(CFileTest, FailuresCarryTheirCause) {
  CFile file;
  CFileException error;
  std::wstring missing = Log() + L".none";
  EXPECT_FALSE(file.Open(missing.c_str(), CFile::modeRead, &error));
  EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
  EXPECT_EQ(error.m_lOsError, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(error.m_strFileName, CString(missing.c_str()));
  EXPECT_FALSE(file.IsOpen());
  char byte = 0;
  EXPECT_EQ(file.Read(&byte, 1), 0u);  // a closed file reads nothing and does not crash

  // Here the folder is missing, not just the file, which must give a different cause from the one
  // above.
  EXPECT_FALSE(file.Open((win32::FromSystemPath(dir_.path().string()) + L"\\none\\x").c_str(),
                         CFile::modeCreate | CFile::modeWrite, &error));
  EXPECT_EQ(error.m_cause, CFileException::badPath);

  try {
    CFile thrown(missing.c_str(), CFile::modeRead);
    ADD_FAILURE() << "no exception";
  } catch (CFileException* e) {
    EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
    // MFC exceptions are thrown by pointer, and the catcher releases them with Delete.
    e->Delete();
  }
}

}  // namespace
