// The cloud files page through its whole road against the local server and object store: log-in
// and listing, uploads of several sizes (stored bytes checked with md5sum), downloads back into a
// folder (compared byte for byte), deletion with the server's booking, and the share link fetched
// with curl.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cloud/oss_sdk.h"
#include "net/interface2net.h"
#include "net/login_user_info.h"
#include "shell/callback_message.h"
#include "shell/user_info_popup.h"
#include "tests/userfiles/cloud_fixture.h"
#include "tests/userfiles/store_access.h"
#include "userfiles/cloud_commands.h"
#include "userfiles/download_container_dlg.h"
#include "userfiles/oss_file_opr.h"
#include "userfiles/own_file_page_opr.h"
#include "userfiles/share_dlg.h"

namespace fs = std::filesystem;
using namespace userfilestest;

namespace {

std::string CommandOutput(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

UserFileItemList TilesNamed(CUserFile_TabPage* page, std::initializer_list<const char*> names) {
  UserFileItemList items;
  for (const char* name : names)
    if (CUserFile_ItemBase* tile = page->TileNamed(W(name))) items.Add(tile);
  return items;
}

// One piece of listing `listing` as the worker posts it, with files of one byte.
std::unique_ptr<OSSINFO> ListingPiece(unsigned listing, int result, bool more,
                                      std::initializer_list<const char*> names) {
  auto info = std::make_unique<OSSINFO>();
  info->listing = listing;
  info->result = result;
  info->more = more;
  for (const char* name : names) info->files.Add(new COssFileInfo(L"/", W(name), L"2026-01-01T00:00:00.000Z", L"1"));
  return info;
}

}  // namespace

class PageFlow : public CloudPageTest {
 protected:
  // Stores `count` one-byte objects "f000.txt", ... in the user's folder, straight to the store.
  void FillFolder(int count) {
    const fs::path one = SourceFile("one.txt", 1);
    const std::string endpoint = "localhost:" + std::to_string(server_->port());
    COssSdk sdk(account_.keyId, account_.keySecret, &endpoint);
    UPTASKList tasks;
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d.txt", i);
      auto* task = new UPTASK;
      task->bucket = account_.bucket;
      task->key = account_.directory + "/" + name;
      task->localPath = one.string();
      task->index = i;
      tasks.push_back(task);
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    sdk.UploadFiles(std::move(tasks), 5, [finished](int code, const std::string& text, void*) {
      if (code == 200 && text == "ok") *finished = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return finished->load(); }));
  }
};

// A folder of several pages: the tiles of each page are built as it comes, and the page ends as
// one whole listing would leave it, also when listings overlap or the last page fails.
TEST_F(PageFlow, AListingOfSeveralPagesEndsAsOneWholeListing) {
  OpenFrame();
  LogIn();
  FillFolder(230);
  std::vector<std::string> expected;
  for (int i = 0; i < 230; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%03d.txt", i);
    expected.push_back(name);
  }
  ASSERT_TRUE(WaitForIdle());
  const unsigned before = page_->ListingShown().number;
  // Two listings at once: the pages of the earlier one stop counting once the later has begun.
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  ASSERT_TRUE(PumpUntil([&] { return page_->ListingShown().number == before + 2 && !page_->ListingShown().open; }));
  PumpFor(std::chrono::milliseconds(200));  // whatever the earlier listing still sends
  EXPECT_EQ(TileNames(), expected);
  EXPECT_TRUE(BoxTexts().empty());

  // The third page breaks off: the tiles of the first two go as well, and the user is told.
  AddStoreFault(*server_, StoreRequest::kList, StoreFault::kCutBody, 3, 1);
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  ASSERT_TRUE(PumpUntil([&] { return !boxes_.empty(); }));
  EXPECT_TRUE(TileNames().empty());
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"抱歉! 文件夹信息获取失败，请确认电脑网络或时间是否正确，并重新登录。"}));
}

