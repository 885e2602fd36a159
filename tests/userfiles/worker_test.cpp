// The worker's queue rules and its talk with the server: duplicates and null items, downloads
// started together, the megabytes booked, and a log-in swap refused while jobs run.
#include <gtest/gtest.h>

#include <filesystem>

#include "net/interface2net.h"
#include "net/login_user_info.h"
#include "tests/userfiles/cloud_fixture.h"
#include "tests/userfiles/store_access.h"
#include "userfiles/download_container_dlg.h"

namespace fs = std::filesystem;
using namespace userfilestest;

class Worker : public CloudPageTest {};

TEST_F(Worker, QueuesRefuseItemsInJobsAndStartDownloadsTogether) {
  OpenFrame();
  LogIn();
  std::vector<fs::path> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(SourceFile("q" + std::to_string(i) + ".bin", 2000));
  ASSERT_TRUE(UploadAndWait(paths));
  ASSERT_TRUE(HasTiles(8));
  CUserFileThread* worker = page_->Worker();
  auto tile = [&](int i) { return page_->TileNamed(W("q" + std::to_string(i) + ".bin")); };

  AddStoreFault(*server_, StoreRequest::kGet, StoreFault::kStall, 1, 100);
  UserFileItemList six;
  for (int i = 0; i < 6; ++i) six.Add(tile(i));
  six.Add(nullptr);  // a null item is passed over, never queued
  EXPECT_EQ(worker->AddDownloadJobs(six, CString(downloads_.path().c_str())), 6);
  // All six are taken in one pass and become rows.
  ASSERT_TRUE(PumpUntil([&] { return page_->DownloadPopup() && page_->DownloadPopup()->RowCount() == 6; }));

  // An item in a job cannot be queued again anywhere.
  EXPECT_EQ(worker->AddUploadJob(tile(0)), 0);
  UserFileItemList again;
  again.Add(tile(1));
  again.Add(tile(6));
  again.Add(nullptr);
  EXPECT_EQ(worker->AddDeleteJob(again), 1);
  EXPECT_EQ(again.GetSize(), 1);
  EXPECT_EQ(again[0], tile(6));
  UserFileItemList allQueued;
  allQueued.Add(tile(2));
  EXPECT_EQ(worker->AddDeleteJob(allQueued), 0) << "an empty delete job is never made";
  int uploads = 0, deletes = 0, downloads = 0;
  worker->QueueLengths(uploads, deletes, downloads);
  EXPECT_EQ(downloads, 6);

  // A log-in swap is refused while jobs run: their tiles, rows and transfers refer to them.
  EXPECT_EQ(worker->SetLoginUser(*CInterface2Net::GetInstance()->GetLoginUserInfo()), 0);
  EXPECT_EQ(worker->RefreshList(), 0) << "no listing while busy";

  // A seventh download taken later still starts: fewer than five of the six are unfinished.
  ClearStoreFaults(*server_);
  UserFileItemList seventh;
  seventh.Add(tile(7));
  worker->AddDownloadJobs(seventh, CString(downloads_.path().c_str()));
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(fs::exists(downloads_.path() / "q7.bin"));
}

TEST_F(Worker, TheServerIsAskedForTheSizeInMegabytes) {
  OpenFrame();
  LogIn();
  server_->ClearRequests();
  ASSERT_TRUE(
      UploadAndWait({SourceFile("tiny.bin", 500), SourceFile("kib.bin", 1024), SourceFile("three.bin", 3 << 20)}));
  auto asked = server_->RequestsOfType("CloudSpaceQuery");
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_DOUBLE_EQ(asked[0].json["data"]["filesize"].asDouble(), 0.0009765625);
  EXPECT_DOUBLE_EQ(asked[1].json["data"]["filesize"].asDouble(), 0.0009765625);
  EXPECT_DOUBLE_EQ(asked[2].json["data"]["filesize"].asDouble(), 3.0);
}
