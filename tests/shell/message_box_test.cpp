/*
 * Opens the program's modal message box and edit box and checks what they hand back; a last test
 * covers the child-index paths by which controls are reached. ShowMessageBox and ShowEditInfoBox
 * return only after their window has closed, so an answer must be queued with RunSoon before the
 * call. The box's own message loop then runs the queued action, which finds the window by its
 * class name and clicks a control, hands over a notification or posts a key. An action that leaves
 * the box open leaves the test waiting in that loop.
 */
#include <gtest/gtest.h>

#include "shell/message_box_dlg.h"
#include "shell/ui_helpers.h"
#include "tests/shell/shell_test_env.h"

namespace {

using shelltest::RunSoon;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { shelltest::UseProgramSkins(); }
  void TearDown() override { shelltest::Pump(); }

  // Null when no such window is open, and also when the window's object is not a CMessageBoxDlg.
  // The edit box is looked up under the same class name further down, so the cast tells the two
  // apart.
  static CMessageBoxDlg* OpenBox() {
    return shelltest::WindowObject<CMessageBoxDlg>(FindWindowW(L"MessageBox", nullptr));
  }

  // Shows a box of `type`; once it is open, `act` answers it.
  static int Ask(int type, std::function<void(CMessageBoxDlg*)> act, bool& checked, bool showCheckBox = false) {
    // `act` is copied into the queued action. A failed ASSERT leaves only this lambda, not Ask,
    // which then still waits for its box.
    RunSoon([act] {
      CMessageBoxDlg* box = OpenBox();
      ASSERT_NE(box, nullptr);
      act(box);
    });
    // Blocks until the box closes; the timer queued above fires from the loop inside this call.
    return ShowMessageBox(L"messagebox_prompt.png", L"问题", type, checked, showCheckBox, L"确 定", L"确 定", L"取 消");
  }
  // Sends the click straight to the box's Notify, with no mouse input, so a hidden control can be
  // "clicked" as well. ASSERT needs a function returning void, and its failure returns only from
  // here.
  static void ClickPath(CMessageBoxDlg* box, LPCTSTR path) {
    DuiLib::CControlUI* control = FindControlByPath(box->GetRoot(), path);
    ASSERT_NE(control, nullptr) << path;
    shelltest::Click(box, control);
  }
};

// One way to answer a box. `path` holds child indexes from the root: "0,1,4" is the root's first
// child, then that one's second child, then its fifth.
struct AnswerCase {
  int type;
  const wchar_t* path;  // null: Escape
  int expected;
};

// The same control can mean different results: "0,1,4" gives 6 for type 1 but 5 for type 3, and
// "0,0,1" gives 7 for both of these but 0 for type 0.
TEST_F(MessageBoxTest, AnswersFollowTheBoxTypeAndTheControl) {
  const AnswerCase cases[] = {
      {1, L"0,1,2", 0}, {1, L"0,1,4", 6}, {1, L"0,0,1", 7}, {1, nullptr, -1}, {3, L"0,1,2", 4},
      {3, L"0,1,4", 5}, {3, L"0,0,1", 7}, {0, L"0,1,3", 0}, {0, L"0,0,1", 0}, {0, nullptr, -1},
  };
  for (const AnswerCase& c : cases) {
    // Starts as true so that the false expected afterwards proves the call wrote it, although no
    // check box is shown.
    bool checked = true;
    int result = Ask(
        c.type,
        [&c](CMessageBoxDlg* box) {
          // The key is posted, not handled here: the box's loop takes it after this action has
          // returned.
          if (c.path) ClickPath(box, c.path);
          else PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        },
        checked);
    EXPECT_EQ(result, c.expected) << "type " << c.type << " control " << (c.path ? "path" : "Escape");
    EXPECT_FALSE(checked);
    EXPECT_EQ(FindWindowW(L"MessageBox", nullptr), nullptr) << "the box closed";
  }
}

TEST_F(MessageBoxTest, ButtonsOfAnotherTypeDoNotEndTheBox) {
  bool checked = false;
  int result = Ask(
      0,
      [](CMessageBoxDlg* box) {
        ClickPath(box, L"0,1,2");  // hidden for type 0: no answer, the box stays
        // Looked up right after the first click, while the action still runs; only the second
        // click may end the box.
        EXPECT_NE(FindWindowW(L"MessageBox", nullptr), nullptr);
        ClickPath(box, L"0,1,3");
      },
      checked);
  EXPECT_EQ(result, 0);
}

