#include <gtest/gtest.h>

#include <vector>

#include "shell/menu_wnd.h"
#include "tests/shell/shell_test_env.h"

namespace {

// The window that opened a menu: it records the commands it receives.
class OwnerWindow : public DuiLib::CWindowWnd {
 public:
  std::vector<UINT> commands;
  LPCTSTR GetWindowClassName() const override { return L"MenuOwnerForTest"; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_COMMAND) commands.push_back(static_cast<UINT>(LOWORD(wParam)));
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
};

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shelltest::UseProgramSkins();
    owner_.Create(nullptr, L"", WS_POPUP, 0, 0, 0, 200, 200);
  }
  void TearDown() override {
    DuiLib::ContextMenuParam closeAll;
    closeAll.wParam = DuiLib::kMenuCloseAll;
    DuiLib::GetContextMenuObserver().Broadcast(closeAll);
    shelltest::Pump();
    DestroyWindow(owner_.GetHWND());
    shelltest::Pump();
  }
  DuiLib::CMenuWnd* Open(POINT at) {
    auto* menu = new DuiLib::CMenuWnd(owner_.GetHWND());
    menu->AddMenuItem(32775, L"运行", L"menu_open.png");
    menu->AddMenuItem(32776, L"删除图标", L"menu_exit.png");
    menu->Init(nullptr, L"PopupMenu.xml", L"xml", at, &owner_);
    return menu;
  }
  static void Press(DuiLib::CControlUI* item) {
    DuiLib::TEventUI press;
    press.Type = DuiLib::UIEVENT_BUTTONDOWN;
    press.pSender = item;
    item->DoEvent(press);
  }
  OwnerWindow owner_;
};

TEST_F(MenuTest, AChoicePostsOneCommandAndClosesEveryMenu) {
  DuiLib::CMenuWnd* first = Open(POINT{10, 10});
  Open(POINT{40, 40});  // a second menu hears the same choice
  EXPECT_EQ(DuiLib::GetContextMenuObserver().ReceiverCount(), 2u);
  Press(first->GetMenuList()->GetItemAt(1));
  shelltest::Pump();
  EXPECT_EQ(owner_.commands, (std::vector<UINT>{32776}));
  EXPECT_EQ(FindWindowW(L"MenuWnd", nullptr), nullptr);
  EXPECT_EQ(DuiLib::GetContextMenuObserver().ReceiverCount(), 0u);
}

TEST_F(MenuTest, LosingTheFocusToAnotherWindowClosesWithoutACommand) {
  DuiLib::CMenuWnd* menu = Open(POINT{10, 10});
  SendMessageW(menu->GetHWND(), WM_KILLFOCUS, reinterpret_cast<WPARAM>(owner_.GetHWND()), 0);
  shelltest::Pump();
  EXPECT_TRUE(owner_.commands.empty());
  EXPECT_EQ(FindWindowW(L"MenuWnd", nullptr), nullptr);
}

TEST_F(MenuTest, EscapeClosesAndReturnChoosesTheFocusedItem) {
  DuiLib::CMenuWnd* menu = Open(POINT{10, 10});
  PostMessageW(menu->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
  shelltest::Pump();
  EXPECT_EQ(FindWindowW(L"MenuWnd", nullptr), nullptr);
  EXPECT_TRUE(owner_.commands.empty());

  menu = Open(POINT{10, 10});
  DuiLib::TEventUI key;
  key.Type = DuiLib::UIEVENT_KEYDOWN;
  key.chKey = VK_RETURN;
  DuiLib::CControlUI* item = menu->GetMenuList()->GetItemAt(0);
  key.pSender = item;
  item->DoEvent(key);
  shelltest::Pump();
  EXPECT_EQ(owner_.commands, (std::vector<UINT>{32775}));
}

TEST_F(MenuTest, TheWindowFitsItsItemsAtTheAnchor) {
  DuiLib::CMenuWnd* menu = Open(POINT{100, 120});
  RECT rc;
  GetWindowRect(menu->GetHWND(), &rc);
  EXPECT_EQ(rc.left, 100);
  EXPECT_EQ(rc.top, 120);
  // Two items of 32 pixels, the list's inset of 4 above and below and its border.
  EXPECT_EQ(rc.bottom - rc.top, 2 * 32 + 8 + 2);
  EXPECT_GT(rc.right - rc.left, 60);
}

}  // namespace
