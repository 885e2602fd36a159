// The running-download registry: list bookkeeping, and the stop protocol against real threads
// that write files while they wait on sockets in every phase of a transfer.

#include "core/download_registry.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

class DownloadRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { CGlobalCounter::ReopenForTesting(); }
  void TearDown() override { CGlobalCounter::ReopenForTesting(); }

  CGlobalCounter& Registry() { return *CGlobalCounter::GetInstance(); }
  CString PathOf(const char* name) { return CString(fs::path(dir_.path() / name).wstring().c_str()); }

  CGlobalCounter::CDownFile* OpenRecord(const char* name) {
    auto* file = new CFile;
    EXPECT_TRUE(file->Open(PathOf(name), CFile::modeCreate | CFile::modeWrite));
    file->Write("partial", 7);
    return new CGlobalCounter::CDownFile(file, nullptr, PathOf(name), std::make_shared<CDownloadStop>());
  }

  qxtest::TempDir dir_;
};

TEST_F(DownloadRegistryTest, ListKeepsOneRecordPerPathAndRemovesOnlyTheGivenRecord) {
  CGlobalCounter::CDownFile* first = OpenRecord("a.exe");
  ASSERT_TRUE(Registry().AddDownFile(first));
  CGlobalCounter::CDownFile* samePath = OpenRecord("a.exe");
  EXPECT_FALSE(Registry().AddDownFile(samePath)) << "a second record of a listed path is refused";
  EXPECT_EQ(Registry().GetDownFileCount(), 1);
  EXPECT_TRUE(Registry().IsDownFilePath(PathOf("a.exe")));
  EXPECT_FALSE(Registry().IsDownFilePath(PathOf("A.exe"))) << "paths compare exactly";

  // The refused record is still the caller's: removing it leaves the listed one in place.
  EXPECT_FALSE(Registry().RemoveDownFile(samePath));
  EXPECT_EQ(Registry().GetDownFileCount(), 1);
  delete samePath->m_pFile;
  delete samePath;

  CFile* file = first->m_pFile;
  EXPECT_TRUE(Registry().RemoveDownFile(first));
  EXPECT_EQ(Registry().GetDownFileCount(), 0);
  delete file;  // the record never frees its file once removed
  EXPECT_TRUE(fs::exists(dir_.path() / "a.exe")) << "a finished file stays";
}

