#include "net/download_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "net/http_socket.h"
#include "tests/net/net_env.h"
#include "tools/devserver/server.h"
#include "win32/codepage.h"

namespace {

namespace fs = std::filesystem;

CString Wide(const std::string& s) { return CString(win32::Utf8ToWide(s).c_str()); }

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + 7) & 0xff);
  return s;
}

class DownloadFromNginx : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!nettest::HaveNginx()) GTEST_SKIP() << "nginx is not installed";
    qxtest::WriteFileBytes(root_.path() / "file.bin", Pattern(300000));
    qxtest::WriteFileBytes(root_.path() / "error.html",
                           "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<p>gone</p>");
    qxtest::WriteFileBytes(root_.path() / "empty.txt", "");
    nginx_ = std::make_unique<nettest::Nginx>(root_.path());
    ASSERT_TRUE(nginx_->ok());
  }
  qxtest::TempDir root_;
  qxtest::TempDir out_;
  std::unique_ptr<nettest::Nginx> nginx_;
};

TEST_F(DownloadFromNginx, WholeFileArrivesByteForByte) {
  fs::path target = out_.path() / "file.bin";
  // nginx keeps the connection open (keep-alive): the download ends at Content-Length.
  EXPECT_EQ(DownloadFileBySocketEx(Wide(nginx_->Url("/file.bin")), Wide(target.string())), DownloadResult::kOk);
  EXPECT_TRUE(qxtest::ReadFileBytes(target) == Pattern(300000));
  EXPECT_EQ(DownloadFileBySocketEx(Wide(nginx_->Url("/empty.txt")), Wide((out_.path() / "e").string())),
            DownloadResult::kOk);
  EXPECT_EQ(fs::file_size(out_.path() / "e"), 0u);
}

TEST_F(DownloadFromNginx, FailuresLeaveTheTargetAsItWas) {
  fs::path target = out_.path() / "keep.bin";
  qxtest::WriteFileBytes(target, "previous");
  struct Case {
    std::string url;
    DownloadResult result;
  } cases[] = {
      {nginx_->Url("/missing.bin"), DownloadResult::kHttpStatus},
      {nginx_->Url("/error.html"), DownloadResult::kErrorPage},
      {"http://127.0.0.1:" + std::to_string(nettest::FreePort()) + "/x", DownloadResult::kConnectFailed},
      {"", DownloadResult::kBadUrl},
      {"ftp://127.0.0.1/x", DownloadResult::kBadUrl},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DownloadFileBySocketEx(Wide(c.url), Wide(target.string())), c.result) << c.url;
    EXPECT_EQ(qxtest::ReadFileBytes(target), "previous") << c.url;
  }
  EXPECT_FALSE(DownloadFileBySocket(Wide(nginx_->Url("/error.html")), Wide(target.string())));
  EXPECT_EQ(std::distance(fs::directory_iterator(out_.path()), fs::directory_iterator()), 1);  // no temporaries
}

TEST_F(DownloadFromNginx, RangeRequestGets206WithTheRightBytes) {
  CHttpSocket http;
  long length = 0;
  http.FormatRequestHeader(const_cast<char*>("127.0.0.1"), const_cast<char*>("/file.bin"), length, nullptr, nullptr,
                           100, 199);
  ASSERT_EQ(http.Socket(), 1);
  ASSERT_EQ(http.Connect(const_cast<char*>("127.0.0.1"), nginx_->port()), 1);
  ASSERT_EQ(http.SendRequest(), 1);
  EXPECT_EQ(http.GetServerState(), 206);
  wchar_t value[30];
  ASSERT_EQ(http.GetField(L"Content-Length", value, 30), 3);
  EXPECT_STREQ(value, L"100");
  std::string body;
  char block[1024];
  while (body.size() < 100) {
    long n = http.Receive(block, sizeof block);
    if (n <= 0) break;
    body.append(block, static_cast<size_t>(n));
  }
  EXPECT_TRUE(body == Pattern(300000).substr(100, 100));
}

TEST(DownloadFromScriptedPeer, ShortChunkedAndNonSuccessRepliesFail) {
  struct Case {
    const char* name;
    std::string reply;
    DownloadResult result;
  } cases[] = {
      {"short body", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", DownloadResult::kShortBody},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
       DownloadResult::kNoContentLength},
      {"bad length", "HTTP/1.1 200 OK\r\nContent-Length: 1x\r\n\r\nabc", DownloadResult::kNoContentLength},
      {"server error", "HTTP/1.1 500 Oops\r\nContent-Length: 3\r\n\r\nabc", DownloadResult::kHttpStatus},
      {"exact", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcEXTRA", DownloadResult::kOk},
  };
  qxtest::TempDir out;
  for (const auto& c : cases) {
    nettest::ScriptedPeer peer([&](const std::string&) { return nettest::ScriptedPeer::Answer{{c.reply}}; });
    fs::path target = out.path() / "t";
    fs::remove(target);
    std::string url = "http://127.0.0.1:" + std::to_string(peer.port()) + "/t";
    EXPECT_EQ(DownloadFileBySocketEx(Wide(url), Wide(target.string())), c.result) << c.name;
    EXPECT_EQ(fs::exists(target), c.result == DownloadResult::kOk) << c.name;
    if (c.result == DownloadResult::kOk) {
      EXPECT_EQ(qxtest::ReadFileBytes(target), "abc");
    }
    const std::string request = peer.Requests().at(0);
    EXPECT_EQ(request.substr(0, 35), "GET /t HTTP/1.1\r\nHost:127.0.0.1\r\nAc") << c.name;
  }
}

TEST(DownloadFromDevserver, BoundsOnTimeAndSizeFailTheDownloadAndKeepNothing) {
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  devserver::Server server(options);
  server.Start();
  const std::string icon = "/icons/qxwriter.png";
  const std::string whole = qxtest::ReadFileBytes(options.dataDir / "files" / "icons" / "qxwriter.png");
  struct Case {
    const char* what;
    devserver::FaultKind fault;
    DownloadLimits limits;
    DownloadResult result;
  } cases[] = {
      {"a trickled body", devserver::FaultKind::kTrickle, {0, 1500}, DownloadResult::kTimedOut},
      {"a length of 2 GiB", devserver::FaultKind::kOversizedLength, {1 << 20, 0}, DownloadResult::kTooLarge},
      {"a length above the bound", devserver::FaultKind::kNone, {whole.size() - 1, 0}, DownloadResult::kTooLarge},
      {"within both bounds", devserver::FaultKind::kNone, {whole.size(), 5000}, DownloadResult::kOk},
  };
  qxtest::TempDir out;
  for (const Case& c : cases) {
    if (c.fault != devserver::FaultKind::kNone) server.SetFault(icon, {c.fault, {}, 1});
    const fs::path target = out.path() / "icon.png";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DownloadFileBySocketEx(Wide(server.BaseUrl() + icon), Wide(target.string()), c.limits), c.result)
        << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    EXPECT_EQ(fs::exists(target), c.result == DownloadResult::kOk) << c.what;
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(out.path())) files += entry.path() != target;
    EXPECT_EQ(files, 0u) << c.what << ": no partial file stays";
    fs::remove(target);
    server.ClearFaults();
  }
  server.Stop();
}

}  // namespace
