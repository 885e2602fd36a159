// What the user does to desktop items: delete (with the do-not-ask option), delete folders,
// rename, create folders, add items, run, edit mode and the removal of empty pages, each read
// back from SoftIndex.xml where the desktop saves.
#include <openssl/evp.h>

#include <chrono>
#include <thread>

#include "core/settings.h"
#include "net/categorys_list.h"
#include "net/run_soft_info.h"
#include "soft/desktop_programs.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"

namespace softtest {
namespace {

class Operations : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    qxtest::WriteFileBytes(env_.softInfo() / "System.ini", "[check]\r\ndelicon=0\r\n");  // seeded at start-up
    MakeWindow();
  }
  // Page `p` of the operator shown, with its layout computed.
  void Show(int p) {
    opr_->ShowPage(p);
    window_->pm.ReSize_AllControl();
  }
  POINT CentreOf(const COwnSoft_ItemBase* item) const {
    const RECT& r = item->m_pTile->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The desktop as the saved file holds it, read back into a fresh operator: names per page.
  std::vector<std::vector<std::string>> Reloaded() {
    COwnSoft_PageOpr fresh;
    fresh.m_pContainer = window_->desktop;
    EXPECT_EQ(fresh.LoadSoftIndex(), 1);
    std::vector<std::vector<std::string>> pages;
    for (COwnSoft_SimPage* page : fresh.m_arrPages) pages.push_back(Names(page));
    return pages;
  }
  PromptScript prompts_;
};

TEST_F(Operations, DeletingAnIconAsksUnlessTheUserSaidNotToAndKeepsTheTickOnlyOnConfirm) {
  FillPages(1, 4);
  Show(0);
  auto items = opr_->m_arrPages[0]->GetItems();
  // Cancelled with the box ticked: the item stays and the tick is not kept.
  prompts_.answers = {{false, true}};
  opr_->DeleteIcon(items[0]);
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"p0_0", "p0_1", "p0_2", "p0_3"}));
  EXPECT_EQ(GetCheckOption(L"delicon"), 0);
  // Confirmed with the box ticked: gone, the tick kept, the file saved without it.
  prompts_.answers = {{true, true}};
  opr_->DeleteIcon(items[1]);
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"p0_0", "p0_2", "p0_3"}));
  EXPECT_EQ(GetCheckOption(L"delicon"), 1);
  EXPECT_EQ(Reloaded(), (std::vector<std::vector<std::string>>{{"p0_0", "p0_2", "p0_3"}}));
  // From now on no question.
  opr_->DeleteIcon(items[0]);
  EXPECT_EQ(prompts_.asked, (std::vector<std::string>{"确定要删除软件图标吗? [x]", "确定要删除软件图标吗? [x]"}));
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"p0_2", "p0_3"}));
}