TEST_F(DownloadRegistryTest, StopAllDeletesUnfinishedFilesAlsoReadOnlyOnesAndKeepsTheCount) {
  Registry().StopAll();  // empty: nothing happens
  Registry().IncreaseCount();
  ASSERT_TRUE(Registry().AddDownFile(OpenRecord("plain.exe")));
  ASSERT_TRUE(Registry().AddDownFile(OpenRecord("locked.exe")));
  fs::permissions(dir_.path() / "locked.exe", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  Registry().StopAll();
  EXPECT_EQ(Registry().GetDownFileCount(), 0);
  EXPECT_FALSE(fs::exists(dir_.path() / "plain.exe"));
  EXPECT_FALSE(fs::exists(dir_.path() / "locked.exe"));
  EXPECT_EQ(Registry().GetCount(), 1) << "StopAll leaves the count to the threads";
}

TEST_F(DownloadRegistryTest, CountNeverGoesBelowZero) {
  Registry().DecreaseCount();
  EXPECT_EQ(Registry().GetCount(), 0);
  {
    CGlobalCounter::CRunningDownload running;
    EXPECT_EQ(Registry().GetCount(), 1);
  }
  EXPECT_EQ(Registry().GetCount(), 0);
}

// A download thread as the protocol wants it: counted, its file registered, blocked on its socket
// between blocks. The test plays the server through the other end of a socket pair.
struct FakeDownload {
  enum class Phase { kConnecting, kBody, kFinishing };
  Phase phase;
  CString path;
  int sockets[2] = {-1, -1};
  std::shared_ptr<CDownloadStop> stop = std::make_shared<CDownloadStop>();
  HANDLE thread = nullptr;
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // set once `thread` holds the handle
  std::atomic<bool> registered{false};
  std::atomic<bool> finished{false};

  static DWORD Run(LPVOID param) {
    auto* self = static_cast<FakeDownload*>(param);
    WaitForSingleObject(self->go, 10000);
    self->Transfer();
    return 0;
  }

  void Transfer() {
    char byte = 0;
    stop->AttachSocket(sockets[0]);
    if (phase == Phase::kConnecting) {  // waits for a header that never comes: not registered yet
      ::recv(sockets[0], &byte, 1, 0);
      stop->DetachSocket();
      return;
    }
    CGlobalCounter* registry = CGlobalCounter::GetInstance();
    CGlobalCounter::CRunningDownload running;
    auto* file = new CFile;
    if (!file->Open(path, CFile::modeCreate | CFile::modeWrite)) return;
    auto* record = new CGlobalCounter::CDownFile(file, thread, path, stop);
    if (!registry->AddDownFile(record)) {
      delete file;
      delete record;
      return;
    }
    registered = true;
    while (::recv(sockets[0], &byte, 1, 0) == 1) {
      if (stop->IsStopRequested()) break;  // StopAll closes the file only after this thread ended
      file->Write(&byte, 1);
      if (byte == 'E') {  // the last byte: the transfer is complete
        stop->DetachSocket();
        if (registry->RemoveDownFile(record)) {
          file->Close();
          delete file;
        }
        finished = true;
        return;
      }
    }
    stop->DetachSocket();
  }
};

TEST_F(DownloadRegistryTest, StopAllEndsDownloadsInEveryPhaseWithinItsBoundAndLeavesNoFile) {
  constexpr int kDownloads = 12;
  std::vector<std::unique_ptr<FakeDownload>> downloads;
  for (int i = 0; i < kDownloads; ++i) {
    auto d = std::make_unique<FakeDownload>();
    d->phase = static_cast<FakeDownload::Phase>(i % 3);
    d->path = PathOf(("file" + std::to_string(i) + ".exe").c_str());
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, d->sockets), 0);
    d->thread = CreateThread(nullptr, 0, &FakeDownload::Run, d.get(), 0, nullptr);
    ASSERT_NE(d->thread, nullptr);
    SetEvent(d->go);
    downloads.push_back(std::move(d));
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (auto& d : downloads) {
    if (d->phase == FakeDownload::Phase::kConnecting) continue;
    while (!d->registered && std::chrono::steady_clock::now() < deadline) Sleep(1);
    ASSERT_TRUE(d->registered);
    ASSERT_EQ(::send(d->sockets[1], "ab", 2, 0), 2);
  }
  // The finishing ones complete while StopAll runs: they race it for their record.
  for (auto& d : downloads)
    if (d->phase == FakeDownload::Phase::kFinishing) ::send(d->sockets[1], "E", 1, 0);

  auto started = std::chrono::steady_clock::now();
  Registry().StopAll();
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::milliseconds(CGlobalCounter::kStopJoinMs)) << "every thread ended when told";

  // Downloads that have not registered are stopped by their page, as a cancel does.
  for (auto& d : downloads)
    if (d->phase == FakeDownload::Phase::kConnecting) d->stop->RequestStop();
  for (auto& d : downloads) {
    EXPECT_EQ(WaitForSingleObject(d->thread, 5000), WAIT_OBJECT_0);
    CloseHandle(d->thread);
    CloseHandle(d->go);
    ::close(d->sockets[0]);
    ::close(d->sockets[1]);
    // Only a transfer that completed before StopAll took its record keeps its file.
    if (!d->finished) {
      EXPECT_FALSE(fs::exists(d->path.GetString())) << d->path.GetString();
    }
  }
  EXPECT_EQ(Registry().GetDownFileCount(), 0);
  EXPECT_EQ(Registry().GetCount(), 0) << "each thread lowered its own count";
}

}  // namespace
