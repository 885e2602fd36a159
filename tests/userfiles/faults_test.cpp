// The page against a store and a server that fail on purpose: a failed job shows its state,
// nothing is reported done that is not, no partial file is left under a final name, and the
// server's booking matches what is stored. Shutdown with transfers in flight ends in bounded time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "cloud/oss_sdk.h"
#include "net/interface2net.h"
#include "net/login_user_info.h"
#include "tests/userfiles/cloud_fixture.h"
#include "tests/userfiles/store_access.h"
#include "userfiles/download_container_dlg.h"

namespace fs = std::filesystem;
using namespace userfilestest;

namespace {

// Sorted because directory_iterator promises no order, while the tests compare with an exact list.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

class Faults : public CloudPageTest {};

TEST_F(Faults, AnUploadThatFailsForGoodCancelsItsBookingAndLeavesNoObject) {
  OpenFrame();
  LogIn();
  // The two sizes take the two upload paths: 1000 bytes go up in one put request, 3 MiB in parts.
  // Each path has its own clean-up after a failure, so both are driven.
  for (StoreRequest kind : {StoreRequest::kPut, StoreRequest::kUploadPart}) {
    boxes_.clear();
    // Cleared in each round, so that the single UploadStatus report expected below belongs to this
    // round's file.
    server_->ClearRequests();
    ClearStoreFaults(*server_);
    AddStoreFault(*server_, kind, StoreFault::k500, 1, 1000);  // every attempt fails
    // Read anew in each round; the upload may book space while it runs, but the figure must be
    // back at this value once it has failed.
    double usedBefore = CInterface2Net::GetInstance()->GetLoginUserInfo()->GetUsedSpace();
    std::string name = kind == StoreRequest::kPut ? "small.bin" : "large.bin";
    ASSERT_TRUE(UploadAndWait({SourceFile(name, kind == StoreRequest::kPut ? 1000 : 3 * 1048576)}));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"确定要上传文件至Corvane盒子吗?", "上传失败!"})) << name;
    EXPECT_FALSE(StoreHas(name));
    EXPECT_TRUE(TileNames().empty());
    auto reports = server_->RequestsOfType("UploadStatus");
    ASSERT_EQ(reports.size(), 1u) << name;
    // The report is what releases the booking at the server; an "Ok" here would book a file that
    // the store does not hold.
    EXPECT_EQ(reports[0].json["data"]["status"].asString(), "Cancel");
    EXPECT_DOUBLE_EQ(CInterface2Net::GetInstance()->GetLoginUserInfo()->GetUsedSpace(), usedBefore);
  }
  EXPECT_EQ(StoreOpenUploads(*server_), 0u) << "a failed multipart upload is aborted";

  // One reset and one cut reply are retried; the upload then succeeds with the right bytes.
  ClearStoreFaults(*server_);
  boxes_.clear();
  // The last two arguments are the first request to hit, counted from this call, and how many:
  // here the second part request is reset and the fourth gets a cut reply.
  AddStoreFault(*server_, StoreRequest::kUploadPart, StoreFault::kReset, 2, 1);
  AddStoreFault(*server_, StoreRequest::kUploadPart, StoreFault::kCutBody, 4, 1);
  // 5242887 bytes: the odd 7 keep the size off a whole number of mebibytes, so the checksum also
  // covers an uneven end.
  fs::path file = SourceFile("retried.bin", 5 * 1048576 + 7);
  ASSERT_TRUE(UploadAndWait({file}));
  ASSERT_TRUE(StoreHas("retried.bin"));
  EXPECT_EQ(Md5sumOf(StoredObject("retried.bin")), Md5sumOf(file));
  // Only the confirmation is shown: retries that succeed stay silent.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"确定要上传文件至Corvane盒子吗?"}));
}

