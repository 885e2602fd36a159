// Pages, rows and tiles: the page buttons, flowing items, folder geometry and animation steps,
// page slides and the hit tests, against the desktop's numbers.
#include "tests/soft/desktop_fixture.h"

namespace softtest {
namespace {

class Layout : public DesktopTest {};

TEST_F(Layout, PageButtonsAreCentredFortyPixelsApartAndHiddenForOnePage) {
  struct Case {
    int width;
    int pages;
    std::vector<int> xs;
    bool shown;
  } cases[] = {
      {400, 3, {120, 160, 200}, true},  // 400 / 40 = 10, (10 - 3) / 2 = 3, 3 * 40 = 120
      {700, 2, {280, 320}, true},       // 17 - 2 = 15, 15 / 2 = 7
      {700, 1, {320}, false},           // 16 / 2 = 8
      {10, 2, {360, 400}, true},        // a container of 14 pixels or less counts as 810
  };
  for (const auto& c : cases) {
    MakeWindow(c.width);
    for (int i = 0; i < c.pages; ++i) ASSERT_NE(opr_->AddPage(), nullptr);
    if (c.width <= 14) window_->desktop->SetFixedWidth(c.width);
    opr_->LayoutPageButtons();
    for (int i = 0; i < c.pages; ++i) {
      DuiLib::COptionUI* button = opr_->m_arrPages[i]->m_pButton;
      ASSERT_NE(button, nullptr);
      EXPECT_EQ(button->GetFixedXY().cx, c.xs[static_cast<size_t>(i)]) << c.width << " page " << i;
      EXPECT_EQ(button->GetFixedWidth(), 30);
      EXPECT_EQ(button->IsVisible(), c.shown) << c.width;
      EXPECT_EQ(button->IsSelected(), i == 0);
    }
    opr_.reset();
    DestroyWindow(window_->GetHWND());
    window_.reset();
  }
}

TEST_F(Layout, FlowSpillsOntoTheNextPageAndAFullDesktopChangesNothing) {
  MakeWindow();
  FillPages(2, 3);
  COwnSoftItemList list, none;
  for (COwnSoft_ItemBase* item : opr_->m_arrPages[0]->GetItems()) list.Add(item);
  for (int i = 0; i < 13; ++i) list.Add(NewProgram("n" + std::to_string(i)));
  list.InsertAt(4, static_cast<COwnSoft_ItemBase*>(nullptr));  // null entries are skipped
  ASSERT_EQ(opr_->FlowItems(opr_->m_arrPages[0], list, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  EXPECT_EQ(opr_->m_arrPages[0]->GetItemCount(), 15);
  EXPECT_EQ(opr_->m_arrPages[0]->m_arrRows.GetSize(), 3);
  // The 16th item goes to the front of the next page, before that page's own items.
  EXPECT_EQ(Names(opr_->m_arrPages[1]), (std::vector<std::string>{"n12", "p1_0", "p1_1", "p1_2"}));
  for (COwnSoft_SimPage* page : opr_->m_arrPages)
    for (int r = 0; r + 1 < page->m_arrRows.GetSize(); ++r) EXPECT_EQ(page->m_arrRows[r]->m_arrItems.GetSize(), 5);

  // Fourteen full pages: one more item does not fit anywhere, and nothing moves.
  opr_.reset();
  DestroyWindow(window_->GetHWND());
  MakeWindow();
  FillPages(14, 15);
  std::vector<std::vector<std::string>> before;
  for (COwnSoft_SimPage* page : opr_->m_arrPages) before.push_back(Names(page));
  COwnSoftItemList last;
  for (COwnSoft_ItemBase* item : opr_->m_arrPages[13]->GetItems()) last.Add(item);
  COwnSoft_SoftInfo* extra = NewProgram("extra");
  last.Add(extra);
  EXPECT_EQ(opr_->FlowItems(opr_->m_arrPages[13], last, none, COwnSoft_PageOpr::kFlowGrowing), 0);
  COwnSoftItemList first;
  first.Add(extra);
  for (COwnSoft_ItemBase* item : opr_->m_arrPages[0]->GetItems()) first.Add(item);
  EXPECT_EQ(opr_->FlowItems(opr_->m_arrPages[0], first, none, COwnSoft_PageOpr::kFlowGrowing), 0);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(Names(opr_->m_arrPages[i]), before[static_cast<size_t>(i)]) << "page " << i;
  EXPECT_EQ(opr_->m_arrPages.GetSize(), 14);
  delete extra;
}

TEST_F(Layout, ExistingRowsModeKeepsThePagesOwnItemsAndHiddenItemsLeaveASlot) {
  MakeWindow();
  FillPages(1, 12);
  opr_->ShowPage(0);
  COwnSoft_SimPage* page = opr_->m_arrPages[0];
  std::vector<COwnSoft_ItemBase*> items = page->GetItems();
  COwnSoftItemList list, hidden;
  for (int i = 0; i < 4; ++i) list.Add(items[static_cast<size_t>(i)]);
  hidden.Add(items[1]);
  // Items of the page that the list leaves out are taken off it (moved or deleted by the
  // caller): their tiles leave the rows, the items stay alive.
  ASSERT_EQ(opr_->FlowItems(page, list, hidden, COwnSoft_PageOpr::kFlowExistingRows), 1);
  EXPECT_EQ(page->GetItemCount(), 4);
  EXPECT_EQ(page->m_arrRows.GetSize(), 1);
  EXPECT_FALSE(items[1]->GetMainButton()->IsVisible());
  EXPECT_FALSE(items[1]->GetUpdateBadge()->IsVisible());
  EXPECT_TRUE(items[1]->m_pTile->IsVisible());  // an empty slot, still in its row
  EXPECT_TRUE(items[0]->GetMainButton()->IsVisible());
  EXPECT_EQ(page->m_arrRows[0]->GetTileHolder()->GetCount(), 4);
  for (size_t i = 4; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->GetTileHolder(), nullptr);
    delete items[i];
  }
}

TEST_F(Layout, FolderOpensAndClosesWithTheDesktopsHeightsAndSteps) {
  MakeWindow();
  COwnSoft_SimPage* page = opr_->AddPage();
  COwnSoftItemList list, none;
  for (int i = 0; i < 6; ++i) list.Add(NewProgram("a" + std::to_string(i)));
  COwnSoft_FolderInfo* folder = NewFolder("f", 7);
  list.Add(folder);  // second row
  ASSERT_EQ(opr_->FlowItems(page, list, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  opr_->ShowPage(0);
  window_->pm.ReSize_AllControl();
  COwnSoft_SimRowInfo* row = page->m_arrRows[1];
  pauses_.clear();
  opr_->OpenFolder(folder);
  // 7 children in 5 columns: 2 rows, h = 228; (228 + 11) / 11 = 21 steps of 10 ms.
  EXPECT_EQ(pauses_.size(), 21u);
  EXPECT_EQ(row->GetFolderPanel()->GetFixedHeight(), 239);
  EXPECT_EQ(row->GetFolderArea()->GetFixedHeight(), 250);
  EXPECT_EQ(row->m_pControl->GetFixedHeight(), 364);
  EXPECT_FALSE(page->m_arrRows[0]->m_pControl->IsVisible());  // the rows before make room
  EXPECT_TRUE(row->GetFolderArea()->IsVisible());
  EXPECT_EQ(row->GetFolderPanel()->GetCount(), 7);
  EXPECT_EQ(folder->m_bOpen, 1);
  EXPECT_EQ(opr_->m_pOpenFolder, folder);
  window_->pm.ReSize_AllControl();
  EXPECT_EQ(row->GetFolderArrow()->GetPos().left, folder->m_pTile->GetPos().left + 49);
  EXPECT_EQ(row->GetFolderArrow()->GetPos().right, folder->m_pTile->GetPos().left + 65);
  // A child inside the open panel is found by the hit test.
  COwnSoft_ItemBase* hit = nullptr;
  const RECT& child = folder->m_arrChildren[6]->m_pTile->GetPos();
  ASSERT_EQ(opr_->HitTestItem(POINT{child.left + 10, child.top + 10}, hit, 0), 1);
  EXPECT_EQ(hit, folder->m_arrChildren[6]);
  EXPECT_TRUE(opr_->IsFolderFull(folder) == false);

  pauses_.clear();
  opr_->CloseFolder(folder);
  // From 2 * 114 = 228 down by 11 while not below 0: 21 steps.
  EXPECT_EQ(pauses_.size(), 21u);
  EXPECT_EQ(row->GetFolderPanel()->GetFixedHeight(), 11);
  EXPECT_EQ(row->GetFolderArea()->GetFixedHeight(), 114);
  EXPECT_EQ(row->m_pControl->GetFixedHeight(), 114);
  EXPECT_FALSE(row->GetFolderArea()->IsVisible());
  EXPECT_TRUE(page->m_arrRows[0]->m_pControl->IsVisible());
  EXPECT_EQ(folder->m_arrChildren[0]->m_pTile, nullptr);  // children keep no tile
  EXPECT_EQ(opr_->m_pOpenFolder, nullptr);

  // An empty folder still opens one row high.
  COwnSoft_FolderInfo* empty = NewFolder("e", 0);
  COwnSoftItemList more;
  more.Add(empty);
  for (COwnSoft_ItemBase* item : page->GetItems()) more.Add(item);
  ASSERT_EQ(opr_->FlowItems(page, more, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  opr_->OpenFolder(empty);
  COwnSoft_SimRowInfo* emptyRow = page->m_arrRows[0];  // the list goes before the page's own items
  EXPECT_EQ(emptyRow->GetFolderPanel()->GetFixedHeight(), 125);
  EXPECT_EQ(emptyRow->m_pControl->GetFixedHeight(), 250);
}

TEST_F(Layout, SlideMovesBothPagesFiftyPixelsAStep) {
  MakeWindow(810);
  FillPages(2, 1);
  opr_->ShowPage(0);
  window_->pm.ReSize_AllControl();
  ASSERT_EQ(opr_->m_arrPages[0]->m_pControl->GetWidth(), 810);
  pauses_.clear();
  opr_->ShowPage(1);
  EXPECT_EQ(pauses_.size(), 16u);  // 17 steps of 50 (the last 10): a pause after all but the last
  EXPECT_EQ(opr_->m_nCurPage, 1);
  EXPECT_FALSE(opr_->m_arrPages[0]->m_pControl->IsVisible());
  EXPECT_TRUE(opr_->m_arrPages[1]->m_pControl->IsVisible());
  EXPECT_FALSE(opr_->m_arrPages[1]->m_pControl->IsFloat());
  EXPECT_TRUE(opr_->m_arrPages[1]->m_pButton->IsSelected());
  EXPECT_FALSE(opr_->m_arrPages[0]->m_pButton->IsSelected());
  window_->pm.ReSize_AllControl();
  EXPECT_EQ(opr_->m_arrPages[1]->m_pControl->GetPos().left, window_->desktop->GetPos().left);
}

TEST_F(Layout, HitTestsFollowTheBandsAndMargins) {
  MakeWindow();
  FillPages(1, 3);
  opr_->ShowPage(0);
  window_->pm.ReSize_AllControl();
  const RECT p = opr_->m_arrPages[0]->m_pControl->GetPos();
  const int L = p.left, R = p.right, T = p.top, B = p.bottom, y = (T + B) / 2;
  struct Edge {
    int x, y;
    bool hit;
    int side;
  } edges[] = {
      {L - 15, y, true, 1}, {L - 16, y, false, 0}, {L + 29, y, true, 1}, {L + 30, y, false, 0},
      {R - 30, y, true, 0}, {R + 4, y, true, 0},   {R + 5, y, false, 0}, {R + 6, y, false, 0},
      {L - 10, y, true, 1}, {L, B, false, 0},      {L, T, true, 1},
  };
  for (const auto& e : edges) {
    int side = -1;
    EXPECT_EQ(opr_->HitTestPageEdge(POINT{e.x, e.y}, side), e.hit) << e.x - L << "," << e.y - T;
    if (e.hit) {
      EXPECT_EQ(side, e.side) << e.x - L;
    }
  }
  COwnSoft_ItemBase* second = opr_->m_arrPages[0]->GetItems()[2];  // the last of its row
  const RECT t = second->m_pTile->GetPos();
  ASSERT_EQ(t.right - t.left, 114);
  ASSERT_EQ(t.bottom - t.top, 114);
  struct Probe {
    POINT pt;
    int margin;
    bool found;
  } probes[] = {
      {{t.left + 1, t.top + 1}, 0, true},     {{t.right + 1, t.top + 50}, 0, false},
      {{t.right + 1, t.top + 50}, 3, true},  // 2 pixels outside
      {{t.left + 50, t.bottom + 2}, 3, true}, {{t.left + 50, t.bottom + 2}, 0, false},
  };
  for (const auto& pr : probes) {
    COwnSoft_ItemBase* hit = nullptr;
    int found = opr_->HitTestItem(pr.pt, hit, pr.margin);
    EXPECT_EQ(found != 0, pr.found) << pr.pt.x - t.left << "," << pr.pt.y - t.top << " margin " << pr.margin;
    if (pr.found && found) {
      EXPECT_EQ(hit, second);
    }
  }
  EXPECT_TRUE(opr_->IsInPageArea(POINT{R - 1, y}));  // no scroll range: the whole page
  EXPECT_FALSE(opr_->IsInPageArea(POINT{R, y}));
  EXPECT_FALSE(opr_->IsInPageArea(POINT{L, B}));
}

}  // namespace
}  // namespace softtest