// The box that tells of a failed listing runs a modal loop, in which the first page of a later
// listing can arrive: once the box is closed, that listing goes on as if the failure had not been.
TEST_F(PageFlow, AFailedListingLeavesTheListingBegunWhileItsBoxWasOpen) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(WaitForIdle());
  const unsigned failed = page_->ListingShown().number + 1;
  answer_ = [&](const UserFileBox&) {
    COwnFile_PageOpr::BuildFilePage(page_, *ListingPiece(failed + 1, 1, true, {"a.txt", "b.txt"}));
    return 0;
  };
  COwnFile_PageOpr::BuildFilePage(page_, *ListingPiece(failed, 0, false, {}));
  answer_ = [](const UserFileBox&) { return 0; };
  EXPECT_TRUE(page_->ListingShown().open);
  COwnFile_PageOpr::BuildFilePage(page_, *ListingPiece(failed + 1, 1, false, {"c.txt"}));
  EXPECT_EQ(TileNames(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(page_->ListingShown().number, failed + 1);
  EXPECT_FALSE(page_->ListingShown().open);
  EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PageFlow, UploadDownloadDeleteAndShareAgainstTheLocalStore) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(TileNames().empty()) << "the demo user starts with an empty folder";

  struct Sample {
    std::string name;
    uint64_t size;
  } samples[] = {{"one.bin", 1}, {"mebi plus one.bin", 1048577}, {"thirty.bin", 30u * 1048576}};
  std::vector<fs::path> paths;
  for (const Sample& s : samples) paths.push_back(SourceFile(s.name, s.size));
  answer_ = [](const UserFileBox&) { return 0; };
  ASSERT_TRUE(UploadAndWait(paths));
  // Blanks became "-"; one confirmation for the three files.
  EXPECT_EQ(TileNames(), (std::vector<std::string>{"one.bin", "mebi-plus-one.bin", "thirty.bin"}));
  ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"确定要上传文件至Corvane盒子吗?"}));
  const char* stored[] = {"one.bin", "mebi-plus-one.bin", "thirty.bin"};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_TRUE(StoreHas(stored[i])) << stored[i];
    EXPECT_EQ(Md5sumOf(StoredObject(stored[i])), Md5sumOf(paths[i])) << stored[i];
  }
  auto reports = server_->RequestsOfType("UploadStatus");
  ASSERT_EQ(reports.size(), 3u);
  for (const auto& r : reports) EXPECT_EQ(r.json["data"]["status"].asString(), "Ok");
  EXPECT_GT(CInterface2Net::GetInstance()->GetLoginUserInfo()->GetUsedSpace(), 30.0);

  // A fresh listing shows the stored files.
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  ASSERT_TRUE(PumpUntil([&] { return TileNames().size() == 3 && RequestsOfType("getuserinfo") >= 2; }));

  // Save the three into a folder of their own and compare the bytes.
  boxes_.clear();
  DuiLib::CContainerUI* layout = page_->FileLayout();
  page_->OnItemClick(dynamic_cast<CUserFile_ItemBase*>(layout->GetItemAt(0)), false, false);
  page_->OnItemClick(dynamic_cast<CUserFile_ItemBase*>(layout->GetItemAt(2)), false, true);
  ASSERT_EQ(page_->Selection().GetSize(), 3);
  UserFileItemList all;
  all.Copy(page_->Selection());
  page_->DownloadItems(all, true);
  ASSERT_TRUE(WaitForIdle());
  for (size_t i = 0; i < 3; ++i) {
    fs::path saved = downloads_.path() / stored[i];
    ASSERT_TRUE(fs::exists(saved)) << saved;
    EXPECT_EQ(Md5sumOf(saved), Md5sumOf(paths[i])) << stored[i];
    EXPECT_FALSE(fs::exists(saved.string() + ".part"));
  }
  ASSERT_EQ(BoxTexts(), (std::vector<std::string>{"3 个已完成下载"}));

  // Downloading one again does not replace the first copy: it comes as name_1.
  boxes_.clear();
  UserFileItemList one = TilesNamed(page_, {"one.bin"});
  page_->DownloadItems(one, true);
  ASSERT_TRUE(WaitForIdle());
  EXPECT_TRUE(fs::exists(downloads_.path() / "one.bin_1"));
  ASSERT_EQ(BoxTexts(), (std::vector<std::string>{" “one.bin_1” 已完成下载"}));

  // The share link is the object's public address; curl fetches the same bytes.
  CStringArray names, urls;
  names.Add(L"mebi-plus-one.bin");
  page_->Worker()->GetDownloadUrls(names, urls, CInterface2Net::GetInstance()->GetBucketName(),
                                   CInterface2Net::GetInstance()->GetCloudDirectory());
  ASSERT_EQ(urls.GetSize(), 1);
  std::string link = U(EncodeShareLink(urls[0]));
  EXPECT_EQ(link, "http://" + account_.bucket + ".localhost:" + std::to_string(server_->port()) + "/" +
                      account_.directory + "/mebi-plus-one.bin");
  fs::path fetched = sources_.path() / "curl.bin";
  CommandOutput("curl -s -o '" + fetched.string() + "' --resolve " + account_.bucket +
                ".localhost:" + std::to_string(server_->port()) + ":127.0.0.1 '" + link + "'");
  EXPECT_EQ(Md5sumOf(fetched), Md5sumOf(paths[1]));

  // Delete two: they leave the store and the tiles, and the server books the freed space once.
  double usedBefore = CInterface2Net::GetInstance()->GetLoginUserInfo()->GetUsedSpace();
  UserFileItemList two = TilesNamed(page_, {"one.bin", "thirty.bin"});
  page_->DeleteItems(two);
  ASSERT_TRUE(WaitForIdle());
  PumpFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(StoreHas("one.bin"));
  EXPECT_FALSE(StoreHas("thirty.bin"));
  EXPECT_TRUE(StoreHas("mebi-plus-one.bin"));
  EXPECT_EQ(TileNames(), (std::vector<std::string>{"mebi-plus-one.bin"}));
  auto freed = server_->RequestsOfType("deletecloudfile");
  ASSERT_EQ(freed.size(), 1u);
  EXPECT_NEAR(freed[0].json["data"]["filesize"].asDouble(), 30.0 + 1.0 / 1048576, 1e-6);
  EXPECT_LT(CInterface2Net::GetInstance()->GetLoginUserInfo()->GetUsedSpace(), usedBefore);
}

