/*
 * Runs the Windows file calls on real files in a temporary folder and checks them from two sides:
 * the return value and GetLastError from the API, and the bytes, mode bits and names found on disk
 * through the standard library and stat. FilesTest gives every test a folder of its own, and
 * CreateFileTest adds a table of open modes to it. The error code has to be read right after the
 * call under test, before another call can change it. Failed writes, flushes and renames are
 * provoked with a fault hook, which a test clears with nullptr before it goes on to steps that
 * should succeed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"
#include "win32/sync.h"

namespace fs = std::filesystem;
using qxtest::ReadFileBytes;
using qxtest::WriteFileBytes;

namespace {

std::wstring Wide(const fs::path& p) { return win32::FromSystemPath(p.string()); }
// The path as the program spells it, with backslashes.
std::wstring Backslashed(const fs::path& p) {
  // Tests mix this spelling with that of Wide, so the calls are exercised with both kinds of
  // slash.
  std::wstring w = Wide(p);
  for (auto& c : w)
    if (c == L'/') c = L'\\';
  return w;
}
DWORD Err() { return GetLastError(); }
unsigned Mode(const fs::path& p) {
  struct stat st {};
  // The mask drops the file type and keeps the permission bits. A missing file gives 0, so a check
  // for a real mode fails on it too.
  return stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}
size_t OpenDescriptors() {
  // The listing holds the descriptor opened for the listing itself, so a count means something
  // only when compared with another one taken this way.
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class FilesTest : public ::testing::Test {
 protected:
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order; sorting lets the tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  qxtest::TempDir dir_;
};

TEST_F(FilesTest, AttributesTellFoldersFilesAndMissingPaths) {
  WriteFileBytes(Path("a.txt"), "x");
  fs::create_directory(Path("sub"));
  // A plain writable file reports the archive bit, not zero and not FILE_ATTRIBUTE_NORMAL.
  EXPECT_EQ(GetFileAttributesW(Backslashed(Path("a.txt")).c_str()), FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributesW(Backslashed(Path("sub")).c_str()), FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_EQ(GetFileAttributesW(Wide(Path("none")).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Here the folder is missing, not just the last name, and that has its own error code.
  EXPECT_EQ(GetFileAttributesW(Wide(Path("none/x")).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_TRUE(PathFileExistsW(Backslashed(Path("sub")).c_str()));
  EXPECT_FALSE(PathFileExistsW(Wide(Path("none")).c_str()));
}

TEST_F(FilesTest, ReadOnlyIsTheWriteBitsAndHoldsForEverybody) {
  fs::path f = Path("a.txt");
  WriteFileBytes(f, "keep");
  // A fixed start makes the result exact whatever the umask: 0644 without its write bits is 0444.
  ASSERT_EQ(chmod(f.c_str(), 0644), 0);
  std::wstring w = Backslashed(f);
  ASSERT_TRUE(SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Mode(f), 0444u);
  EXPECT_EQ(GetFileAttributesW(w.c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
  // Windows refuses these on a read-only file, whoever asks.
  EXPECT_FALSE(DeleteFileW(w.c_str()));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(CreateFileW(w.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // Only reading is asked for, but CREATE_ALWAYS would empty the file; the unchanged content below
  // shows that it was refused in time.
  EXPECT_EQ(CreateFileW(w.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadFileBytes(f), "keep");

  ASSERT_TRUE(SetFileAttributesW(w.c_str(), FILE_ATTRIBUTE_NORMAL));
  // Only the owner's write bit is required; the test leaves the bits for group and others open.
  EXPECT_EQ(Mode(f) & 0200, 0200u);
  EXPECT_TRUE(DeleteFileW(w.c_str()));
  EXPECT_FALSE(fs::exists(f));
}

TEST_F(FilesTest, FoldersAreCreatedAndRemoved) {
  std::wstring folder = Backslashed(Path("Tovrek Files"));
  EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_FALSE(CreateDirectoryW(folder.c_str(), nullptr));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_FALSE(CreateDirectoryW(Backslashed(Path("no/such")).c_str(), nullptr));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  // DeleteFileW does not remove folders, not even an empty one like this.
  EXPECT_FALSE(DeleteFileW(folder.c_str()));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  WriteFileBytes(Path("Tovrek Files/x"), "x");
  EXPECT_FALSE(RemoveDirectoryW(folder.c_str()));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_DIR_NOT_EMPTY));
  fs::remove(Path("Tovrek Files/x"));
  EXPECT_TRUE(RemoveDirectoryW(folder.c_str()));
  EXPECT_FALSE(fs::exists(Path("Tovrek Files")));
}

TEST_F(FilesTest, CopyThatMustNotOverwriteLeavesTheTargetAlone) {
  WriteFileBytes(Path("src.ico"), "new icon");
  WriteFileBytes(Path("dst.ico"), "user's icon");
  // TRUE means fail if the target exists.
  EXPECT_FALSE(CopyFileW(Backslashed(Path("src.ico")).c_str(), Backslashed(Path("dst.ico")).c_str(), TRUE));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_EXISTS));
  EXPECT_EQ(ReadFileBytes(Path("dst.ico")), "user's icon");

  // 0640 differs from the 0644 that a common umask of 022 gives, so an equal mode on the copy
  // shows that it came from the source.
  ASSERT_EQ(chmod(Path("src.ico").c_str(), 0640), 0);
  EXPECT_TRUE(CopyFileW(Backslashed(Path("src.ico")).c_str(), Backslashed(Path("fresh.ico")).c_str(), TRUE));
  EXPECT_EQ(ReadFileBytes(Path("fresh.ico")), "new icon");
  EXPECT_EQ(Mode(Path("fresh.ico")), 0640u);
  EXPECT_EQ(fs::last_write_time(Path("fresh.ico")), fs::last_write_time(Path("src.ico")));
  // The exact list also proves that no temporary file was left over.
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst.ico", "fresh.ico", "src.ico"}));
}

// The batch copy of seeding: like CopyFileW(..., TRUE) for each file, flushed together.
TEST_F(FilesTest, CopiesFlushedTogetherNeverReplaceAndAppearOnlyWhole) {
  WriteFileBytes(Path("a.ini"), "seed a");
  WriteFileBytes(Path("b.xml"), std::string(100000, 'b'));
  WriteFileBytes(Path("user.ini"), "user's");
  ASSERT_EQ(chmod(Path("a.ini").c_str(), 0640), 0);
  ASSERT_EQ(mkdir(Path("to").c_str(), 0755), 0);
  // The rows are two good copies, a missing source and a target that already exists. The result
  // counts files actually made, so it is 2, and the last two rows do not spoil the first two.
  const std::vector<win32::FileCopy> copies = {{Backslashed(Path("a.ini")), Backslashed(Path("to/a.ini"))},
                                               {Wide(Path("b.xml")), Wide(Path("to/b.xml"))},
                                               {Wide(Path("missing")), Wide(Path("to/missing"))},
                                               {Wide(Path("a.ini")), Wide(Path("user.ini"))}};
  EXPECT_EQ(win32::CopyNewFiles(copies), 2u);
  EXPECT_EQ(ReadFileBytes(Path("to/a.ini")), "seed a");
  EXPECT_EQ(Mode(Path("to/a.ini")), 0640u);
  EXPECT_EQ(ReadFileBytes(Path("to/b.xml")), std::string(100000, 'b'));
  EXPECT_EQ(ReadFileBytes(Path("user.ini")), "user's");

  // A failed flush or rename leaves no name and no temporary file behind.
  for (const char* failing : {"sync", "rename"}) {
    // Being static, the text can be read by the hook without a capture. The initialiser would run
    // just once, so the value is assigned anew in each round.
    static std::string failStep;
    failStep = failing;
    // The hook is asked with the name of a step: an errno makes that step fail, 0 lets it go
    // ahead.
    win32::SetFileFaultHook([](const char* step) { return failStep == step ? EIO : 0; });
    EXPECT_EQ(win32::CopyNewFiles({{Wide(Path("a.ini")), Wide(Path("to/c.ini"))}}), 0u) << failing;
    win32::SetFileFaultHook(nullptr);
    EXPECT_FALSE(fs::exists(Path("to/c.ini"))) << failing;
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Path("to"))) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // After both failed rounds the folder still holds just the two files of the first batch.
  EXPECT_EQ(names, (std::vector<std::string>{"a.ini", "b.xml"}));
}

TEST_F(FilesTest, CopyThatOverwritesReplacesWholeOrNotAtAll) {
  const std::string big(200000, 'n');
  WriteFileBytes(Path("src"), big);
  WriteFileBytes(Path("dst"), "old");
  // Static for the hook's sake again, which lets the error be chosen after the hook is set.
  static int failErrno = 0;
  win32::SetFileFaultHook([](const char* step) { return std::string(step) == "write" ? failErrno : 0; });
  failErrno = ENOSPC;
  EXPECT_FALSE(CopyFileW(Wide(Path("src")).c_str(), Wide(Path("dst")).c_str(), FALSE));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_DISK_FULL));
  // The write failed, yet the old bytes are complete, so new content must not be written straight
  // into the target.
  EXPECT_EQ(ReadFileBytes(Path("dst")), "old");
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst", "src"}));
  win32::SetFileFaultHook(nullptr);

  EXPECT_TRUE(CopyFileW(Wide(Path("src")).c_str(), Wide(Path("dst")).c_str(), FALSE));
  EXPECT_EQ(ReadFileBytes(Path("dst")), big);
  EXPECT_EQ(Names(), (std::vector<std::string>{"dst", "src"}));

  EXPECT_FALSE(CopyFileW(Wide(Path("missing")).c_str(), Wide(Path("dst")).c_str(), FALSE));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  ASSERT_TRUE(SetFileAttributesW(Wide(Path("dst")).c_str(), FILE_ATTRIBUTE_READONLY));
  // Permission to overwrite does not reach a read-only target.
  EXPECT_FALSE(CopyFileW(Wide(Path("src")).c_str(), Wide(Path("dst")).c_str(), FALSE));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FilesTest, MoveReplacesOnlyWhenAsked) {
  WriteFileBytes(Path("a"), "a");
  WriteFileBytes(Path("b"), "b");
  EXPECT_FALSE(MoveFileW(Backslashed(Path("a")).c_str(), Backslashed(Path("b")).c_str()));
  // Moving onto a taken name reports ERROR_ALREADY_EXISTS, where copying reports
  // ERROR_FILE_EXISTS.
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadFileBytes(Path("b")), "b");
  EXPECT_TRUE(MoveFileExW(Wide(Path("a")).c_str(), Wide(Path("b")).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadFileBytes(Path("b")), "a");
  EXPECT_TRUE(MoveFileW(Wide(Path("b")).c_str(), Wide(Path("c")).c_str()));
  EXPECT_EQ(Names(), std::vector<std::string>{"c"});
  // b became c two lines earlier, so the source is what is missing here.
  EXPECT_FALSE(MoveFileW(Wide(Path("b")).c_str(), Wide(Path("d")).c_str()));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// One row of the open table: whether the file is there beforehand, how it is opened, and what must
// come of it.
struct OpenCase {
  const char* what;
  bool exists;
  DWORD creation;
  bool opens;
  // Checked after a successful open too: CREATE_ALWAYS and OPEN_ALWAYS succeed with
  // ERROR_ALREADY_EXISTS when the file was there, which is how a caller learns it was not new.
  DWORD lastError;
  std::string contentAfter;  // of the file after opening (and closing) it
};

class CreateFileTest : public FilesTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(CreateFileTest, DispositionsBehaveLikeWindows) {
  const OpenCase& c = GetParam();
  fs::path f = Path("f.bin");
  if (c.exists) WriteFileBytes(f, "old");
  HANDLE h = CreateFileW(Backslashed(f).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.creation,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  // Saved at once, because the checks and CloseHandle that follow may change the last error.
  DWORD error = Err();
  EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.opens) << c.what;
  EXPECT_EQ(error, c.lastError) << c.what;
  if (h != INVALID_HANDLE_VALUE) {
    EXPECT_TRUE(CloseHandle(h));
  }
  // If the open failed and there was no file before, the attempt must not have created one.
  if (c.opens || c.exists) EXPECT_EQ(ReadFileBytes(f), c.contentAfter) << c.what;
  else EXPECT_FALSE(fs::exists(f)) << c.what;
}

// Five ways of opening, each with the file absent and present, give ten rows.
INSTANTIATE_TEST_SUITE_P(
    Table, CreateFileTest,
    ::testing::Values(OpenCase{"new, absent", false, CREATE_NEW, true, ERROR_SUCCESS, ""},
                      OpenCase{"new, present", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
                      OpenCase{"always, absent", false, CREATE_ALWAYS, true, ERROR_SUCCESS, ""},
                      OpenCase{"always, present truncates", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
                      OpenCase{"existing, absent", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, ""},
                      OpenCase{"existing, present", true, OPEN_EXISTING, true, ERROR_SUCCESS, "old"},
                      OpenCase{"open always, absent", false, OPEN_ALWAYS, true, ERROR_SUCCESS, ""},
                      OpenCase{"open always, present keeps", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
                      OpenCase{"truncate, present", true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, ""},
                      OpenCase{"truncate, absent", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, ""}));

TEST_F(FilesTest, HandlesReadWriteSeekAndTruncate) {
  HANDLE h = CreateFileW(Wide(Path("f")).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(h, "hello world", 11, &n, nullptr));
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(GetFileSize(h, nullptr), 11u);
  // Five back from the end of 11 bytes is position 6, where "world" begins.
  EXPECT_EQ(SetFilePointer(h, -5, nullptr, FILE_END), 6u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));
  EXPECT_EQ(std::string(buffer, n), "world");
  ASSERT_TRUE(ReadFile(h, buffer, sizeof buffer, &n, nullptr));  // the end: success with nothing
  EXPECT_EQ(n, 0u);
  // A position before the start is refused with its own error.
  EXPECT_EQ(SetFilePointer(h, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(h, 5, nullptr, FILE_BEGIN), 5u);
  // The file is cut at the current pointer, which leaves "hello".
  ASSERT_TRUE(SetEndOfFile(h));
  EXPECT_TRUE(FlushFileBuffers(h));

  // Positions and sizes beyond 4 GiB (a sparse file).
  LARGE_INTEGER far, pos;
  // The low half is 3 and the high half 5; being different, they would betray halves that were
  // swapped or lost.
  far.QuadPart = (5LL << 32) + 3;
  ASSERT_TRUE(SetFilePointerEx(h, far, &pos, FILE_BEGIN));
  EXPECT_EQ(pos.QuadPart, far.QuadPart);
  ASSERT_TRUE(SetEndOfFile(h));
  LARGE_INTEGER size;
  ASSERT_TRUE(GetFileSizeEx(h, &size));
  EXPECT_EQ(size.QuadPart, far.QuadPart);
  DWORD high = 0;
  EXPECT_EQ(GetFileSize(h, &high), 3u);
  EXPECT_EQ(high, 5u);
  LONG highDistance = 0;
  // Moving by 0 from the current position only asks where the pointer is; the high half comes back
  // through highDistance.
  EXPECT_EQ(SetFilePointer(h, 0, &highDistance, FILE_CURRENT), 3u);
  EXPECT_EQ(highDistance, 5);
  ASSERT_TRUE(CloseHandle(h));
  // Shrinking first matters, since the file now claims a little over 20 GiB and the next line
  // reads it whole. It also shows that the first five bytes survived.
  fs::resize_file(Path("f"), 5);
  EXPECT_EQ(ReadFileBytes(Path("f")), "hello");
}

TEST_F(FilesTest, HandleInformationTellsWhetherAPathStillNamesTheOpenFile) {
  WriteFileBytes(Path("log"), "abc");
  HANDLE file = CreateFileW(Wide(Path("log")).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  BY_HANDLE_FILE_INFORMATION opened, atPath;
  // This describes the file behind the handle, whatever its name becomes later.
  ASSERT_TRUE(GetFileInformationByHandle(file, &opened));
  EXPECT_EQ(opened.nFileSizeLow, 3u);
  EXPECT_EQ(opened.nNumberOfLinks, 1u);
  EXPECT_EQ(opened.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(win32::GetFileInformationByPath(Backslashed(Path("log")), atPath));
  EXPECT_TRUE(win32::IsSameFile(opened, atPath));

  // Renamed away and replaced by another file: the path names a different file.
  fs::rename(Path("log"), Path("log.1"));
  WriteFileBytes(Path("log"), "new");
  ASSERT_TRUE(win32::GetFileInformationByPath(Wide(Path("log")), atPath));
  // opened still describes the first file, now called log.1, while the path leads to the new one.
  EXPECT_FALSE(win32::IsSameFile(opened, atPath));

  // Deleted while open: no links are left, and the path names nothing.
  fs::remove(Path("log.1"));
  // Asked again because opened is a snapshot and still holds the old link count of 1.
  ASSERT_TRUE(GetFileInformationByHandle(file, &opened));
  EXPECT_EQ(opened.nNumberOfLinks, 0u);
  fs::remove(Path("log"));
  EXPECT_FALSE(win32::GetFileInformationByPath(Wide(Path("log")), atPath));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  CloseHandle(file);

  EXPECT_FALSE(GetFileInformationByHandle(INVALID_HANDLE_VALUE, &opened));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FilesTest, AppendOnlyHandlesWriteAtTheEndWhateverThePointer) {
  WriteFileBytes(Path("log"), "a");
  // FILE_APPEND_DATA without general write access is what makes this handle append.
  HANDLE file = CreateFileW(Wide(Path("log")).c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  HANDLE other = CreateFileW(Wide(Path("log")).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(file, "b", 1, &n, nullptr));
  // The end is at 2: the "a" from before and the "b" just written through the first handle.
  ASSERT_EQ(SetFilePointer(other, 0, nullptr, FILE_END), 2u);
  ASSERT_TRUE(WriteFile(other, "c", 1, &n, nullptr));  // another writer extends the file
  // Moving the pointer succeeds, but the next write ignores it and puts "d" behind "c" at offset
  // 3.
  ASSERT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
  ASSERT_TRUE(WriteFile(file, "d", 1, &n, nullptr));
  EXPECT_EQ(ReadFileBytes(Path("log")), "abcd");
  // Write access keeps writing at the pointer.
  ASSERT_EQ(SetFilePointer(other, 0, nullptr, FILE_BEGIN), 0u);
  ASSERT_TRUE(WriteFile(other, "A", 1, &n, nullptr));
  EXPECT_EQ(ReadFileBytes(Path("log")), "Abcd");
  CloseHandle(other);
  CloseHandle(file);
}

TEST_F(FilesTest, WrongHandlesAreRefused) {
  // Starts at 7 so that the 0 checked below must have been set by the failing call.
  DWORD n = 7;
  char c;
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &c, 1, &n, nullptr));
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(n, 0u);
  // A valid handle of another kind must be refused just like an invalid one.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_FALSE(WriteFile(event, "x", 1, &n, nullptr));  // not a file
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  CloseHandle(event);
}

TEST_F(FilesTest, ClosingAHandleClosesTheFile) {
  // Fifty rounds follow, so a descriptor left open by CloseHandle would show up as a higher count
  // at the end.
  const size_t before = OpenDescriptors();
  for (int i = 0; i < 50; ++i) {
    HANDLE h = CreateFileW(Wide(Path("f")).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);  // a file handle is signalled
    ASSERT_TRUE(CloseHandle(h));
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(FilesTest, FoldersCannotBeOpenedAsFiles) {
  fs::create_directory(Path("sub"));
  // A folder is refused as access denied, even for reading, and not reported as missing.
  EXPECT_EQ(CreateFileW(Wide(Path("sub")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // CREATE_ALWAYS creates the file but not the folders on the way to it.
  EXPECT_EQ(CreateFileW(Wide(Path("none/f")).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(Err(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

}  // namespace
