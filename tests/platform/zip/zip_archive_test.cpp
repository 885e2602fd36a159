/*
 * Checks how zipkit splits and decodes entry names, and what it writes to disk when it extracts.
 * Ordinary archives are packed by the zip command, while rawzip builds in memory the ones whose
 * names, flags or attributes have to be chosen exactly. The extraction tests open an archive,
 * unpack it into a temporary folder and, in most cases, compare the whole resulting tree, so a
 * stray or half-written file is noticed as well as a wrong status. Several tests open one
 * ZipArchive repeatedly and rely on each Open replacing the state of the one before.
 */
#include "zip/zip_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/support/raw_zip.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

namespace fs = std::filesystem;
using zipkit::ZipArchive;
using zipkit::ZipErrc;

namespace {

// Every path below `root`, relative, folders with a trailing "/".
std::set<std::string> Tree(const fs::path& root) {
  std::set<std::string> paths;
  // The iterator does not descend into linked folders by default, so the walk stays below `root`.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).string();
    // is_directory() follows links, so the second test is needed to list a link to a folder as a
    // plain name without the slash.
    paths.insert(it->is_directory() && !it->is_symlink() ? rel + "/" : rel);
  }
  return paths;
}

std::wstring W(const fs::path& p) { return win32::FromSystemPath(p.string()); }

// Extracts every entry; returns the status of the first failure (or Ok).
zipkit::ZipStatus ExtractAll(ZipArchive& zip, const fs::path& folder) {
  for (int i = 0; i < zip.GetCount(); ++i) {
    // A status converts to true on success. Entries after the first failure are not tried.
    if (zipkit::ZipStatus s = zip.ExtractEntry(i, W(folder)); !s) return s;
  }
  return {};
}