TEST_F(Operations, DeletingAFolderAsksAboutItsProgramsAndCancelKeepsEverything) {
  COwnSoft_SimPage* page = opr_->AddPage();
  COwnSoftItemList list, none;
  COwnSoft_FolderInfo* full = NewFolder("full", 3);
  COwnSoft_FolderInfo* empty = NewFolder("empty", 0);
  list.Add(NewProgram("a"));
  list.Add(full);
  list.Add(empty);
  ASSERT_EQ(opr_->FlowItems(page, list, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  Show(0);
  opr_->OpenFolder(full);
  prompts_.answers = {{false, false}};
  opr_->DeleteFolderAt(CentreOf(full));
  EXPECT_EQ(Names(page), (std::vector<std::string>{"a", "full", "empty"}));
  EXPECT_EQ(full->m_arrChildren.GetSize(), 3);
  EXPECT_EQ(full->m_bOpen, 0);  // closed before the question
  window_->pm.ReSize_AllControl();
  prompts_.answers = {{true, false}, {true, true}};
  opr_->DeleteFolderAt(CentreOf(full));
  window_->pm.ReSize_AllControl();
  opr_->DeleteFolder(empty);  // an empty folder: the icon question with its do-not-ask box
  EXPECT_EQ(Names(page), (std::vector<std::string>{"a"}));
  EXPECT_EQ(prompts_.asked, (std::vector<std::string>{"文件夹内有软件，确定要删除文件夹及文件夹内的软件吗?",
                                                      "文件夹内有软件，确定要删除文件夹及文件夹内的软件吗?",
                                                      "确定要删除软件图标吗? [x]"}));
  EXPECT_EQ(GetCheckOption(L"delicon"), 1);
  opr_->DeleteFolderAt(POINT{-5, -5});  // nothing there
  EXPECT_EQ(Names(page), (std::vector<std::string>{"a"}));
}

TEST_F(Operations, TheLastItemOfAPageTakesThePageAlongAndTheLastOfAFolderLeavesItEmpty) {
  FillPages(3, 1);
  Show(2);
  opr_->DeleteIcon(opr_->m_arrPages[2]->GetItems()[0]);
  EXPECT_EQ(opr_->m_arrPages.GetSize(), 2);
  EXPECT_EQ(opr_->m_nCurPage, 1);
  EXPECT_TRUE(opr_->m_arrPages[1]->m_pControl->IsVisible());

  COwnSoft_FolderInfo* folder = NewFolder("f", 1);
  COwnSoftItemList list;
  list.Add(folder);
  ASSERT_EQ(opr_->AppendItems(list), 1);
  window_->pm.ReSize_AllControl();
  opr_->OpenFolder(folder);
  COwnSoft_ItemBase* child = folder->m_arrChildren[0];
  EXPECT_EQ(opr_->RemoveItem(child), 0);  // inside a folder
  EXPECT_EQ(folder->m_arrChildren.GetSize(), 0);
  EXPECT_EQ(opr_->GetFolderPanel(folder)->GetCount(), 0);  // no stale tile in the open panel
  EXPECT_EQ(Names(opr_->m_arrPages[1]), (std::vector<std::string>{"p1_0", "f"}));

  // With one page left it stays, even empty.
  opr_->DeleteIcon(opr_->m_arrPages[1]->GetItems()[1]);
  opr_->DeleteIcon(opr_->m_arrPages[1]->GetItems()[0]);
  opr_->DeleteIcon(opr_->m_arrPages[0]->GetItems()[0]);
  EXPECT_EQ(opr_->m_arrPages.GetSize(), 1);
  EXPECT_EQ(opr_->m_arrPages[0]->GetItemCount(), 0);
  EXPECT_EQ(opr_->m_nCurPage, 0);
}

TEST_F(Operations, RenameKeepsANameForEmptyTextAndStoresNamesOutsideGbk) {
  COwnSoft_SimPage* page = opr_->AddPage();
  COwnSoftItemList list, none;
  COwnSoft_FolderInfo* folder = NewFolder("工具", 1);
  list.Add(folder);
  ASSERT_EQ(opr_->FlowItems(page, list, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  Show(0);
  const POINT at = CentreOf(folder);
  struct Case {
    std::string edit, name;
  } cases[] = {
      {"   ", "工具"},                    // empty after trimming: the folder keeps its name
      {"工具", "工具"},                   // the same name
      {"  图纸 😀 한글 ", "图纸 😀 한글"},  // characters GBK has no form for
  };
  for (const auto& c : cases) {
    prompts_.edits = {c.edit};
    opr_->RenameFolder(at);
    EXPECT_EQ(U(folder->m_strName), c.name) << c.edit;
    EXPECT_EQ(U(CString(folder->GetMainButton()->GetText().GetString())), c.name) << c.edit;
  }
  EXPECT_EQ(prompts_.asked.front(), "编辑文件夹名称: 工具");
  prompts_.edits.clear();
  opr_->RenameFolder(at);  // cancelled
  EXPECT_EQ(U(folder->m_strName), "图纸 😀 한글");
  // The name survives the GB2312 file.
  COwnSoft_PageOpr fresh;
  fresh.m_pContainer = window_->desktop;
  ASSERT_EQ(fresh.LoadSoftIndex(), 1);
  EXPECT_EQ(U(fresh.m_arrPages[0]->GetItems()[0]->m_strName), "图纸 😀 한글");
}

TEST_F(Operations, NewFoldersGoToTheEndAndAFullDesktopOrFolderRefusesMore) {
  FillPages(2, 15);
  Show(0);
  opr_->NewFolder();
  EXPECT_EQ(opr_->m_arrPages.GetSize(), 3);
  EXPECT_EQ(opr_->m_nCurPage, 2);
  EXPECT_EQ(Names(opr_->m_arrPages[2]), (std::vector<std::string>{"新建文件夹"}));

  opr_.reset();
  DestroyWindow(window_->GetHWND());
  MakeWindow();
  FillPages(14, 15);
  Show(0);
  opr_->NewFolder();  // the folder that finds no place is not kept (ASan sees a leak otherwise)
  EXPECT_EQ(prompts_.told, (std::vector<std::string>{"软件管理空间已满，无法插入!"}));
  EXPECT_EQ(opr_->m_arrPages[13]->GetItemCount(), 15);

  // Into an open folder until it is full (twice its columns).
  COwnSoft_SimPage* first = opr_->m_arrPages[0];
  COwnSoft_ItemBase* last = first->GetItems()[14];
  COwnSoft_FolderInfo* folder = NewFolder("f", 9);
  auto items = first->GetItems();
  items[14] = folder;
  COwnSoftItemList list, none;
  for (COwnSoft_ItemBase* item : items) list.Add(item);
  ASSERT_EQ(opr_->FlowItems(first, list, none, COwnSoft_PageOpr::kFlowExistingRows), 1);
  delete last;
  window_->pm.ReSize_AllControl();
  opr_->OpenFolder(folder);
  COwnSoftItemList more;
  more.Add(NewProgram("x"));
  more.Add(NewProgram("y"));
  EXPECT_EQ(opr_->AddItems(more), 1);  // 9 < 10: all of them go in, past the limit
  EXPECT_EQ(folder->m_arrChildren.GetSize(), 11);
  EXPECT_EQ(opr_->GetFolderPanel(folder)->GetCount(), 11);
  COwnSoftItemList refused;
  refused.Add(NewProgram("z"));
  EXPECT_EQ(opr_->AddItems(refused), 0);
  EXPECT_EQ(prompts_.told.back(), "抱歉! 文件夹已满。");
  EXPECT_EQ(folder->m_arrChildren.GetSize(), 11);
}

TEST_F(Operations, LeavingEditModeRemovesEmptyPagesAndBadgesFollowTheMode) {
  FillPages(1, 2);
  ASSERT_NE(opr_->AddPage(), nullptr);
  ASSERT_NE(opr_->AddPage(), nullptr);
  Show(0);
  auto items = opr_->m_arrPages[0]->GetItems();
  opr_->SetEditMode(1);
  EXPECT_TRUE(items[0]->GetDeleteBadge()->IsVisible());
  EXPECT_EQ(opr_->m_arrPages.GetSize(), 3);
  opr_->SetEditMode(0);
  EXPECT_FALSE(items[0]->GetDeleteBadge()->IsVisible());
  EXPECT_EQ(opr_->m_arrPages.GetSize(), 1);
}

TEST_F(Operations, RunStartsTheProgramAndAMissingOneOffersRemoval) {
  COwnSoft_SimPage* page = opr_->AddPage();
  COwnSoftItemList list, none;
  // A real program that leaves a mark, started directly.
  const std::filesystem::path marker = programs_.path() / "ran";
  const std::filesystem::path script = programs_.path() / "mark";
  qxtest::WriteFileBytes(script, "#!/bin/sh\necho ran > '" + marker.string() + "'\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  COwnSoft_SoftInfo* tool =
      NewUserProgram(opr_.get(), UserProgramRecord(L"mark", L"SoftLogIcon.png", W(script.string())));
  COwnSoft_SoftInfo* gone = NewProgram("gone");
  list.Add(tool);
  list.Add(gone);
  ASSERT_EQ(opr_->AppendItems(list), 1);
  Show(0);
  opr_->SetItemUpdateFlag(tool, 1);
  opr_->RunItem(tool);
  EXPECT_EQ(tool->m_bUpdate, 0);
  for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(std::filesystem::exists(marker));

  std::filesystem::remove(U(gone->m_record.RunPath));
  prompts_.answers = {{false, false}, {true, false}};
  opr_->RunItem(gone);
  EXPECT_EQ(Names(page), (std::vector<std::string>{"mark", "gone"}));
  opr_->RunItem(gone);
  EXPECT_EQ(Names(page), (std::vector<std::string>{"mark"}));
  EXPECT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(prompts_.asked[0], "没有找到可执行程序，是否删除快捷方式?");
}

// The usage report's body ("json=" + Base64, wrapped every 76 characters) as its JSON text.
std::string ReportJson() {
  CString body;
  CQXBoxRunSoftInfoOpr::GetInstance()->MakePostSoftInfo(body);
  std::string b64;
  for (char c : U(body).substr(5))
    if (c != '\r' && c != '\n') b64 += c;
  std::string json(b64.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(json.data()),
                          reinterpret_cast<const unsigned char*>(b64.data()), static_cast<int>(b64.size()));
  json.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return json;
}

TEST_F(Operations, StartingAProductCountsItsCategoryAndAUsersOwnProgramCountsNothing) {
  CQXBoxRunSoftInfoOpr::ReopenForTesting();
  CQXCategorysList& list = CInterface2Net::GetInstance()->GetCategorysList();
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
  second->Id = 7301;
  auto* soft = new CQXCategorysList::CQX_SimSoftInfo;
  soft->id = 2001;
  second->m_arrSoft.Add(soft);
  first->m_arrSecond.Add(second);
  list.m_arrCategory.Add(first);
  const std::filesystem::path script = programs_.path() / "product";
  qxtest::WriteFileBytes(script, "#!/bin/sh\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  COwnSoftItemList items;
  auto* product = NewUserProgram(opr_.get(), UserProgramRecord(L"product", L"SoftLogIcon.png", W(script.string())));
  product->m_record.SoftType = 2001;
  auto* mine = NewUserProgram(opr_.get(), UserProgramRecord(L"mine", L"SoftLogIcon.png", W(script.string())));
  items.Add(product);
  items.Add(mine);
  opr_->AddPage();
  ASSERT_EQ(opr_->AppendItems(items), 1);
  ReportJson();  // empties what start-up counted
  opr_->RunItem(mine);
  EXPECT_EQ(ReportJson().find("7301"), std::string::npos);
  opr_->RunItem(product);
  opr_->RunItem(product);
  const std::string json = ReportJson();
  EXPECT_NE(json.find(R"("softruninfo":[{"count":2,"seccategoryid":7301}])"), std::string::npos) << json;
}

}  // namespace
}  // namespace softtest
