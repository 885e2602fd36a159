// Drag moves as the user makes them: swap and insert in a page, into a closed folder, inside and
// out of an open folder, across pages at the edge bands, and on a full desktop where a move must
// change nothing; each kind read back from SoftIndex.xml after the drop saved it.
#include <map>

#include "core/ole_drop_target.h"
#include "core/settings.h"
#include "soft/own_soft_tab_page.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"
#include "tests/soft/scripted_drag.h"

namespace softtest {
namespace {

class DragMoves : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    qxtest::WriteFileBytes(env_.softInfo() / "System.ini", "[check]\r\ndelicon=0\r\n");
    MakeWindow();
    MakePage();
  }
  // The page's own operator over the test window's desktop, filled like FillPages.
  COwnSoft_PageOpr& Opr() {
    COwnSoft_PageOpr& opr = page_->GetPageOpr();
    opr.m_pContainer = window_->desktop;
    return opr;
  }
  void Fill(int pages, int perPage) {
    for (int p = 0; p < pages; ++p) {
      COwnSoft_SimPage* page = Opr().AddPage();
      ASSERT_NE(page, nullptr);
      COwnSoftItemList items, none;
      for (int i = 0; i < perPage; ++i) items.Add(Program("p" + std::to_string(p) + "_" + std::to_string(i)));
      ASSERT_EQ(Opr().FlowItems(page, items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
    }
    Show(0);
  }
  COwnSoft_SoftInfo* Program(const std::string& name) {
    auto* item = new COwnSoft_SoftInfo(&Opr());
    item->AttachControl(CreateItemTile(&window_->pm));
    CDesktopSoftRecord r;
    r.SoftName = W(name);
    r.RunPath = DesktopTest::Program(name);
    r.IconPath = L"SoftLogIcon.png";
    SetSoftRecord(item, r);
    return item;
  }
  COwnSoft_FolderInfo* Folder(const std::string& name, int children) {
    auto* folder = new COwnSoft_FolderInfo(&Opr());
    folder->AttachControl(CreateItemTile(&window_->pm));
    folder->SetName(W(name));
    for (int i = 0; i < children; ++i) folder->m_arrChildren.Add(Program(name + "_" + std::to_string(i)));
    return folder;
  }
  void Show(int p) {
    Opr().ShowPage(p);
    window_->pm.ReSize_AllControl();
  }
  COwnSoft_ItemBase* Find(const std::string& name) {
    for (COwnSoft_SimPage* page : Opr().m_arrPages)
      for (COwnSoft_ItemBase* item : page->GetItems()) {
        if (U(item->m_strName) == name) return item;
        if (item->IsFolder())
          for (COwnSoft_ItemBase* child : static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren)
            if (U(child->m_strName) == name) return child;
      }
    return nullptr;
  }
  POINT Centre(const COwnSoft_ItemBase* item) {
    window_->pm.ReSize_AllControl();
    const RECT& r = item->m_pTile->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // One drag of the item, started as the mouse starts it; the drop target's part is played
  // here: enter, over at each point (with the rearrangement timer's work when `rest`), and the
  // drop at the last point (or a leave when `leave`).
  void Drag(COwnSoft_ItemBase* item, const std::vector<POINT>& path, bool rest = true, bool leave = false) {
    const int pages = Opr().m_arrPages.GetSize();
    ScriptedDrag drag([&] {
      EXPECT_EQ(Opr().m_arrPages.GetSize(), std::min(pages + 1, 14));  // the spare page
      page_->OnDropEnter(nullptr, nullptr);
      for (POINT pt : path) {
        COleDropInfo over(nullptr, MK_LBUTTON, 0, 0, pt);
        page_->OnDragOver(nullptr, &over);
        if (rest) page_->OnDragTimer(kRearrangeTimerId);
        window_->pm.ReSize_AllControl();
      }
      if (leave) {
        page_->OnDropLeaver(nullptr);
      } else {
        COleDropInfo drop(nullptr, 0, DROPEFFECT_COPY, 0, path.back());
        EXPECT_EQ(page_->OnDrop(nullptr, &drop), 1);
      }
    });
    page_->StartItemDrag(item);
    EXPECT_EQ(drag.drags, 1);
    // The drag text names the drag, not the item's address.
    EXPECT_EQ(drag.carried.text.find(L"111||"), 0u);
    EXPECT_EQ(drag.carried.text.find(std::to_wstring(reinterpret_cast<UINT_PTR>(item))), std::wstring::npos);
    EXPECT_TRUE(page_->GetDragList().IsEmpty());
    window_->pm.ReSize_AllControl();
  }
  // The saved desktop, read back: per page the names, a folder as "name{child,...}".
  std::vector<std::vector<std::string>> Saved() {
    COwnSoft_PageOpr fresh;
    fresh.m_pContainer = window_->desktop;
    EXPECT_EQ(fresh.LoadSoftIndex(), 1);
    std::vector<std::vector<std::string>> pages;
    for (COwnSoft_SimPage* page : fresh.m_arrPages) {
      std::vector<std::string> names;
      for (COwnSoft_ItemBase* item : page->GetItems()) {
        std::string name = U(item->m_strName);
        if (item->IsFolder()) {
          name += "{";
          for (COwnSoft_ItemBase* child : static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren)
            name += U(child->m_strName) + ",";
          name += "}";
        }
        names.push_back(name);
      }
      pages.push_back(names);
    }
    return pages;
  }
  // Every item of the desktop once, folders' children included.
  std::map<std::string, int> Census() {
    std::map<std::string, int> seen;
    for (COwnSoft_SimPage* page : Opr().m_arrPages)
      for (COwnSoft_ItemBase* item : page->GetItems()) {
        ++seen[U(item->m_strName)];
        if (item->IsFolder())
          for (COwnSoft_ItemBase* child : static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren)
            ++seen[U(child->m_strName)];
      }
    return seen;
  }

  PromptScript prompts_;
};

TEST_F(DragMoves, InAPageANeighbourSwapsAnotherTargetTakesTheItemBeforeItAndEmptySpaceSendsItToTheEnd) {
  struct Case {
    std::string item, onto;  // onto "" = empty space below the tiles
    std::vector<std::string> want;
  } cases[] = {
      {"p0_1", "p0_2", {"p0_0", "p0_2", "p0_1", "p0_3", "p0_4", "p0_5", "p0_6"}},  // right-hand neighbour: swap
      {"p0_1", "p0_4", {"p0_0", "p0_2", "p0_3", "p0_1", "p0_4", "p0_5", "p0_6"}},
      {"p0_4", "p0_1", {"p0_0", "p0_4", "p0_1", "p0_2", "p0_3", "p0_5", "p0_6"}},
      {"p0_0", "p0_6", {"p0_1", "p0_2", "p0_3", "p0_4", "p0_5", "p0_0", "p0_6"}},  // across rows
      {"p0_1", "", {"p0_0", "p0_2", "p0_3", "p0_4", "p0_5", "p0_6", "p0_1"}},
      {"p0_3", "p0_3", {"p0_0", "p0_1", "p0_2", "p0_3", "p0_4", "p0_5", "p0_6"}},  // onto itself
  };
  // Dropped at once, without a rest: the move rules themselves.
  for (const auto& c : cases) {
    Fill(1, 7);
    COwnSoft_ItemBase* item = Find(c.item);
    POINT at = c.onto.empty() ? POINT{Centre(Find("p0_6")).x, Centre(Find("p0_6")).y + 130} : Centre(Find(c.onto));
    Drag(item, {at}, false);
    EXPECT_EQ(Names(Opr().m_arrPages[0]), c.want) << c.item << " onto " << c.onto;
    EXPECT_EQ(Saved(), std::vector<std::vector<std::string>>{c.want}) << c.item << " onto " << c.onto;
    EXPECT_TRUE(item->GetMainButton()->IsVisible());  // shown again after the drop
    for (COwnSoft_SimPage* page : Opr().m_arrPages) delete page;
    Opr().m_arrPages.RemoveAll();
  }
  // Resting first (the live rearrangement), then dropping there: the item ends in the slot under
  // the pointer.
  Fill(1, 7);
  Drag(Find("p0_1"), {Centre(Find("p0_4"))});
  EXPECT_EQ(Names(Opr().m_arrPages[0]),
            (std::vector<std::string>{"p0_0", "p0_2", "p0_3", "p0_4", "p0_1", "p0_5", "p0_6"}));
}

TEST_F(DragMoves, FoldersTakeProgramsOnTheirMiddleAndGiveThemBack) {
  COwnSoft_SimPage* page = Opr().AddPage();
  COwnSoftItemList list, none;
  list.Add(Program("a"));
  list.Add(Folder("f", 2));
  list.Add(Program("b"));
  list.Add(Folder("full", 10));
  ASSERT_EQ(Opr().FlowItems(page, list, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  Show(0);
  auto* folder = static_cast<COwnSoft_FolderInfo*>(Find("f"));
  // On the folder's outer 10-pixel top strip: placed on the page, not into the folder.
  const RECT r = folder->m_pTile->GetPos();
  Drag(Find("b"), {POINT{(r.left + r.right) / 2, r.top + 5}}, false);
  EXPECT_EQ(Names(page), (std::vector<std::string>{"a", "b", "f", "full"}));
  // On its middle: into it, last.
  Drag(Find("a"), {Centre(folder)});
  EXPECT_EQ(
      Saved(),
      (std::vector<std::vector<std::string>>{
          {"b", "f{f_0,f_1,a,}", "full{full_0,full_1,full_2,full_3,full_4,full_5,full_6,full_7,full_8,full_9,}"}}));
  EXPECT_EQ(Find("a")->m_pTile, nullptr);  // a child of a closed folder has no tile
  // A full folder refuses on the drop; the program stays on the page.
  Drag(Find("b"), {Centre(Find("full"))}, false);
  EXPECT_EQ(prompts_.told, std::vector<std::string>{"抱歉! 文件夹已满。"});
  EXPECT_EQ(Names(page).size(), 3u);
  EXPECT_EQ(Census()["b"], 1);

  // Inside the open folder: reordered; dragged out of its panel: the folder closes and the
  // program lands on the page.
  Opr().OpenFolder(folder);
  window_->pm.ReSize_AllControl();
  Drag(Find("a"), {Centre(Find("f_0"))}, false);
  EXPECT_EQ(U(folder->m_arrChildren[0]->m_strName), "a");
  Opr().OpenFolder(folder);
  window_->pm.ReSize_AllControl();
  POINT out = Centre(Find("b"));
  Drag(Find("f_1"), {out});
  EXPECT_EQ(folder->m_bOpen, 0);
  EXPECT_EQ(folder->m_arrChildren.GetSize(), 2);
  EXPECT_EQ(Census()["f_1"], 1);
  EXPECT_NE(std::find(Names(page).begin(), Names(page).end(), "f_1"), Names(page).end());
  // A folder dropped on another folder moves in the page flow: folders never nest.
  Drag(folder, {Centre(Find("full"))});
  EXPECT_EQ(Census()["f"], 1);
  EXPECT_EQ(Opr().PlaceOf(folder).folder, nullptr);
}

TEST_F(DragMoves, AtTheEdgeBandsTheItemGoesFirstOntoTheNeighbourPage) {
  Fill(3, 15);
  const RECT p = Opr().m_arrPages[0]->m_pControl->GetPos();
  const POINT right{p.right - 10, (p.top + p.bottom) / 2}, left{p.left + 10, (p.top + p.bottom) / 2};
  COwnSoft_ItemBase* item = Find("p0_3");
  HideTileParts(item);
  // Page 1 is full: its last item moves one page on, in front of page 2's own.
  Opr().TryMove_PreNextPage(right, item);
  EXPECT_EQ(Opr().m_nCurPage, 1);
  EXPECT_EQ(Names(Opr().m_arrPages[1]).front(), "p0_3");
  EXPECT_EQ(Names(Opr().m_arrPages[2]).front(), "p1_14");
  EXPECT_EQ(Opr().m_arrPages[0]->GetItemCount(), 14);
  EXPECT_EQ(Opr().m_arrPages[2]->GetItemCount(), 15);
  ASSERT_EQ(Opr().m_arrPages.GetSize(), 4);  // and page 2's last item onto a new page
  EXPECT_EQ(Names(Opr().m_arrPages[3]), std::vector<std::string>{"p2_14"});
  Opr().TryMove_PreNextPage(right, item);
  Opr().TryMove_PreNextPage(right, item);
  Opr().TryMove_PreNextPage(right, item);  // the last page: nothing more
  EXPECT_EQ(Opr().m_nCurPage, 3);
  EXPECT_EQ(Names(Opr().m_arrPages[3]), (std::vector<std::string>{"p0_3", "p2_13", "p2_14"}));
  Opr().TryMove_PreNextPage(left, item);
  EXPECT_EQ(Opr().m_nCurPage, 2);
  EXPECT_EQ(Names(Opr().m_arrPages[2]).front(), "p0_3");
  Opr().TryMove_PreNextPage(POINT{(p.left + p.right) / 2, (p.top + p.bottom) / 2}, item);  // no band
  EXPECT_EQ(Opr().m_nCurPage, 2);
  for (const auto& [name, count] : Census()) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(Census().size(), 45u);
}

TEST_F(DragMoves, OnAFullDesktopAMoveChangesNothingAndLosesNothing) {
  Fill(14, 15);
  // A folder on page 0 in place of its last item, with a child to drag out.
  COwnSoft_SimPage* first = Opr().m_arrPages[0];
  auto items = first->GetItems();
  COwnSoft_ItemBase* last = items[14];
  COwnSoft_FolderInfo* folder = Folder("f", 1);
  items[14] = folder;
  COwnSoftItemList list, none;
  for (COwnSoft_ItemBase* item : items) list.Add(item);
  ASSERT_EQ(Opr().FlowItems(first, list, none, COwnSoft_PageOpr::kFlowExistingRows), 1);
  delete last;
  Show(0);
  const std::vector<std::string> before = Names(first);
  Opr().OpenFolder(folder);
  window_->pm.ReSize_AllControl();
  COwnSoft_ItemBase* child = folder->m_arrChildren[0];
  // Out of the panel onto the page: there is no room on any page, so it goes back home.
  Drag(child, {Centre(Find("p0_2"))});
  EXPECT_EQ(Names(first), before);
  ASSERT_EQ(folder->m_arrChildren.GetSize(), 1);
  EXPECT_EQ(folder->m_arrChildren[0], child);
  EXPECT_EQ(prompts_.told.front(), "软件管理空间已满，无法插入!");
  // A page flip onto full pages changes nothing either.
  COwnSoft_ItemBase* item = Find("p0_1");
  const RECT p = first->m_pControl->GetPos();
  Opr().TryMove_PreNextPage(POINT{p.right - 10, (p.top + p.bottom) / 2}, item);
  EXPECT_EQ(Opr().PlaceOf(item).page, first);
  std::map<std::string, int> census = Census();
  EXPECT_EQ(census.size(), 14u * 15u + 1u);
  for (const auto& [name, count] : census) EXPECT_EQ(count, 1) << name;
  EXPECT_EQ(Saved().size(), 14u);
}

TEST_F(DragMoves, DraggedOffTheDesktopAnItemGoesAfterTheQuestionOrBackToTheEndOfThePage) {
  Fill(1, 4);
  // The window far from the pointer: a leave is a leave off the desktop.
  MoveWindow(window_->GetHWND(), 4000, 4000, 700, 480, FALSE);
  const POINT somewhere = Centre(Find("p0_3"));
  // Cancelled with the do-not-ask box ticked: back at the end of the page, the tick not kept.
  prompts_.answers = {{false, true}};
  Drag(Find("p0_1"), {somewhere}, false, true);
  EXPECT_EQ(Names(Opr().m_arrPages[0]), (std::vector<std::string>{"p0_0", "p0_2", "p0_3", "p0_1"}));
  EXPECT_EQ(Opr().m_arrPages.GetSize(), 1);  // the spare page went
  EXPECT_EQ(GetCheckOption(L"delicon"), 0);
  EXPECT_TRUE(Find("p0_1")->GetMainButton()->IsVisible());
  // Confirmed: gone.
  prompts_.answers = {{true, true}};
  Drag(Find("p0_2"), {somewhere}, false, true);
  EXPECT_EQ(Names(Opr().m_arrPages[0]), (std::vector<std::string>{"p0_0", "p0_3", "p0_1"}));
  EXPECT_EQ(GetCheckOption(L"delicon"), 1);
  // From now on without a question.
  Drag(Find("p0_0"), {somewhere}, false, true);
  EXPECT_EQ(Names(Opr().m_arrPages[0]), (std::vector<std::string>{"p0_3", "p0_1"}));
  EXPECT_EQ(prompts_.asked.size(), 2u);
  EXPECT_EQ(Opr().m_arrPages.GetSize(), 1);
}

TEST_F(DragMoves, ADragStartsAfterMoreThanFourPixelsOnATileOnly) {
  Fill(1, 2);
  const POINT at = Centre(Find("p0_0"));
  ScriptedDrag drag(nullptr);
  BOOL handled = FALSE;
  auto move = [&](int dx, int dy, WPARAM buttons) {
    page_->OnMouseMove(WM_MOUSEMOVE, buttons, MAKELPARAM(at.x + dx, at.y + dy), handled);
  };
  move(0, 0, MK_LBUTTON);
  move(4, 0, MK_LBUTTON);  // 4 pixels: not yet
  EXPECT_EQ(drag.drags, 0);
  move(3, 4, MK_LBUTTON);  // 5 pixels
  EXPECT_EQ(drag.drags, 1);
  move(0, 0, 0);  // released
  // A press on empty space drags nothing.
  const POINT empty{at.x, at.y + 200};
  page_->OnMouseMove(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(empty.x, empty.y), handled);
  page_->OnMouseMove(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(empty.x + 20, empty.y), handled);
  EXPECT_EQ(drag.drags, 1);
  EXPECT_EQ(Names(Opr().m_arrPages[0]), (std::vector<std::string>{"p0_0", "p0_1"}));
}

}  // namespace
}  // namespace softtest