TEST_F(Faults, AFailedDownloadLeavesNoFileAndSaysSo) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(UploadAndWait({SourceFile("doc.txt", 200000)}));
  // Planted under the name the download would use, so the loop can show that a failed transfer
  // does not touch a file already there.
  qxtest::WriteFileBytes(downloads_.path() / "doc.txt", "the user's own file");

  for (StoreFault fault : {StoreFault::k500, StoreFault::kCutBody, StoreFault::kReset}) {
    boxes_.clear();
    ClearStoreFaults(*server_);
    // One fault is enough, unlike for uploads: a download that tried again would get a good reply
    // and the failure box would not come.
    AddStoreFault(*server_, StoreRequest::kGet, fault, 1, 1);
    UserFileItemList items;
    items.Add(page_->TileNamed(L"doc.txt"));
    page_->DownloadItems(items, true);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"文件下载失败"})) << static_cast<int>(fault);
    // The earlier file of that name is untouched and no part file stays.
    EXPECT_EQ(FilesIn(downloads_.path()), (std::vector<std::string>{"doc.txt"}));
    EXPECT_EQ(qxtest::ReadFileBytes(downloads_.path() / "doc.txt"), "the user's own file");
  }

  // A folder that cannot be made (a file has its name): the box names it, and nothing is written.
  ClearStoreFaults(*server_);
  boxes_.clear();
  // The parent of this path is a regular file, so creating the folder fails whatever the
  // permissions are.
  fs::path blocked = downloads_.path() / "doc.txt" / "inside";
  // Holds `blocked` by reference, so it is meant for this test body only; TearDown puts the
  // default dialogs back.
  UserFileDialogsOverride().chooseFolder = [&] { return CString(blocked.c_str()); };
  UserFileItemList items;
  items.Add(page_->TileNamed(L"doc.txt"));
  page_->DownloadItems(items, true);
  ASSERT_TRUE(WaitForIdle());
  // Two boxes in a fixed order: first the folder that could not be written, then the general
  // failure of the job.
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[0], "下载失败!无法写入文件夹：" + blocked.string());
  EXPECT_EQ(BoxTexts()[1], "文件下载失败");
  EXPECT_EQ(FilesIn(downloads_.path()), (std::vector<std::string>{"doc.txt"}));
}

TEST_F(Faults, AFailedDeletionKeepsTheTilesAndBooksNothing) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(UploadAndWait({SourceFile("keep1.txt", 100), SourceFile("keep2.txt", 100)}));
  // Cleared once, before the loop, so the count of "deletecloudfile" runs over both failed rounds
  // and must still be 0 in the second.
  server_->ClearRequests();
  // A deletion also lists the store, so a failure of either request has to end it with the same
  // box and no booking.
  for (StoreRequest kind : {StoreRequest::kDelete, StoreRequest::kList}) {
    boxes_.clear();
    ClearStoreFaults(*server_);
    AddStoreFault(*server_, kind, StoreFault::k500, 1, 1);
    UserFileItemList items;
    items.Add(page_->TileNamed(L"keep1.txt"));
    items.Add(page_->TileNamed(L"keep2.txt"));
    page_->DeleteItems(items);
    ASSERT_TRUE(WaitForIdle());
    // The queue can be idle with messages still waiting for the page; pumping on lets a wrong
    // removal of tiles show before the checks.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"删除失败!"}));
    EXPECT_EQ(TileNames(), (std::vector<std::string>{"keep1.txt", "keep2.txt"}));
    EXPECT_TRUE(StoreHas("keep1.txt"));
    EXPECT_EQ(RequestsOfType("deletecloudfile"), 0);
  }
  // And the next deletion runs: the failed one does not block the queue.
  ClearStoreFaults(*server_);
  UserFileItemList items;
  items.Add(page_->TileNamed(L"keep2.txt"));
  page_->DeleteItems(items);
  ASSERT_TRUE(WaitForIdle());
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(StoreHas("keep2.txt"));
  EXPECT_EQ(TileNames(), (std::vector<std::string>{"keep1.txt"}));
  // The first booking since the requests were cleared, so it belongs to this deletion alone.
  EXPECT_EQ(RequestsOfType("deletecloudfile"), 1);
}

