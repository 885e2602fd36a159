// The pushed web site's fetch and unpack against the local server: the fresh site replaces the
// old one only when it came whole and holds its start page.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "soft/push_web_unpack.h"
#include "tests/support/raw_zip.h"
#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"
#include "win32/codepage.h"
#include "win32/sync.h"

namespace fs = std::filesystem;

namespace {

CString W(const std::string& s) { return CString(win32::Utf8ToWide(s).c_str()); }

class PushWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QX_SOURCE_DIR) / "tools/devserver/data", serverData_.path(), fs::copy_options::recursive);
    fs::create_directories(serverData_.path() / "files" / "t");
    devserver::ServerOptions options;
    options.dataDir = serverData_.path();
    server_ = std::make_unique<devserver::Server>(options);
    server_->Start();
    // The copy unpacked by an earlier run.
    fs::create_directories(Site());
    qxtest::WriteFileBytes(Site() / "index.html", "old page");
    qxtest::WriteFileBytes(Site() / "keep.txt", "kept");
  }
  void TearDown() override { server_->Stop(); }

  fs::path Site() const { return data_.path() / "PushWeb"; }
  void Serve(const std::string& name, const std::string& bytes) {
    qxtest::WriteFileBytes(serverData_.path() / "files" / "t" / name, bytes);
  }
  // Runs a job to its end on its own thread, as the page does.
  std::shared_ptr<CPushWebUnpackJob> RunJob(const std::string& url, const std::string& startHtml = "index.html") {
    auto job = std::make_shared<CPushWebUnpackJob>(W(url), W(startHtml), W(data_.path().string() + "/"));
    HANDLE thread = StartPushWebUnpackThread(job);
    EXPECT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
    EXPECT_TRUE(job->IsFinished());
    EXPECT_FALSE(fs::exists(data_.path() / "Temp" / "index.zip")) << "the archive is never left behind";
    return job;
  }
  void ExpectOldSite() {
    EXPECT_EQ(qxtest::ReadFileBytes(Site() / "index.html"), "old page");
    EXPECT_FALSE(fs::exists(Site() / "style.css"));
  }

  qxtest::TempHome home_;  // the run log goes to its data folder
  qxtest::TempDir serverData_;
  qxtest::TempDir data_;
  std::unique_ptr<devserver::Server> server_;
};

TEST_F(PushWebTest, TheServersArchiveReplacesThePagesAndKeepsOtherFiles) {
  auto job = RunJob(server_->BaseUrl() + "/pushweb/index.zip");
  EXPECT_TRUE(job->IsUnpacked());
  EXPECT_NE(qxtest::ReadFileBytes(Site() / "index.html"), "old page");
  EXPECT_TRUE(fs::exists(Site() / "style.css"));
  EXPECT_EQ(qxtest::ReadFileBytes(Site() / "keep.txt"), "kept");
}

TEST_F(PushWebTest, AFailedDownloadABrokenOrUnsafeArchiveOrAMissingStartPageLeaveTheOldSite) {
  const std::string good = rawzip::Make({{"index.html", "new page"}, {"style.css", "p{}"}});
  Serve("cut.zip", good.substr(0, good.size() / 2));
  Serve("garbage.zip", "this is no archive");
  Serve("nostart.zip", rawzip::Make({{"other.html", "x"}, {"style.css", "p{}"}}));
  Serve("escape.zip", rawzip::Make({{"index.html", "new page"}, {"../escaped.html", "x"}}));
  Serve("absolute.zip", rawzip::Make({{"index.html", "new page"}, {"/tmp/absolute.html", "x"}}));
  Serve("good.zip", good);
  server_->SetFault("/t/good.zip", {devserver::FaultKind::kStatus404, {}, 1});
  struct Case {
    const char* what;
    std::string url;
  } cases[] = {
      {"404", server_->BaseUrl() + "/t/good.zip"},
      {"nothing listens", "http://127.0.0.1:1/index.zip"},
      {"truncated archive", server_->BaseUrl() + "/t/cut.zip"},
      {"not an archive", server_->BaseUrl() + "/t/garbage.zip"},
      {"no start page", server_->BaseUrl() + "/t/nostart.zip"},
      {"a ../ entry", server_->BaseUrl() + "/t/escape.zip"},
      {"an absolute entry", server_->BaseUrl() + "/t/absolute.zip"},
      {"no address", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto job = RunJob(c.url);
    EXPECT_FALSE(job->IsUnpacked());
    ExpectOldSite();
  }
  EXPECT_FALSE(fs::exists(data_.path() / "escaped.html"));
  EXPECT_FALSE(fs::exists("/tmp/absolute.html"));
  // The same archive once the server answers: the start page may sit in a folder.
  Serve("nested.zip", rawzip::Make({{"site/Index.HTML", "nested"}}));
  EXPECT_TRUE(RunJob(server_->BaseUrl() + "/t/nested.zip", "site\\index.html")->IsUnpacked());
  EXPECT_TRUE(RunJob(server_->BaseUrl() + "/t/good.zip")->IsUnpacked());
  EXPECT_EQ(qxtest::ReadFileBytes(Site() / "index.html"), "new page");
}

TEST_F(PushWebTest, AStopRequestedDuringTheDownloadEndsTheJobWithoutUnpacking) {
  Serve("slow.zip", rawzip::Make({{"index.html", "new page"}}));
  server_->SetFault("/t/slow.zip", {devserver::FaultKind::kDelay, std::chrono::milliseconds(600), 1});
  auto job = std::make_shared<CPushWebUnpackJob>(W(server_->BaseUrl() + "/t/slow.zip"), L"index.html",
                                                 W(data_.path().string() + "/"));
  HANDLE thread = StartPushWebUnpackThread(job);
  ASSERT_NE(thread, nullptr);
  Sleep(100);
  job->RequestStop();
  EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_FALSE(job->IsUnpacked());
  ExpectOldSite();
}

}  // namespace
