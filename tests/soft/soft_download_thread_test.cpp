// The catalogue download thread against the local maker server: sizes at the limit, broken and
// stalled answers, stop requests, file names, and the signature check before an installer runs.

#include "soft/soft_download_thread.h"

#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/download_registry.h"
#include "shell/shell_globals.h"
#include "soft/reg_watch_hook.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/support/code_signing.h"
#include "tools/devserver/server.h"
#include "win32/process.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;

// Answers one download on 127.0.0.1 in whole 1024-byte pieces: a header padded to 1024 bytes,
// then the body written 1024 bytes at a time, each once little is in flight. Every segment then
// holds whole pieces, so every receive of the client ends on a piece boundary and the thread's
// blocks are whole 1024-byte blocks, however the two sides are scheduled.
class PiecewisePeer {
 public:
  static constexpr int kPiece = 1024;
  explicit PiecewisePeer(int pieces) : pieces_(pieces) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1);
    socklen_t length = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~PiecewisePeer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/pieces.bin"; }

 private:
  static bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 10000) > 0;
  }
  void Serve() {
    if (!Readable(listener_)) return;
    int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) return;
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && Readable(c)) {
      ssize_t n = ::recv(c, static_cast<void*>(buffer), sizeof buffer, 0);
      if (n <= 0) break;
      request.append(buffer, static_cast<size_t>(n));
    }
    std::string header = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(pieces_ * kPiece) + "\r\nX-Padding: ";
    header += std::string(kPiece - header.size() - 4, 'p') + "\r\n\r\n";
    Send(c, header);
    const std::string piece(kPiece, 'z');
    for (int i = 0; i < pieces_; ++i) Send(c, piece);
    Readable(c);  // until the client closes
    ::close(c);
  }
  // Waits (bounded) until at most 8 pieces are unacknowledged, then sends one.
  static void Send(int c, const std::string& bytes) {
    for (int waited = 0, queued = 0; waited < 5000; ++waited) {
      if (::ioctl(c, SIOCOUTQ, &queued) != 0 || queued <= 8 * kPiece) break;
      ::usleep(1000);
    }
    ::send(c, static_cast<const void*>(bytes.data()), bytes.size(), static_cast<int>(MSG_NOSIGNAL));
  }

  int pieces_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class SoftDownloadThread : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlobalCounter::ReopenForTesting();
    fs::copy(fs::path(QX_SOURCE_DIR) / "tools/devserver/data", data_.path(), fs::copy_options::recursive);
    fs::create_directories(data_.path() / "files" / "t");
    for (int size : {0, 999, 1000, 153600}) Serve("size" + std::to_string(size) + ".bin", std::string(size, 'x'));
    Serve("安装包.exe", std::string(4096, 'y'));
    devserver::ServerOptions options;
    options.dataDir = data_.path();
    server_ = std::make_unique<devserver::Server>(options);
    server_->Start();
    target_ = W(folder_.path().string());
  }
  void TearDown() override {
    server_->Stop();
    CGlobalCounter::GetInstance()->StopAll();
    CGlobalCounter::ReopenForTesting();
  }
  void Serve(const std::string& name, const std::string& bytes) {
    qxtest::WriteFileBytes(data_.path() / "files" / "t" / name, bytes);
  }
  std::string Url(const std::string& name) { return server_->BaseUrl() + "/t/" + name; }

  std::shared_ptr<CSoftDownloadTask> Task(const std::string& url, const std::string& name = "Product", int kind = 3) {
    auto task = std::make_shared<CSoftDownloadTask>();
    task->kind = kind;
    task->id = 1001;
    task->name = W(name);
    task->url = W(url);
    task->targetFolder = target_;
    task->report = [this](SoftDownloadEvent e) {
      std::lock_guard<std::mutex> lock(eventsLock_);
      events_.push_back(e);
    };
    return task;
  }
  // Runs the task to its end (bounded) and returns its result.
  SoftDownloadResult Run(const std::shared_ptr<CSoftDownloadTask>& task) {
    HANDLE thread = StartSoftDownloadThread(task);
    EXPECT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
    CloseHandle(thread);
    return task->result.load();
  }
  bool WaitFor(const std::function<bool()>& done) {
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         std::chrono::steady_clock::now() < end;)
      if (done()) return true;
      else Sleep(5);
    return done();
  }
  int Count(SoftDownloadEvent e) {
    std::lock_guard<std::mutex> lock(eventsLock_);
    return static_cast<int>(std::count(events_.begin(), events_.end(), e));
  }

  Env env_;  // HOME (the run log) and the program folder
  qxtest::TempDir data_;
  qxtest::TempDir folder_;
  CString target_;
  std::unique_ptr<devserver::Server> server_;
  std::mutex eventsLock_;
  std::vector<SoftDownloadEvent> events_;
};