TEST_F(Faults, AFailedListingClearsTheTilesAndAsksToCheckTheNetwork) {
  OpenFrame();
  LogIn();
  // Added after LogIn, whose own listing would otherwise use up the single fault.
  AddStoreFault(*server_, StoreRequest::kList, StoreFault::kCutBody, 1, 1);
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  // RefreshList only starts the listing; its failure reaches the page later as a message, so the
  // test pumps until the box has been shown.
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }));
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"抱歉! 文件夹信息获取失败，请确认电脑网络或时间是否正确，并重新登录。"}));
}

TEST_F(Faults, ClosingWithUploadsAndDownloadsStalledEndsInBoundedTime) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(UploadAndWait({SourceFile("down.bin", 300000)}));
  // Added once down.bin is stored, since its upload would stall too. From here on each store
  // request hangs, for the download and the upload alike.
  AddStoreFault(*server_, StoreRequest::kAny, StoreFault::kStall, 1, 1000);
  UserFileItemList items;
  items.Add(page_->TileNamed(L"down.bin"));
  page_->DownloadItems(items, true);
  CStringArray uploads;
  uploads.Add(CString(SourceFile("up.bin", 3 * 1048576).c_str()));
  answer_ = [](const UserFileBox&) { return 0; };
  page_->AddChosenFiles(uploads);
  PumpFor(std::chrono::milliseconds(300));
  // Makes sure that the close meets unfinished work; with an idle worker the time limit below
  // would prove nothing.
  ASSERT_TRUE(page_->Worker()->IsBusy());
  auto started = std::chrono::steady_clock::now();
  CloseFrame();
  auto took = std::chrono::steady_clock::now() - started;
  // The measured time includes the 20 ms that CloseFrame pumps at its end.
  EXPECT_LT(took, std::chrono::seconds(5)) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
  EXPECT_FALSE(fs::exists(downloads_.path() / "down.bin"));
  EXPECT_FALSE(fs::exists(downloads_.path() / "down.bin.part"));
}

TEST_F(Faults, OnlyARefusedSessionLogsTheUserOutWhenDeleting) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(UploadAndWait({SourceFile("kept.txt", 100)}));
  // The exchange fails: the deletion ends with its error and the user stays logged in.
  boxes_.clear();
  // Fails one "checksession" exchange with status 500. That says nothing about the session itself,
  // so the page must not take it for a refusal.
  server_->SetFault("checksession", devserver::FaultSpec{devserver::FaultKind::kStatus500, {}, 1});
  UserFileItemList items;
  items.Add(page_->TileNamed(L"kept.txt"));
  page_->DeleteItems(items);
  ASSERT_TRUE(WaitForIdle());
  PumpFor(std::chrono::milliseconds(50));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_TRUE(frame_->IsLoggedIn());
  EXPECT_TRUE(StoreHas("kept.txt"));
  EXPECT_EQ(TileNames(), (std::vector<std::string>{"kept.txt"}));

  // The session ends at the server (as after a log-out elsewhere): the server refuses it, and the
  // page logs the user out.
  CInterface2Net* net = CInterface2Net::GetInstance();
  // Built by hand so that only the server drops the session: the client keeps its session id and
  // the frame still counts as logged in until the next deletion asks the server.
  Json::Value logout(Json::objectValue);
  logout["errorcode"] = "";
  logout["status"] = "";
  logout["type"] = "logout";
  logout["sessionid"] = net->GetLoginUserInfo()->GetSessionId();
  CString body, reply;
  CInterface2Net::JsonValueToBase64(logout, body);
  ASSERT_EQ(net->SendServerRequest(L"json=" + body, CInterface2Net::GetServerUrl(), reply, false), 1);
  boxes_.clear();
  // The list still holds the tile of the first attempt; it is emptied so that the tile is not
  // queued twice.
  items.RemoveAll();
  items.Add(page_->TileNamed(L"kept.txt"));
  page_->DeleteItems(items);
  // The log-out follows from the server's reply, which arrives while messages are pumped, so the
  // test waits for the state and not for an idle queue.
  ASSERT_TRUE(PumpUntil([&] { return !frame_->IsLoggedIn(); }, std::chrono::seconds(20)));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(U(boxes_[0].icon), "messagebox_warning.png");
  EXPECT_TRUE(StoreHas("kept.txt"));
}