TEST_F(PageFlow, UploadAdmissionRefusesWhatCannotGoUpAndNamesDuplicatesUniquely) {
  OpenFrame();
  LogIn();
  fs::path abc = SourceFile("a b+c.txt", 10);
  fs::path readme = SourceFile("README", 5);
  fs::path empty = SourceFile("empty.txt", 0);
  fs::path shortcut = SourceFile("x.LNK", 5);
  fs::path locked = SourceFile("locked.txt", 5);
  fs::permissions(locked, fs::perms::owner_read);
  fs::path folder = sources_.path() / "folder";
  fs::create_directory(folder);
  fs::path noGbk = SourceFile("emoji\xF0\x9F\x98\x80.txt", 5);

  ASSERT_TRUE(UploadAndWait({shortcut, abc, folder, locked, empty, noGbk, readme}));
  std::vector<std::string> texts = BoxTexts();
  ASSERT_EQ(texts.size(), 6u) << "one box per refusal and one confirmation";
  EXPECT_EQ(texts[0], "“x.LNK”为快捷方式，暂不支持上传lnk文件");
  EXPECT_EQ(texts[1], "确定要上传文件至Corvane盒子吗?");
  EXPECT_EQ(texts[2], "暂不支持上传文件夹!");
  EXPECT_EQ(texts[3], "“locked.txt”文件已经打开，请关闭文件并重新上传");
  EXPECT_EQ(texts[4], "空文件无法上传!");
  EXPECT_EQ(texts[5], "“emoji\xF0\x9F\x98\x80.txt”文件名含有无法上传的字符，请改名后重新上传");
  EXPECT_EQ(TileNames(), (std::vector<std::string>{"a-b-c.txt", "README"}));

  boxes_.clear();
  ASSERT_TRUE(UploadAndWait({abc, readme}));
  ASSERT_TRUE(UploadAndWait({abc}));
  EXPECT_EQ(TileNames(),
            (std::vector<std::string>{"a-b-c.txt", "README", "a-b-c(1).txt", "(1)README", "a-b-c(2).txt"}));
  for (const char* name : {"a-b-c.txt", "README", "a-b-c(1).txt", "(1)README", "a-b-c(2).txt"})
    EXPECT_TRUE(StoreHas(name)) << name;

  // Cancelling the confirmation queues nothing.
  boxes_.clear();
  answer_ = [](const UserFileBox&) { return 6; };
  ASSERT_TRUE(UploadAndWait({abc}));
  EXPECT_EQ(TileNames().size(), 5u);
  EXPECT_EQ(BoxTexts().size(), 1u);
}

