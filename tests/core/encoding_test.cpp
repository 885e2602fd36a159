#include "core/encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <locale>
#include <memory>
#include <random>
#include <regex>

#include "tests/core/hex_bytes.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

namespace {

using qxtest::FromHex;

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Runs a command and returns what it wrote to standard output.
std::string RunCommand(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  for (std::size_t n; pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) out.append(buffer, n);
  return out;
}

std::string BufferText(const std::string& bytes) {
  char* out = nullptr;
  EXPECT_EQ(1, Base64EncodeToBuffer(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &out));
  std::string text(out);
  delete[] out;
  return text;
}

TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(encoded, Base64Encode(plain)) << plain;
    EXPECT_EQ(encoded, BufferText(plain)) << plain;
  }
}

TEST(Base64, BreaksLineAfterEvery76Characters) {
  std::string bytes = RandomBytes(58, 1);
  std::string line = Base64Encode(std::string_view(bytes).substr(0, 57));
  ASSERT_EQ(78u, line.size());
  EXPECT_EQ("\r\n", line.substr(76));

  std::string text = Base64Encode(bytes);
  ASSERT_EQ(76u + 2u + 4u, text.size());
  EXPECT_EQ(line, text.substr(0, 78));
  EXPECT_EQ("==", text.substr(80));

  // Two whole lines end with a break each; the remainder follows on a third line.
  std::string three = Base64Encode(RandomBytes(57 * 2 + 1, 2));
  EXPECT_EQ("\r\n", three.substr(76, 2));
  EXPECT_EQ("\r\n", three.substr(154, 2));
  EXPECT_EQ(156u + 4u, three.size());
}

TEST(Base64, MatchesCoreutilsWithoutBreaks) {
  qxtest::TempDir dir;
  std::string bytes = RandomBytes(1000, 3);
  qxtest::WriteFileBytes(dir.path() / "in.bin", bytes);
  std::string reference = RunCommand("base64 -w0 '" + (dir.path() / "in.bin").string() + "'");
  ASSERT_FALSE(reference.empty());

  EXPECT_EQ(reference, BufferText(bytes));  // one line, as the request body needs
  std::string broken = Base64Encode(bytes);
  broken.erase(std::remove(broken.begin(), broken.end(), '\r'), broken.end());
  broken.erase(std::remove(broken.begin(), broken.end(), '\n'), broken.end());
  EXPECT_EQ(reference, broken);
}

TEST(Md5Base64, Rfc1321Suite) {
  const std::pair<std::string, const char*> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890"
       "1234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [message, hex] : cases) {
    EXPECT_EQ(Base64Encode(FromHex(hex)), Md5Base64(message)) << message;
  }
  EXPECT_EQ("1B2M2Y8AsgTpgAmY7PhCfg==", Md5Base64(""));
}