TEST_F(SoftDownloadThread, SizesAndAnswersDecideWhatIsKept) {
  struct Case {
    const char* what;
    std::string file;
    devserver::FaultKind fault;
    SoftDownloadResult result;
    bool registeredAfter;  // an unfinished file stays registered for StopAll
  } cases[] = {
      {"Content-Length 1000", "size1000.bin", devserver::FaultKind::kNone, SoftDownloadResult::kDone, false},
      {"Content-Length 999", "size999.bin", devserver::FaultKind::kNone, SoftDownloadResult::kBadFile, false},
      {"Content-Length 0", "size0.bin", devserver::FaultKind::kNone, SoftDownloadResult::kBadFile, false},
      {"no Content-Length", "size153600.bin", devserver::FaultKind::kNoContentLength, SoftDownloadResult::kBadFile,
       false},
      {"404 with a page", "size153600.bin", devserver::FaultKind::kStatus404, SoftDownloadResult::kBadFile, false},
      {"500 with a page", "size153600.bin", devserver::FaultKind::kStatus500, SoftDownloadResult::kBadFile, false},
      {"short body, then closed", "size153600.bin", devserver::FaultKind::kLongContentLength,
       SoftDownloadResult::kFailed, true},
      {"a UTF-8 path", "安装包.exe", devserver::FaultKind::kNone, SoftDownloadResult::kDone, false},
  };
  for (const Case& c : cases) {
    server_->ClearFaults();
    if (c.fault != devserver::FaultKind::kNone) server_->SetFault("/t/" + c.file, {c.fault, {}, 1});
    auto task = Task(Url(c.file), c.what);
    EXPECT_EQ(Run(task), c.result) << c.what;
    EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 0) << c.what;
    EXPECT_EQ(CGlobalCounter::GetInstance()->IsDownFilePath(task->savedPath), c.registeredAfter) << c.what;
    if (c.result == SoftDownloadResult::kDone) {
      EXPECT_EQ(U(task->savedPath), folder_.path().string() + "\\" + c.what + ".exe") << c.what;
      EXPECT_EQ(fs::file_size(folder_.path() / (std::string(c.what) + ".exe")),
                fs::file_size(data_.path() / "files" / "t" / c.file))
          << c.what;
    }
  }
  EXPECT_EQ(Count(SoftDownloadEvent::kBadFile), 5);
  EXPECT_EQ(Count(SoftDownloadEvent::kResetRow), 8) << "every outcome resets the row";
  CGlobalCounter::GetInstance()->StopAll();
  EXPECT_FALSE(fs::exists(folder_.path() / "short body, then closed.exe")) << "the unfinished file goes at exit";
}

TEST_F(SoftDownloadThread, ProgressGoesOutEveryTenthBlockAndTheSpeedEveryHundredth) {
  PiecewisePeer peer(150);
  struct Report {
    int totalKB, doneKB;
    std::string speed;
  };
  std::vector<Report> reports;
  auto task = Task(peer.Url(), "cadence");
  CSoftDownloadTask* fields = task.get();
  task->report = [&reports, fields](SoftDownloadEvent e) {
    if (e != SoftDownloadEvent::kProgress) return;
    EnterCriticalSection(GetDownloadDisplayLock());
    reports.push_back({fields->totalKB, fields->doneKB, U(fields->speed)});
    LeaveCriticalSection(GetDownloadDisplayLock());
  };
  ASSERT_EQ(Run(task), SoftDownloadResult::kDone);
  // Before the size is known, once it is, after blocks 0, 10, ..., 140, and at the end.
  std::vector<int> done, expected = {0, 0};
  for (const Report& r : reports) done.push_back(r.doneKB);
  for (int block = 0; block < 150; block += 10) expected.push_back(block + 1);
  expected.push_back(150);
  ASSERT_EQ(done, expected);
  EXPECT_EQ(reports[0].totalKB, 10000);
  EXPECT_EQ(reports[1].totalKB, 150);
  // The speed is set at blocks 0 and 100 only.
  EXPECT_EQ(reports[1].speed, "");
  EXPECT_NE(reports[2].speed, "");
  for (size_t i = 3; i < reports.size(); ++i) {
    if (i == 12) continue;  // block 100
    EXPECT_EQ(reports[i].speed, reports[i - 1].speed) << "report " << i;
  }
}

TEST_F(SoftDownloadThread, AStopEndsAStalledDownloadAtOnce) {
  for (devserver::FaultKind fault : {devserver::FaultKind::kStall, devserver::FaultKind::kStallMidBody}) {
    server_->SetFault("/t/size153600.bin", {fault, {}, 1});
    auto task = Task(Url("size153600.bin"), "stalled");
    HANDLE thread = StartSoftDownloadThread(task);
    if (fault == devserver::FaultKind::kStallMidBody) {
      ASSERT_TRUE(WaitFor([&] { return CGlobalCounter::GetInstance()->GetDownFileCount() == 1; }));
    } else {
      Sleep(200);
    }
    auto asked = std::chrono::steady_clock::now();
    task->stop->RequestStop();
    EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(2)) << "not the 10 s time-out";
    CloseHandle(thread);
    EXPECT_EQ(task->result.load(), SoftDownloadResult::kStopped);
    EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 0);
  }
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetDownFileCount(), 1) << "the cancelled file waits for exit";
}

