/*
 * Types into the native Qt line edit that a focused DuiLib edit control opens, and checks which
 * notifications reach the window. Keystrokes go to the QLineEdit, travel back into the control's
 * text, and arrive as notifications through the paint manager.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "duilib/UIlib.h"
#include "gui/gui.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "tests/platform/gui/start_test_gui.h"

using namespace DuiLib;

namespace {

// Collects the notification types sent by the control named "edit"; those of "other" are left out,
// as it only serves to take the focus away.
class EditWindow : public CWindowWnd, public INotifyUI {
 public:
  LPCTSTR GetWindowClassName() const override { return L"EditTestWnd"; }
  void Notify(TNotifyUI& msg) override {
    if (msg.pSender && msg.pSender->GetName() == L"edit") seen.push_back(msg.sType.str());
  }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(m_hWnd);
      CDialogBuilder builder;
      pm.AttachDialog(
          builder.Create(LR"(<Window size="300,80"><VerticalLayout>
          <Edit name="edit" height="30" text="起始" /><Edit name="other" height="30" /></VerticalLayout></Window>)",
                         nullptr, nullptr, &pm));
      pm.AddNotifier(this);
      return 0;
    }
    LRESULT lRes = 0;
    // The paint manager sees each message first; what it does not consume falls through to the
    // default handling.
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  CPaintManagerUI pm;
  std::vector<std::wstring> seen;
};

}  // namespace

TEST(NativeEdit, TypingRaisesTextChangedButCodeDoesNotAndReturnIsReported) {
  qxtest::StartTestGui();
  EditWindow w;
  HWND hwnd = w.Create(nullptr, L"edit", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 80);
  ASSERT_NE(hwnd, nullptr);
  w.pm.ReSize_AllControl();  // the first layout focuses the first tab stop, as the library does
  w.pm.SetFocus(nullptr);
  // Cleared after the focus is dropped, so notifications from the initial focus do not count.
  w.seen.clear();
  auto* edit = static_cast<CEditUI*>(w.pm.FindControl(L"edit"));
  edit->SetText(L"代码");
  EXPECT_TRUE(w.seen.empty());
  edit->SetFocus();
  ASSERT_TRUE(edit->IsNativeEditShown());
  QLineEdit* line = nullptr;
  for (QLineEdit* candidate : gui::QtBackend::Instance().WidgetOf(hwnd)->findChildren<QLineEdit*>())
    if (candidate->isVisible()) line = candidate;  // a closed field only waits for deletion
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QString::fromWCharArray(L"代码"));
  QTest::keyClicks(line, "ab");
  EXPECT_EQ(edit->GetText(), L"代码ab");
  QTest::keyClick(line, Qt::Key_Return);
  edit->SetText(L"again");  // no notification for code while the field is open either
  w.pm.FindControl(L"other")->SetFocus();
  EXPECT_FALSE(edit->IsNativeEditShown());
  EXPECT_EQ(edit->GetText(), L"again");
  // Typing "ab" gives one textchanged per key; neither SetText call adds any.
  EXPECT_EQ(w.seen, (std::vector<std::wstring>{L"setfocus", L"textchanged", L"textchanged", L"return", L"killfocus"}));
  DestroyWindow(hwnd);
  gui::ProcessPendingEvents();
}