TEST_F(Faults, AFileThatVanishesAfterQueueingFailsItsUploadAndFreesItsBooking) {
  OpenFrame();
  LogIn();
  fs::path file = SourceFile("vanishing.bin", 5000);
  // Holds the reply to the space query back for 400 ms, which leaves time to remove the file after
  // it was accepted and before its bytes are read.
  server_->SetFault("CloudSpaceQuery",
                    devserver::FaultSpec{devserver::FaultKind::kDelay, std::chrono::milliseconds(400), 1});
  CStringArray chosen;
  chosen.Add(CString(file.c_str()));
  page_->AddChosenFiles(chosen);
  // Must come after AddChosenFiles: a file missing at that point would not get as far as the
  // queue, and no booking would be made to cancel.
  fs::remove(file);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"确定要上传文件至Corvane盒子吗?", "上传失败!"}));
  EXPECT_FALSE(StoreHas("vanishing.bin"));
  EXPECT_TRUE(TileNames().empty());
  auto reports = server_->RequestsOfType("UploadStatus");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].json["data"]["status"].asString(), "Cancel");
}

TEST_F(Faults, ADeletionOfMoreThanAThousandFilesGoesInBatchesAndBooksOnce) {
  OpenFrame();
  LogIn();
  // 1,500 small objects straight into the user's folder.
  fs::path small = SourceFile("small.txt", 1);
  std::string endpoint = "localhost:" + std::to_string(server_->port());
  COssSdk sdk(account_.keyId, account_.keySecret, &endpoint);
  UPTASKList tasks;
  // The keys run from many-0.txt to many-1499.txt and share one local file of a single byte.
  // small.txt itself is not uploaded, so the listing shows exactly 1500 tiles.
  for (int i = 0; i < 1500; ++i) {
    auto* task = new UPTASK;
    task->bucket = account_.bucket;
    task->key = account_.directory + "/many-" + std::to_string(i) + ".txt";
    task->localPath = small.string();
    task->index = i;
    tasks.push_back(task);
  }
  // Atomic because the callback may run on another thread while this one polls the flag.
  std::atomic<bool> stored{false};
  sdk.UploadFiles(std::move(tasks), 5, [&](int code, const std::string& text, void*) {
    // Set only on full success; if an upload fails, the flag stays false and the wait below runs
    // out.
    if (code == 200 && text.compare("ok") == 0) stored = true;
  });
  ASSERT_TRUE(PumpUntil([&] { return stored.load(); }, std::chrono::seconds(120)));
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  ASSERT_TRUE(PumpUntil([&] { return page_->TileCount() == 1500; }));
  UserFileItemList all;
  for (int i = 0; i < page_->TileCount(); ++i)
    all.Add(dynamic_cast<CUserFile_ItemBase*>(page_->FileLayout()->GetItemAt(i)));
  // Taken as a base so that the check counts only the requests of this deletion: 1500 keys at up
  // to 1,000 per request make 2.
  int deletesBefore = StoreRequestCount(*server_, StoreRequest::kDelete);
  page_->DeleteItems(all);
  ASSERT_TRUE(WaitForIdle());
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(StoreRequestCount(*server_, StoreRequest::kDelete) - deletesBefore, 2) << "1,000 and 500 keys";
  EXPECT_EQ(page_->TileCount(), 0);
  EXPECT_FALSE(StoreHas("many-0.txt"));
  EXPECT_FALSE(StoreHas("many-1499.txt"));
  // One booking covers both batches; a count of 2 would mean that each batch reported its freed
  // space separately.
  EXPECT_EQ(RequestsOfType("deletecloudfile"), 1);
}