TEST_F(SoftDownloadThread, NamesInUseGetSuffixesWithinABoundAndServerNamesStayInTheFolder) {
  // A name in use by a running download: "_1" is appended to the name part.
  auto first = Task(Url("size1000.bin"), "Tool");
  auto* held = new CGlobalCounter::CDownFile(nullptr, nullptr, target_ + L"\\Tool.exe", nullptr);
  ASSERT_TRUE(CGlobalCounter::GetInstance()->AddDownFile(held));
  EXPECT_EQ(Run(first), SoftDownloadResult::kDone);
  EXPECT_EQ(U(first->savedPath), folder_.path().string() + "\\Tool_1.exe");

  // A name whose installer still runs is in use too, as the running program holds its file.
  CRegWatchHook::GetInstance()->AddProcess(win32::StartProcess({"sleep", "3"}), target_ + L"\\Busy.exe");
  auto busy = Task(Url("size1000.bin"), "Busy");
  EXPECT_EQ(Run(busy), SoftDownloadResult::kDone);
  EXPECT_EQ(U(busy->savedPath), folder_.path().string() + "\\Busy_1.exe");
  CRegWatchHook::DeleteInstance();

  // Every name taken: the download gives up instead of trying for ever.
  for (int i = 1; i < CSoftDownloadTask::kMaxNameTries; ++i) {
    CString path = target_ + L"\\" + SoftDownloadFileName(*first, i);
    CGlobalCounter::GetInstance()->AddDownFile(new CGlobalCounter::CDownFile(nullptr, nullptr, path, nullptr));
  }
  EXPECT_EQ(Run(Task(Url("size1000.bin"), "Tool")), SoftDownloadResult::kFileError);
  EXPECT_EQ(CGlobalCounter::GetInstance()->GetCount(), 0);

  // A name with path pieces is one file in the folder; an empty one becomes the id.
  auto hostile = Task(Url("size1000.bin"), "..\\..\\evil/x:y");
  EXPECT_EQ(Run(hostile), SoftDownloadResult::kDone);
  EXPECT_EQ(U(hostile->savedPath), folder_.path().string() + "\\....evilxy.exe");
  EXPECT_EQ(U(SoftDownloadFileName(*Task("", ".."), 0)), "1001.exe");
  EXPECT_EQ(U(SoftDownloadFileName(*Task("", "CON"), 2)), "1001_1_1.exe");
  // Only http addresses are fetched.
  EXPECT_EQ(Run(Task("file:///etc/passwd")), SoftDownloadResult::kBadUrl);
}

TEST_F(SoftDownloadThread, OnlyASignedInstallerIsStartedAndWatched) {
  if (!qxtest::HaveSigningTools()) GTEST_SKIP() << "openssl/osslsigncode missing";
  qxtest::TempDir pki;
  qxtest::TestSigningCa ca(pki.path() / "ca", "Installer");
  ASSERT_TRUE(ca.ok());
  fs::path pe = fs::path(QX_SOURCE_DIR) / "tests/data/pe/ver_full.exe";
  ASSERT_TRUE(ca.Sign(pe, data_.path() / "files" / "t" / "signed.exe"));
  fs::copy_file(pe, data_.path() / "files" / "t" / "unsigned.exe");
  fs::create_directories(pki.path() / "store");
  fs::copy_file(ca.CaFile(), pki.path() / "store" / "ca.pem");
  setenv("QX_TRUST_STORE_DIR", (pki.path() / "store").c_str(), 1);
  CString launched;
  for (const char* file : {"unsigned.exe", "signed.exe"}) {
    auto task = Task(Url(file), file, 2);
    task->launch = [&launched](const CString& path) -> HANDLE {
      launched = path;
      return nullptr;
    };
    Run(task);
  }
  unsetenv("QX_TRUST_STORE_DIR");
  EXPECT_EQ(U(launched), folder_.path().string() + "\\signed.exe.exe");
  EXPECT_EQ(Count(SoftDownloadEvent::kNotTrusted), 1);
  EXPECT_TRUE(fs::exists(folder_.path() / "unsigned.exe.exe")) << "kept, not started";
  EXPECT_EQ(CRegWatchHook::GetInstance()->GetWatchedCount(), 1) << "the started installer is watched";
  CRegWatchHook::DeleteInstance();
}

}  // namespace
}  // namespace softtest
