#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/temp_home.h"
#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/mapped_file.h"

namespace {

// Files are read whole into the heap, into pages of their own from a megabyte, and mapped beyond
// the read limit; each way gives the file's bytes.
TEST(MappedFile, GivesTheFileWholeOnEitherSideOfEachLimit) {
  qxtest::TempDir dir;
  for (std::size_t size : {std::size_t{0}, std::size_t{5}, win32::MappedFile::kReadLimit / 16 - 1,
                           win32::MappedFile::kReadLimit / 16, win32::MappedFile::kReadLimit + 1}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + size);
    const auto path = dir.path() / ("f" + std::to_string(size));
    qxtest::WriteFileBytes(path, bytes);
    DWORD error = 1;
    auto file = win32::MappedFile::Open(win32::FromSystemPath(path.string()), &error);
    ASSERT_TRUE(file) << size;
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(file->bytes().size(), size);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reinterpret_cast<const char*>(file->bytes().data()))) << size;
  }
}

}  // namespace