TEST_F(PageFlow, SelectionFollowsClicksCtrlAndShiftAndSkipsTilesInJobs) {
  OpenFrame();
  LogIn();
  std::vector<fs::path> paths;
  for (int i = 0; i < 7; ++i) paths.push_back(SourceFile("t" + std::to_string(i) + ".txt", 3));
  ASSERT_TRUE(UploadAndWait(paths));
  ASSERT_TRUE(HasTiles(7));
  auto tile = [&](int i) { return page_->TileNamed(W("t" + std::to_string(i) + ".txt")); };
  auto selected = [&] {
    std::vector<std::string> names;
    for (int i = 0; i < page_->Selection().GetSize(); ++i) names.push_back(U(page_->Selection()[i]->m_strName));
    return names;
  };
  page_->OnItemClick(tile(5), false, false);
  EXPECT_EQ(selected(), (std::vector<std::string>{"t5.txt"}));
  page_->OnItemClick(tile(2), false, true);  // backwards from the anchor
  EXPECT_EQ(selected(), (std::vector<std::string>{"t5.txt", "t4.txt", "t3.txt", "t2.txt"}));
  page_->OnItemClick(tile(6), false, true);  // forwards; the earlier range goes
  EXPECT_EQ(selected(), (std::vector<std::string>{"t5.txt", "t6.txt"}));
  EXPECT_FALSE(tile(3)->IsSelected());
  page_->OnItemClick(tile(0), true, false);  // Ctrl adds
  page_->OnItemClick(tile(6), true, false);  // and toggles off
  EXPECT_EQ(selected(), (std::vector<std::string>{"t5.txt", "t0.txt"}));
  DuiLib::CControlUI* share = page_->FindSubControl(L"FileShare");
  ASSERT_NE(share, nullptr);
  EXPECT_FALSE(share->IsEnabled()) << "share needs exactly one file";
  page_->OnItemClick(nullptr, false, false);
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(share->IsEnabled());

  // A tile in a job ignores clicks and is skipped by a Shift range.
  UserFileItemList busy;
  busy.Add(tile(3));
  page_->Worker()->AddDownloadJobs(busy, CString(downloads_.path().c_str()));
  page_->OnItemClick(tile(3), false, false);
  EXPECT_TRUE(selected().empty());
  page_->OnItemClick(tile(1), false, false);
  page_->OnItemClick(tile(4), false, true);
  EXPECT_EQ(selected(), (std::vector<std::string>{"t1.txt", "t2.txt", "t4.txt"}));
  ASSERT_TRUE(WaitForIdle());
}

TEST_F(PageFlow, ContextMenuOffersWhatTheTileUnderThePointAllows) {
  OpenFrame();
  LogIn();
  ASSERT_TRUE(UploadAndWait({SourceFile("a.txt", 3), SourceFile("b.txt", 3)}));
  ASSERT_EQ(TileNames(), (std::vector<std::string>{"a.txt", "b.txt"})) << ::testing::PrintToString(BoxTexts());
  frame_->GetPaintManager().ReDraw_AllControl();  // lays the tiles out
  auto ids = [&](POINT pt, bool& open) {
    std::vector<UINT> out;
    for (const UserFileMenuItem& item : page_->PrepareContextMenu(pt, open)) out.push_back(item.id);
    return out;
  };
  RECT a = page_->TileNamed(L"a.txt")->GetPos();
  RECT b = page_->TileNamed(L"b.txt")->GetPos();
  RECT layout = page_->FileLayout()->GetPos();
  POINT onA{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  POINT onB{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  POINT empty{layout.right - 5, layout.bottom - 5};
  bool open = false;
  EXPECT_EQ(ids(onA, open), (std::vector<UINT>{kCmdDeleteFiles, kCmdDownloadFiles, kCmdShareFile, kCmdSaveFilesAs}));
  EXPECT_TRUE(open);
  page_->OnItemClick(page_->TileNamed(L"b.txt"), true, false);  // two selected
  EXPECT_EQ(ids(onB, open), (std::vector<UINT>{kCmdDeleteFiles, kCmdDownloadFiles, kCmdSaveFilesAs}));
  EXPECT_EQ(ids(empty, open), (std::vector<UINT>{kCmdUploadFiles, kCmdRefreshList}));
  EXPECT_TRUE(page_->Selection().IsEmpty());
  EXPECT_TRUE(ids(POINT{layout.left - 1, layout.top - 1}, open).empty());
  EXPECT_FALSE(open);
  // While a job runs there is no "删除"; on the job's own tile no menu at all.
  UserFileItemList busy;
  busy.Add(page_->TileNamed(L"b.txt"));
  page_->Worker()->AddDownloadJobs(busy, CString(downloads_.path().c_str()));
  EXPECT_TRUE(ids(onB, open).empty());
  EXPECT_FALSE(open);
  EXPECT_EQ(ids(onA, open), (std::vector<UINT>{kCmdDownloadFiles, kCmdShareFile, kCmdSaveFilesAs}));
  ASSERT_TRUE(WaitForIdle());
}

TEST_F(PageFlow, AFileFoundAlreadyGoneRefillsTheUserInfoPopup) {
  struct CountingPopup : IUserInfoPopup {
    HWND GetPopupHwnd() const override { return nullptr; }
    void SetAnchor(const RECT&) override {}
    void UpdateInfo() override { ++updates; }
    void ShowPopup(bool) override {}
    int updates = 0;
  } popup;
  OpenFrame();
  LogIn();
  IUserInfoPopup* before = frame_->GetUserInfoPopup();
  frame_->SetUserInfoPopup(&popup);
  CCallBakMessage_Base gone;
  gone.page = page_;
  gone.result = kDeleteAlreadyGone;
  gone.SetText(L"files/gone.bin");
  page_->OnCommand(kResDeleteResult, &gone);
  frame_->SetUserInfoPopup(before);
  EXPECT_EQ(popup.updates, 1);
}