// Both slashes separate pieces, while empty and "." pieces are dropped. A piece that is exactly
// ".." is refused even where the path would stay inside, as in "a/..", but dots within a name are
// fine, as in "a..b". Rooted names, drive letters and control characters are refused, and so is a
// name like "./" that leaves no piece.
TEST(SplitEntryPath, SafeAndUnsafeNames) {
  const struct {
    const wchar_t* name;
    bool safe;
    std::vector<std::wstring> pieces;
    bool isDirectory;
  } cases[] = {
      {L"a/b/c.txt", true, {L"a", L"b", L"c.txt"}, false},
      {L"a\\b\\c.txt", true, {L"a", L"b", L"c.txt"}, false},
      {L"dir/", true, {L"dir"}, true},
      {L"./a//b", true, {L"a", L"b"}, false},
      {L"a..b/..c", true, {L"a..b", L"..c"}, false},
      {L"中文/文件.txt", true, {L"中文", L"文件.txt"}, false},
      {L"../evil", false, {}, false},
      {L"a/../../evil", false, {}, false},
      {L"a/..", false, {}, false},
      {L"..\\evil", false, {}, false},
      {L"a\\..\\..\\evil", false, {}, false},
      {L"/etc/evil", false, {}, false},
      {L"\\evil", false, {}, false},
      {L"\\\\server\\share\\evil", false, {}, false},
      {L"C:\\evil", false, {}, false},
      {L"c:evil", false, {}, false},
      {L"a\x01"
       L"b",
       false,
       {},
       false},
      {L"a\nb", false, {}, false},
      {L"", false, {}, false},
      {L"./", false, {}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::wstring> pieces;
    bool isDirectory = false;
    EXPECT_EQ(c.safe, zipkit::SplitEntryPath(c.name, pieces, isDirectory)) << win32::WideToUtf8(c.name);
    // The outputs are compared only for accepted names, so the pieces and folder flags in the
    // refused rows set no expectation.
    if (c.safe) {
      EXPECT_EQ(c.pieces, pieces) << win32::WideToUtf8(c.name);
      EXPECT_EQ(c.isDirectory, isDirectory) << win32::WideToUtf8(c.name);
    }
  }
}

TEST(ZipArchive, ExtractsInfoZipArchiveWithPaths) {
  qxtest::TempDir dir;
  fs::path src = dir.path() / "src";
  qxtest::WriteFileBytes(src / "a" / "b" / "deep.txt", "deep");
  qxtest::WriteFileBytes(src / "\xE4\xB8\xAD\xE6\x96\x87.txt", "chinese");  // 中文.txt
  qxtest::WriteFileBytes(src / "top.bin", std::string(200000, 'z'));        // deflated
  fs::create_directories(src / "empty");
  // Changing into the folder first makes the stored names relative to it. Packing "." recursively
  // also stores folder entries, which is how "empty" can come back.
  ASSERT_TRUE(rawzip::Run("cd '" + src.string() + "' && zip -q -r ../t.zip ."));

  ZipArchive zip;
  ASSERT_TRUE(zip.Open(W(dir.path() / "t.zip")));
  fs::path out = dir.path() / "out";
  ASSERT_TRUE(ExtractAll(zip, out));
  EXPECT_EQ(Tree(src), Tree(out));
  EXPECT_EQ("deep", qxtest::ReadFileBytes(out / "a" / "b" / "deep.txt"));
  EXPECT_EQ("chinese", qxtest::ReadFileBytes(out / "\xE4\xB8\xAD\xE6\x96\x87.txt"));
  EXPECT_EQ(std::string(200000, 'z'), qxtest::ReadFileBytes(out / "top.bin"));
}

// The same name is stored three ways: as GBK without a flag, as UTF-8 with the flag, and as
// unflagged UTF-8 in an entry marked as made on Unix. All three must decode alike.
TEST(ZipArchive, DecodesNamesByFlagAndOrigin) {
  const std::string gbk = "\xD6\xD0\xCE\xC4.txt";           // 中文.txt in GBK
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87.txt";  // the same in UTF-8
  rawzip::Entry windowsGbk = rawzip::File("w/" + gbk, "1");
  rawzip::Entry flaggedUtf8 = rawzip::File("f/" + utf8, "2");
  // Bit 11 of the general flags declares the name to be UTF-8.
  flaggedUtf8.flags = 0x0800;
  rawzip::Entry unixUtf8 = rawzip::File("u/" + utf8, "3");
  unixUtf8.madeBy = 3;
  // For an entry made on Unix (host 3), the upper 16 bits hold the file mode, here a regular file
  // with permissions 644.
  unixUtf8.attributes = 0100644u << 16;

  ZipArchive zip;
  ASSERT_TRUE(zip.OpenFromMemory(rawzip::Make({windowsGbk, flaggedUtf8, unixUtf8})));
  const wchar_t* expected[] = {L"w/中文.txt", L"f/中文.txt", L"u/中文.txt"};
  for (int i = 0; i < 3; ++i) {
    zipkit::ZipEntryInfo info;
    ASSERT_TRUE(zip.GetEntryInfo(i, info));
    EXPECT_EQ(expected[i], info.name) << i;
  }
  qxtest::TempDir dir;
  ASSERT_TRUE(ExtractAll(zip, dir.path()));
  // The name on disk is UTF-8 even though the archive stored it as GBK.
  EXPECT_EQ("1", qxtest::ReadFileBytes(dir.path() / "w" / utf8));

  // A name that is not valid GBK falls back to UTF-8, then to CP437.
  EXPECT_EQ(L"é", zipkit::DecodeEntryName("\xC3\xA9", false, false, "\xE2\x94\x9C\xC2\xAE"));
  // FF FF is valid in neither GBK nor UTF-8, so the result is the last argument, the CP437 reading
  // that the caller supplies already converted to UTF-8.
  EXPECT_EQ(L"\u251C\u00AE", zipkit::DecodeEntryName("\xFF\xFF", false, true, "\xE2\x94\x9C\xC2\xAE"));
}

TEST(ZipArchive, RefusesHostileEntriesAndWritesNothingOutside) {
  const std::vector<rawzip::Entry> hostile = {
      rawzip::File("../escaped.txt", "x"),
      rawzip::File("sub/../../escaped.txt", "x"),
      rawzip::File("..\\escaped.txt", "x"),
      rawzip::File("sub\\..\\..\\escaped.txt", "x"),
      rawzip::File("/tmp/escaped.txt", "x"),
      rawzip::File("C:\\escaped.txt", "x"),
      rawzip::File("a\x01"
                   "b",
                   "x"),
      rawzip::UnixLink("link", "/etc"),
  };
  for (const rawzip::Entry& entry : hostile) {
    qxtest::TempDir dir;
    // The target sits two levels down so that a name climbing one level would land inside the
    // temporary folder, where the tree comparison sees it.
    fs::path target = dir.path() / "one" / "two";
    fs::create_directories(target);
    ZipArchive zip;
    // Opening must succeed: a hostile name is refused when its entry is extracted, not when the
    // archive is read.
    ASSERT_TRUE(zip.OpenFromMemory(rawzip::Make({entry})));
    zipkit::ZipStatus status = zip.ExtractEntry(0, W(target));
    EXPECT_FALSE(status) << entry.name;
    EXPECT_TRUE(status.code == ZipErrc::UnsafeName || status.code == ZipErrc::Link) << status.message;
    // Only the folders made above may remain, so a refused "sub/../.." name must not leave even
    // "sub" behind.
    EXPECT_EQ((std::set<std::string>{"one/", "one/two/"}), Tree(dir.path())) << entry.name;
  }
}

TEST(ZipArchive, RefusesInfoZipSymlinkAndNeverFollowsALinkInTheFolder) {
  qxtest::TempDir dir;
  fs::path src = dir.path() / "src";
  fs::create_directories(src);
  fs::create_symlink("/etc/passwd", src / "passwd");
  // With -y the link itself is stored instead of the file it points to.
  ASSERT_TRUE(rawzip::Run("cd '" + src.string() + "' && zip -q -y ../link.zip passwd"));
  ZipArchive zip;
  ASSERT_TRUE(zip.Open(W(dir.path() / "link.zip")));
  EXPECT_EQ(ZipErrc::Link, zip.ExtractEntry(0, W(dir.path() / "out")).code);
  // symlink_status looks at the link itself, so a link left behind would be found whether or not
  // its target exists.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "out" / "passwd")));

  // A link already in the folder is not followed when a path goes through it.
  fs::path outside = dir.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(dir.path() / "out");
  fs::create_directory_symlink(outside, dir.path() / "out" / "sub");
  // The first entry would pass through the link and the second would replace it; both must fail
  // and leave the link's target empty.
  ASSERT_TRUE(zip.OpenFromMemory(rawzip::Make({rawzip::File("sub/x.txt", "x"), rawzip::File("sub", "y")})));
  EXPECT_EQ(ZipErrc::WriteFailed, zip.ExtractEntry(0, W(dir.path() / "out")).code);
  EXPECT_EQ(ZipErrc::WriteFailed, zip.ExtractEntry(1, W(dir.path() / "out")).code);  // a file over the link
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST(ZipArchive, DamagedAndTruncatedArchives) {
  qxtest::TempDir dir;
  fs::path src = dir.path() / "src";
  qxtest::WriteFileBytes(src / "1.txt", "first entry");
  qxtest::WriteFileBytes(src / "2.txt", "second entry");
  qxtest::WriteFileBytes(src / "3.txt", "third entry, soon damaged");
  // -0 stores the files uncompressed, so the text can be found in the archive and altered in
  // place.
  ASSERT_TRUE(rawzip::Run("cd '" + src.string() + "' && zip -q -0 ../d.zip 1.txt 2.txt 3.txt"));
  std::string bytes = qxtest::ReadFileBytes(dir.path() / "d.zip");
  std::size_t at = bytes.find("soon damaged");
  ASSERT_NE(std::string::npos, at);
  // Flips the case of one letter, 's' (0x73) to 'S' (0x53). Sizes and structure stay right, and
  // only the checksum of the third entry no longer matches.
  bytes[at] ^= 0x20;
  qxtest::WriteFileBytes(dir.path() / "damaged.zip", bytes);
  ASSERT_FALSE(rawzip::Run("unzip -tqq '" + (dir.path() / "damaged.zip").string() + "' >/dev/null 2>&1"));

  ZipArchive zip;
  ASSERT_TRUE(zip.Open(W(dir.path() / "damaged.zip")));
  fs::path out = dir.path() / "out";
  // Damage to one entry must not stop the intact ones from being extracted.
  EXPECT_TRUE(zip.ExtractEntry(0, W(out)));
  EXPECT_TRUE(zip.ExtractEntry(1, W(out)));
  EXPECT_EQ(ZipErrc::Damaged, zip.ExtractEntry(2, W(out)).code);
  EXPECT_EQ((std::set<std::string>{"1.txt", "2.txt"}), Tree(out));  // no half-written third file

  std::string whole = qxtest::ReadFileBytes(dir.path() / "d.zip");
  // Losing even the last byte breaks the end record, which the format keeps at the end of the
  // file. The other cuts leave half the archive, ten bytes and an empty file.
  for (std::size_t cut : {whole.size() - 1, whole.size() / 2, std::size_t{10}, std::size_t{0}}) {
    qxtest::WriteFileBytes(dir.path() / "cut.zip", whole.substr(0, cut));
    EXPECT_EQ(ZipErrc::OpenFailed, zip.Open(W(dir.path() / "cut.zip")).code) << cut;
  }
  EXPECT_EQ(ZipErrc::OpenFailed, zip.Open(W(dir.path() / "missing.zip")).code);
  EXPECT_EQ(ZipErrc::OpenFailed, zip.Open(W(dir.path())).code);
  // A failed Open leaves nothing open: the entries of damaged.zip, read successfully earlier, are
  // gone.
  EXPECT_EQ(0, zip.GetCount());
  EXPECT_EQ(ZipErrc::NotOpen, zip.ExtractEntry(0, W(out)).code);
}

TEST(ZipArchive, LimitsBoundWhatAnArchiveUnpacksTo) {
  qxtest::TempDir dir;
  fs::path src = dir.path() / "src";
  qxtest::WriteFileBytes(src / "zeros.bin", std::string(1 << 20, '\0'));  // deflates to about 1 KB
  qxtest::WriteFileBytes(src / "small.txt", "ok");
  ASSERT_TRUE(rawzip::Run("cd '" + src.string() + "' && zip -q -9 ../bomb.zip small.txt zeros.bin"));

  ZipArchive zip;
  // The first limit is the number of entries, the second the unpacked size in bytes. The 2 bytes
  // of small.txt fit into 1000, the 1,048,576 of zeros.bin do not.
  zip.SetLimits({100, 1000});
  ASSERT_TRUE(zip.Open(W(dir.path() / "bomb.zip")));
  fs::path out = dir.path() / "out";
  EXPECT_TRUE(zip.ExtractEntry(0, W(out)));
  EXPECT_EQ(ZipErrc::TooLarge, zip.ExtractEntry(1, W(out)).code);
  EXPECT_EQ((std::set<std::string>{"small.txt"}), Tree(out));

  // The size limit is now far out of reach, so the refusal can come only from the entry count,
  // which is checked on opening.
  zip.SetLimits({1, 1u << 30});
  EXPECT_EQ(ZipErrc::TooLarge, zip.Open(W(dir.path() / "bomb.zip")).code);  // two entries, one allowed
}

}  // namespace
