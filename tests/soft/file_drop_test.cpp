// Programs dropped on the desktop from the file manager: only the first file counts, nothing is
// written while the drag merely passes, and a refused file says why when it is let go.
#include "core/icon_cache.h"
#include "core/ole_drop_target.h"
#include "soft/own_soft_tab_page.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"

namespace softtest {
namespace {

class FileDrop : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    MakeWindow();
    MakePage();
    opr().AddPage();
    opr().ShowPage(0);
    window_->pm.ReSize_AllControl();
    pe_ = qxtest::ReadFileBytes(std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe/icon_png.exe");
  }
  COwnSoft_PageOpr& opr() { return page_->GetPageOpr(); }
  std::wstring File(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = programs_.path() / name;
    qxtest::WriteFileBytes(p, bytes);
    return W(p.string()).GetString();
  }
  POINT InPage() {
    const RECT& r = opr().GetCurrentPage()->m_pControl->GetPos();
    return POINT{r.left + 200, r.top + 200};
  }
  // Enter and one move over the page with these files; the move's answer.
  DROPEFFECT DragIn(const std::vector<std::wstring>& files) {
    win32::DragData data;
    data.files = files;
    object_.Attach(data);
    COleDropInfo enter(&object_, MK_LBUTTON, 0, 0, InPage());
    page_->OnDropEnter(nullptr, &enter);
    COleDropInfo over(&object_, MK_LBUTTON, 0, 0, InPage());
    return page_->OnDragOver(nullptr, &over);
  }
  void LetGo() {
    COleDropInfo drop(&object_, 0, DROPEFFECT_COPY, 0, InPage());
    EXPECT_EQ(page_->OnDrop(nullptr, &drop), 1);
  }
  bool IconFileExists(const wchar_t* name) {
    return std::filesystem::exists(win32::ToSystemPath(GetOwnIconFilePath(name).GetString()));
  }

  COleDataObject object_;
  PromptScript prompts_;
  std::string pe_;
};

TEST_F(FileDrop, TheFirstProgramLandsWithItsIconMadeOnlyOnTheDrop) {
  const std::wstring a = File("a.exe", pe_), readme = File("readme.txt", "x"), b = File("b.exe", pe_);
  EXPECT_EQ(DragIn({a, readme, b}), 1u);
  EXPECT_EQ(page_->GetDragList().GetSize(), 1);
  EXPECT_FALSE(IconFileExists(L"a.ico"));  // hovering writes nothing
  EXPECT_TRUE(prompts_.told.empty());
  page_->OnDragTimer(kRearrangeTimerId);  // resting: the new item already takes its place
  EXPECT_EQ(Names(opr().m_arrPages[0]), std::vector<std::string>{"a"});
  LetGo();
  EXPECT_TRUE(prompts_.told.empty());  // it is not "already on the desktop" because of itself
  EXPECT_EQ(Names(opr().m_arrPages[0]), std::vector<std::string>{"a"});
  EXPECT_TRUE(IconFileExists(L"a.ico"));
  auto* item = static_cast<COwnSoft_SoftInfo*>(opr().m_arrPages[0]->GetItems()[0]);
  EXPECT_EQ(item->m_record.SoftType, kUserSoftType);
  EXPECT_EQ(U(item->m_record.IconPath), "a.ico");
  EXPECT_TRUE(item->GetMainButton()->IsVisible());
  // Saved once, with its record.
  COwnSoft_PageOpr fresh;
  fresh.m_pContainer = window_->desktop;
  ASSERT_EQ(fresh.LoadSoftIndex(), 1);
  EXPECT_EQ(Names(fresh.m_arrPages[0]), std::vector<std::string>{"a"});

  // The same program again: refused at the drop, nothing added.
  DragIn({a});
  EXPECT_TRUE(page_->GetDragList().IsEmpty());
  LetGo();  // let go over the desktop (the leave that counts as a drop)
  EXPECT_EQ(prompts_.told, std::vector<std::string>{"软件图标已存在!"});
  EXPECT_EQ(opr().m_arrPages[0]->GetItemCount(), 1);
}

TEST_F(FileDrop, WhatCannotBeAddedIsRefusedOnlyWhenLetGo) {
  std::filesystem::create_directories(programs_.path() / "tools");
  struct Case {
    std::vector<std::wstring> files;
    std::string told;
  } cases[] = {
      {{File("readme.txt", "x")}, "该文件格式不支持，现只支持软件程序图标."},
      {{W((programs_.path() / "tools").string()).GetString()}, "该文件格式不支持，现只支持软件程序图标."},
      {{W((programs_.path() / "gone.exe").string()).GetString()}, "无法读取该程序文件，没有添加。"},
  };
  for (const auto& c : cases) {
    prompts_.told.clear();
    EXPECT_EQ(DragIn(c.files), 0u);  // the no-drop answer while it passes over
    EXPECT_TRUE(prompts_.told.empty());
    LetGo();
    EXPECT_EQ(prompts_.told, std::vector<std::string>{c.told});
  }
  EXPECT_EQ(opr().m_arrPages[0]->GetItemCount(), 0);
}

TEST_F(FileDrop, TenThousandFilesTakeTheFirstAndADragThatNeverDroppedIsForgotten) {
  std::vector<std::wstring> many(10000, File("many.exe", pe_));
  many[0] = File("first.exe", pe_);
  EXPECT_EQ(DragIn(many), 1u);
  ASSERT_EQ(page_->GetDragList().GetSize(), 1);
  page_->OnDragTimer(kRearrangeTimerId);  // it rests on the page
  EXPECT_EQ(Names(opr().m_arrPages[0]), std::vector<std::string>{"first"});
  // It leaves without a drop; the next drag discards that entry (its new item with it, also
  // from the page where the rest had put it).
  DragIn({File("second.exe", pe_)});
  EXPECT_TRUE(opr().m_arrPages[0]->GetItems().empty());
  ASSERT_EQ(page_->GetDragList().GetSize(), 1);
  LetGo();
  EXPECT_EQ(Names(opr().m_arrPages[0]), std::vector<std::string>{"second"});
  EXPECT_FALSE(IconFileExists(L"first.ico"));
}

}  // namespace
}  // namespace softtest