TEST_F(MessageBoxTest, TypeShowsOnlyItsButtons) {
  bool checked = false;
  // Type 0 must show the button at index 3 alone, types 1 and 3 those at 2 and 4. Escape then
  // closes the box so that the next type can open.
  for (int type : {0, 1, 3}) {
    Ask(
        type,
        [type](CMessageBoxDlg* box) {
          bool first = FindControlByPath(box->GetRoot(), L"0,1,2")->IsVisible();
          bool second = FindControlByPath(box->GetRoot(), L"0,1,3")->IsVisible();
          bool third = FindControlByPath(box->GetRoot(), L"0,1,4")->IsVisible();
          EXPECT_EQ(first, type != 0);
          EXPECT_EQ(second, type == 0);
          EXPECT_EQ(third, type != 0);
          PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
        },
        checked);
  }
}

TEST_F(MessageBoxTest, ReturnClicksTheFocusedButton) {
  bool checked = false;
  int result = Ask(
      0,
      [](CMessageBoxDlg* box) {
        // The focus has to be set before the key is handled, because Return acts on the focused
        // button. The expected 0 is also what a click on this button gives.
        FindControlByPath(box->GetRoot(), L"0,1,3")->SetFocus();
        PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_RETURN, 0);
      },
      checked);
  EXPECT_EQ(result, 0);
}

TEST_F(MessageBoxTest, CheckboxStateComesBackAndTheRowShrinksTheBoxWhenHidden) {
  bool checked = false;
  int heightWith = 0;
  int result = Ask(
      1,
      [&heightWith](CMessageBoxDlg* box) {
        // Measured inside the action, because the window is gone once Ask returns.
        RECT rc;
        GetWindowRect(box->GetHWND(), &rc);
        heightWith = rc.bottom - rc.top;
        // GetInterface gives null for a control of another kind, so the assertion below checks the
        // kind before the pointer is used.
        auto* option =
            static_cast<DuiLib::COptionUI*>(FindControlByPath(box->GetRoot(), L"0,2,0")->GetInterface(DUI_CTR_OPTION));
        ASSERT_NE(option, nullptr);
        option->Selected(true);
        ClickPath(box, L"0,1,4");
      },
      checked, true);
  EXPECT_EQ(result, 6);
  EXPECT_TRUE(checked);

  int heightWithout = 0;
  Ask(
      1,
      [&heightWithout](CMessageBoxDlg* box) {
        RECT rc;
        GetWindowRect(box->GetHWND(), &rc);
        heightWithout = rc.bottom - rc.top;
        EXPECT_FALSE(FindControlByPath(box->GetRoot(), L"0,2")->IsVisible());
        ClickPath(box, L"0,1,2");
      },
      checked, false);
  // Only the difference is fixed, not either height: hiding the check box row must take exactly 23
  // pixels off the window.
  EXPECT_EQ(heightWith - heightWithout, 23);
}

// The first box ends with 0. The second must report its own -1 and not an answer kept from the box
// before it.
TEST_F(MessageBoxTest, EscapeAfterAConfirmedBoxStillGivesMinusOne) {
  bool checked = false;
  EXPECT_EQ(Ask(
                1, [](CMessageBoxDlg* box) { ClickPath(box, L"0,1,2"); }, checked),
            0);
  EXPECT_EQ(Ask(
                1, [](CMessageBoxDlg* box) { PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0); }, checked),
            -1);
}

TEST_F(MessageBoxTest, TextAndIconReachTheirControls) {
  bool checked = false;
  // Queued directly rather than through Ask, which always passes the same picture and text.
  RunSoon([] {
    CMessageBoxDlg* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(FindControlByPath(box->GetRoot(), L"0,1,1")->GetText(), CString(L"当前还有 2 个正在下载"));
    auto* icon =
        static_cast<DuiLib::CButtonUI*>(FindControlByPath(box->GetRoot(), L"0,1,0")->GetInterface(DUI_CTR_BUTTON));
    EXPECT_EQ(CString(icon->GetNormalImage()), CString(L"messagebox_warning.png"));
    EXPECT_EQ(FindControlByPath(box->GetRoot(), L"0,1,4")->GetText(), CString(L"取 消"));
    PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
  });
  ShowMessageBox(L"messagebox_warning.png", L"当前还有 2 个正在下载", 1, checked, false, L"确 定", L"确 定", L"取 消");
}