TEST(HmacSha1Base64, Rfc2202Cases) {
  std::string key25;
  for (int i = 1; i <= 25; ++i) key25 += static_cast<char>(i);
  const struct {
    std::string key, data;
    const char* hex;
  } cases[] = {
      {std::string(20, '\x0b'), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"Jefe", "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {std::string(20, '\xaa'), std::string(50, '\xdd'), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {key25, std::string(50, '\xcd'), "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
      {std::string(20, '\x0c'), "Test With Truncation", "4c1a03424b55e07fe7f27be1d58bb9324a9a5a04"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
       "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(FromHex(c.hex)), HmacSha1Base64(c.key, c.data)) << c.data;
  }
}

// A numeric punctuation that would print 2026 as "2,026" if the date text followed the locale.
struct GroupingPunct : std::numpunct<char> {
  char do_thousands_sep() const override { return ','; }
  std::string do_grouping() const override { return "\3"; }
};

std::string CFormatUtc(std::time_t t) {
  std::tm tm{};
  gmtime_r(&t, &tm);
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

TEST(GetGmtDateText, ImfFixdateWhateverTheGlobalLocale) {
  std::locale saved = std::locale::global(std::locale(std::locale::classic(), new GroupingPunct));
  std::time_t before = std::time(nullptr);
  std::string text = GetGmtDateText();
  std::time_t after = std::time(nullptr);
  std::locale::global(saved);

  static const std::regex imf(
      R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} \d\d:\d\d:\d\d GMT)");
  EXPECT_TRUE(std::regex_match(text, imf)) << text;
  bool matchesClock = false;
  for (std::time_t t = before; t <= after; ++t) matchesClock |= text == CFormatUtc(t);
  EXPECT_TRUE(matchesClock) << text;
}

TEST(AnsiUtf8, AnsiAndUtf8RoundTrip) {
  const std::string gbk = "\xD6\xD0\xCE\xC4 ok";           // "中文 ok" in GBK
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 ok";  // the same in UTF-8
  EXPECT_EQ(utf8, AnsiToUtf8(gbk));
  EXPECT_EQ(gbk, Utf8ToAnsi(utf8));
  EXPECT_EQ("a?b", Utf8ToAnsi("a\xF0\x9F\x98\x80"
                              "b"));  // an emoji has no GBK form
  EXPECT_EQ("", AnsiToUtf8(""));
}

TEST(GetTextBetween, MarkersPresentOrMissing) {
  const struct {
    const char *text, *start, *end, *expected;
  } cases[] = {
      {"<a><UploadId>42</UploadId></a>", "<UploadId>", "</UploadId>", "42"},
      {"no markers here", "<x>", "</x>", "no markers here"},
      {"head<x>tail", "<x>", "</x>", "tail"},
      {"head</x>tail", "<x>", "</x>", "head"},
      {"http://bucket.host/path?q", "://", "/", "bucket.host"},
      {"</x>a<x>b</x>", "<x>", "</x>", "b"},  // the end marker is looked for after the start marker
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, GetTextBetween(c.text, c.start, c.end)) << c.text;
}

TEST(ReplaceAll, ScansOnAfterEachInsertion) {
  const struct {
    const char *text, *from, *to, *expected;
  } cases[] = {
      {"a\\b\\c", "\\", "/", "a/b/c"}, {"aaa", "a", "aa", "aaaaaa"},  // the new text holds the old one: no endless loop
      {"abc", "", "x", "abc"},         {"abab", "ab", "", ""},       {"xyz", "q", "r", "xyz"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, ReplaceAll(c.text, c.from, c.to)) << c.text;
}

TEST(NarrowFileHelpers, ExistenceAndLength) {
  qxtest::TempDir dir;
  std::string folder = dir.path().string();
  qxtest::WriteFileBytes(dir.path() / "\xE4\xB8\xAD.bin", "12345");  // "中.bin" on disk (UTF-8)
  std::string ansiPath = folder + "\\\xD6\xD0.bin";                  // the same path in GBK, backslashed

  EXPECT_TRUE(FileExists(ansiPath));
  EXPECT_EQ(5, GetFileLength(ansiPath));
  EXPECT_FALSE(FileExists(folder));  // a folder opens as a stream on Linux but is no file
  EXPECT_EQ(-1, GetFileLength(folder));
  EXPECT_FALSE(FileExists(folder + "/missing"));
  EXPECT_EQ(-1, GetFileLength(folder + "/missing"));
  EXPECT_EQ(5, GetFileLength(win32::AnsiToWide(ansiPath).c_str()));
}

TEST(NarrowFileHelpers, ReadFileBytesReturnsWhatWasRead) {
  qxtest::TempDir dir;
  std::string path = (dir.path() / "data.bin").string();
  qxtest::WriteFileBytes(path, "0123456789");
  const struct {
    std::int64_t offset, length, expectedCount;
    const char* expected;
  } cases[] = {
      {0, 0, 10, "0123456789"},  // length 0: the whole file
      {2, 3, 3, "234"},
      {8, 5, 2, "89"},  // the file ends early: the real count, the rest zero
      {20, 4, 0, ""},
  };
  for (const auto& c : cases) {
    char* out = nullptr;
    EXPECT_EQ(c.expectedCount, ReadFileBytes(path, c.offset, c.length, &out)) << c.offset;
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(std::string(c.expected), std::string(out, static_cast<std::size_t>(c.expectedCount)));
    std::size_t size = static_cast<std::size_t>(c.length ? c.length : 10);
    // The bytes the file did not fill and one terminator after the buffer's length are zero.
    EXPECT_TRUE(std::all_of(out + c.expectedCount, out + size + 1, [](char ch) { return ch == 0; }));
    delete[] out;
  }
  char* out = reinterpret_cast<char*>(1);
  EXPECT_EQ(-1, ReadFileBytes(path + ".missing", 0, 0, &out));
  EXPECT_EQ(nullptr, out);
}

TEST(ListFolderFiles, ListsFilesButNotFolders) {
  qxtest::TempDir dir;
  qxtest::WriteFileBytes(dir.path() / "a.txt", "a");
  qxtest::WriteFileBytes(dir.path() / "b.txt", "b");
  qxtest::WriteFileBytes(dir.path() / "sub" / "c.txt", "c");
  std::vector<std::string> files = ListFolderFiles(dir.path().string());
  std::sort(files.begin(), files.end());
  ASSERT_EQ(2u, files.size());
  EXPECT_EQ((dir.path() / "a.txt").string(), files[0]);
  EXPECT_EQ((dir.path() / "b.txt").string(), files[1]);
  EXPECT_TRUE(ListFolderFiles((dir.path() / "a.txt").string()).empty());
  EXPECT_TRUE(ListFolderFiles((dir.path() / "none").string()).empty());
}

TEST(CURLEncode, EncodesExactlyTheUnsafeBytes) {
  const std::pair<std::string, const char*> cases[] = {
      {"a b", "a%20b"},
      {"\n", "%0A"},
      {"\x05", "%05"},
      {"\xD6\xD0", "%D6%D0"},  // one Chinese character in GBK: two triplets
      {"~{|}\x7F", "%7E%7B%7C%7D%7F"},
      {"http://h.example/dir/'()*-._:x", "http://h.example/dir/'()*-._:x"},
      {"a?b=c&d+e", "a%3Fb%3Dc%26d%2Be"},
      {"\"<>%\\^[]`+$,@;!#?=&", "%22%3C%3E%25%5C%5E%5B%5D%60%2B%24%2C%40%3B%21%23%3F%3D%26"},
  };
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(encoded, CURLEncode::URLEncode(plain));

  // Every byte: kept exactly when it is a letter, a digit or one of "'()*-./:_".
  for (int b = 0; b < 256; ++b) {
    char c = static_cast<char>(b);
    bool safe = std::isalnum(b) || std::string_view("'()*-./:_").find(c) != std::string_view::npos;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", b);
    EXPECT_EQ(safe ? std::string(1, c) : std::string(hex), CURLEncode::URLEncode(std::string(1, c))) << b;
  }
}

}  // namespace
