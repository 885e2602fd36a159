#include "cloud/content_type.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentType, ExtensionsAreMatchedExactly) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"a.jpg", "image/jpeg"},
      {"a.JPG", "application/octet-stream"},
      {"a.ivf", "application/octet-stream"},
      {"a.IVF", "video/x-ivf"},
      {"a.xls", "application/x-xls"},
      {"a.dwf", "application/x-dwf"},
      {"a.vsd", "application/x-vsd"},
      {"a.vst", "application/x-vst"},
      {"a.tar.gz", "application/octet-stream"},
      {"release.2/readme", "application/octet-stream"},
      {"C:\\release.2\\readme", "application/octet-stream"},
      {"pdf", "application/octet-stream"},
      {"name.", "application/octet-stream"},
      {"C:/docs/report.pdf", "application/pdf"},
      {"x.bmp", "application/x-bmp"},
      {"x.001", "application/x-001"},
      {"x.x_t", "application/x-x_t"},
      {"x.docx", "application/octet-stream"},
      {"x.xquery", "text/xml"},
      {"x.class", "java/*"},
      {"x.907", "drawing/907"},
      {"x.movie", "video/x-sgi-movie"},
      {"x.mp4", "video/mpeg4"},
      {"x.txt", "text/plain"},
      {"x.exe", "application/x-msdownload"},
      {"x.323", "text/h323"},          // the table's first row after the replaced ones
      {"x.x_b", "application/x-x_b"},  // and its last
  };
  for (const auto& c : cases) EXPECT_EQ(GetContentType(c.path), c.type) << c.path;
}

}  // namespace