TEST_F(MessageBoxTest, AMissingSkinGivesABoxThatEscapeCloses) {
  // The resource path is shared by the whole process; SetUp points it back at the skins before the
  // next test of this fixture.
  DuiLib::CPaintManagerUI::SetResourcePath(L"/nonexistent-skin-folder");
  bool checked = true;
  int result = Ask(
      1, [](CMessageBoxDlg* box) { PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0); }, checked);
  EXPECT_EQ(result, -1);
  EXPECT_FALSE(checked);
}

// ---- the edit box ----

struct EditCase {
  // `action` is a button's control name or one of two words for a key; `text` is what the caller's
  // string must hold afterwards.
  const wchar_t* action;  // "Button1", "Button2", "return", "escape"
  bool confirmed;
  const wchar_t* text;
};

TEST(EditInfoBox, ConfirmationAndTextByTheWayItCloses) {
  shelltest::UseProgramSkins();
  // Button2 counts as not confirmed and still hands back the edited text; only Escape leaves the
  // caller's string as it was. A caller therefore has to look at the result before using the text.
  const EditCase cases[] = {{L"Button1", true, L"新名称"},
                            {L"Button2", false, L"新名称"},
                            {L"return", true, L"新名称"},
                            {L"escape", false, L"旧名称"}};
  for (const EditCase& c : cases) {
    // Capturing `c` by reference works because ShowEditInfoBox returns, and with it the loop pass
    // ends, only after this action has closed the box.
    RunSoon([&c] {
      auto* box = shelltest::WindowObject<CEdit_SimInfoDlg>(FindWindowW(L"MessageBox", nullptr));
      ASSERT_NE(box, nullptr);
      DuiLib::CControlUI* edit = box->GetManager().FindControl(L"editInfo");
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->GetText(), CString(L"旧名称"));
      edit->SetText(L"新名称");
      CString action(c.action);
      if (action == L"escape") {
        PostMessageW(box->GetHWND(), WM_KEYDOWN, VK_ESCAPE, 0);
      } else if (action == L"return") {
        // Return is given as the notification an edit control sends, with the edit as sender,
        // instead of a posted key.
        DuiLib::TNotifyUI msg;
        msg.sType = DUI_MSGTYPE_RETURN;
        msg.pSender = edit;
        box->Notify(msg);
      } else {
        shelltest::Click(box, box->GetManager().FindControl(c.action));
      }
    });
    CString text = L"旧名称";
    bool confirmed = ShowEditInfoBox(L"名称", text);
    EXPECT_EQ(confirmed, c.confirmed) << CString(c.action).GetString();
    EXPECT_EQ(text, CString(c.text)) << CString(c.action).GetString();
  }
  shelltest::Pump();
}

// ---- index paths ----

TEST(FindControlByPath, WalksChildIndexes) {
  // The tree: root holds `a` (0) and `b` (1); `b` holds a label (0) and `leaf` (1). So "1,1" goes
  // to `b` and then to `leaf`.
  auto* root = new DuiLib::CVerticalLayoutUI;
  auto* a = new DuiLib::CHorizontalLayoutUI;
  auto* b = new DuiLib::CHorizontalLayoutUI;
  auto* leaf = new DuiLib::CButtonUI;
  root->Add(a);
  root->Add(b);
  b->Add(new DuiLib::CLabelUI);
  b->Add(leaf);
  EXPECT_EQ(FindControlByPath(root, L"1,1"), leaf);
  EXPECT_EQ(FindControlByPath(root, L"0"), a);
  // "2" and "1,2" point one past two children, and "1,1,0" asks for a child of a button, which is
  // no container. The others are not clean lists of indexes and must give null, not a partial
  // match.
  for (const wchar_t* bad : {L"2", L"1,2", L"1,1,0", L"", L"x", L"1,,1", L"-1", L"1,"})
    EXPECT_EQ(FindControlByPath(root, bad), nullptr) << CString(bad).GetString();
  EXPECT_EQ(FindControlByPath(nullptr, L"0"), nullptr);
  // Deletes the whole tree, since a container deletes the children added to it.
  delete root;
}

}  // namespace
