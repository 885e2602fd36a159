// The page's texts and rules that take no window: times, sizes, caption names, download names and
// the share link's encoding.
#include <gtest/gtest.h>

#include <string>

#include "tests/userfiles/cloud_fixture.h"
#include "userfiles/cloud_download_thread.h"
#include "userfiles/download_container_dlg.h"
#include "userfiles/oss_time.h"
#include "userfiles/share_dlg.h"
#include "userfiles/user_file_tab_page.h"
#include "userfiles/user_file_thread.h"
#include "win32/codepage.h"

using userfilestest::U;
using userfilestest::W;

TEST(OssTime, ListedUtcTimesBecomeTheUsersZoneEightHoursEast) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"2014-05-08T06:20:15.000Z", "2014-05-08 14:20:15"},
      {"2014-12-31T20:00:00.000Z", "2015-01-01 04:00:00"},  // over the year's end
      {"2016-02-28T20:00:00.000Z", "2016-02-29 04:00:00"},  // into a leap day
      {"2015-02-28T20:00:00.000Z", "2015-03-01 04:00:00"},  // no leap day
      {"2014-05-08T06:20:15Z", "2014-05-08 14:20:15"},      // no fraction
      {"2014-05-08T06:20", "2014-05-08 14:20:00"},
      {"2014-05-08", "2014-05-08 08:00:00"},
      {"garbage", "Invalid DateTime"},
      {"2014-13-08T06:20:15.000Z", "Invalid DateTime"},
      {"2015-02-29T06:20:15.000Z", "Invalid DateTime"},
      {"2014-05-08T24:00:00.000Z", "Invalid DateTime"},
      {"", "Invalid DateTime"},
  };
  for (const auto& c : cases) EXPECT_EQ(U(ConvertOssTime(W(c.in))), c.out) << c.in;
}

TEST(SizeTexts, QuotaBarFileInfoAndServerMegabytes) {
  const struct {
    double mb;
    const char* text;
  } sizes[] = {{0, "0"},      {0.0005, "1K"}, {0.5, "512.0K"},     {1, "1.0M"},
               {1.5, "1.5M"}, {2048, "2.0G"}, {1023.99, "1024.0M"}};
  for (const auto& s : sizes) EXPECT_EQ(U(FormatFileSize(s.mb)), s.text) << s.mb;

  const struct {
    int64_t bytes;
    double mb;
  } server[] = {{0, 1.0 / 1024},    {500, 1.0 / 1024},  {1023, 1.0 / 1024},
                {1024, 1.0 / 1024}, {3 * 1048576, 3.0}, {1048576 + 524288, 1.5}};
  for (const auto& s : server) EXPECT_DOUBLE_EQ(SizeInServerMegabytes(s.bytes), s.mb) << s.bytes;
}

TEST(DownloadCaption, LongNamesAreCutByTheirGbkBytesAtACharacterBoundary) {
  // GBK lengths: ASCII 1 byte, each Chinese character 2 bytes (iconv -t GBK | wc -c agrees).
  const struct {
    const char* name;
    const char* shown;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},       // 24 bytes: whole
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrst..."},  // 30 bytes
      {"中文中文中文中文中文中文", "中文中文中文中文中文中文"},       // 24 bytes: whole
      {"a中文中文中文中文中文中文", "a中文中文中文中文中..."},        // 25 bytes: 19 + "..."
      {"中文中文中文中文中文中文中", "中文中文中文中文中文..."},      // 26 bytes: 20 + "..."
  };
  for (const auto& c : cases) {
    EXPECT_EQ(U(CaptionName(W(c.name))), c.shown) << c.name;
    EXPECT_LE(win32::WideToAnsi(CaptionName(W(c.name)).GetString()).size(), 24u);
  }
}

TEST(DownloadNames, ListedNamesStayOneFileInsideTheFolder) {
  const struct {
    const char* listed;
    const char* saved;
  } cases[] = {{"report.pdf", "report.pdf"},
               {"../../etc/passwd", ".._.._etc_passwd"},
               {"..", "_"},
               {".", "_"},
               {"", "_"},
               {"a\\b:c", "a_b_c"},
               {"line\r\nbreak", "line__break"},
               {"中文 名#%?.txt", "中文 名#%_.txt"}};
  for (const auto& c : cases) EXPECT_EQ(U(SafeDownloadName(W(c.listed))), c.saved) << c.listed;
}

TEST(ShareLink, UnsafeBytesArePercentEncodedAndTheAddressReadsUnchanged) {
  const std::string base = "http://qxbox-demo.localhost:8080/u10001/";
  const struct {
    const char* name;
    const char* encoded;
  } cases[] = {{"中.txt", "%E4%B8%AD.txt"},
               {"a b", "a%20b"},
               {"a?b=c&d", "a%3Fb%3Dc%26d"},
               {"x+y~z", "x%2By%7Ez"},
               {"a-b_c(1).d", "a-b_c(1).d"}};
  for (const auto& c : cases) EXPECT_EQ(U(EncodeShareLink(W(base + c.name))), base + c.encoded) << c.name;
}
