/*
 * Shows two small modal dialogs, one that sends feedback and one that shows the user's points.
 * Each ShowDlg puts the dialog object on its own stack, creates the window, which builds the skin
 * during WM_CREATE, and stays in ShowModal until Close. Clicks arrive in Notify; the feedback
 * dialog passes the send click on to Send, which checks the texts, makes the request and reports
 * the outcome.
 */
#include "shell/feedback_dlg.h"

#include "net/interface2net.h"
#include "shell/message_box_dlg.h"
#include "shell/ui_helpers.h"

namespace {

const std::initializer_list<LPCTSTR> kCaptionControls = {L"FadeButtonUI", L"OptionExUI", L"TextUI", L"ButtonUI"};

void Tell(const CString& text) {
  bool checked = false;
  ShowMessageBox(L"messagebox_complete.png", text, 0, checked, false, L"确 定", L"确 定", L"取 消");
}

// WM_CREATE of both dialogs.
DuiLib::CControlUI* Build(HWND hwnd, DuiLib::CPaintManagerUI& pm, LPCTSTR skin, DuiLib::INotifyUI* notifier) {
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  SetWindowLongW(hwnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  pm.Init(hwnd);
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* root = builder.Create(skin, nullptr, nullptr, &pm);
  // If the skin cannot be built, an empty layout stands in, so the dialog still has a root and
  // later lookups find no control.
  if (!root) root = new DuiLib::CVerticalLayoutUI;
  pm.AttachDialog(root);
  pm.AddNotifier(notifier);
  SIZE size = pm.GetInitSize();
  // A skin that gives no size leaves the window as it was created.
  if (size.cx > 0 && size.cy > 0)
    ::SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return root;
}

}  // namespace

// ---- CSmallModalDlg ----

LRESULT CSmallModalDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) {
    m_pRoot = Build(m_hWnd, m_pm, m_skin, this);
    return 0;
  }
  if (uMsg == WM_NCHITTEST) return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, kCaptionControls);
  // Escape is taken before the paint manager sees the key.
  if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
    Close();
    return 0;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// ---- CFeedbackDlg ----

void CFeedbackDlg::ShowDlg(HWND parent) {
  CFeedbackDlg dialog;
  if (!dialog.Create(parent, L"Feedback", WS_POPUP, 0)) return;
  dialog.CenterWindow();
  dialog.ShowModal();
}

void CFeedbackDlg::Send() {
  CString title =
      m_pm.FindControl(L"feedback_title") ? CString(m_pm.FindControl(L"feedback_title")->GetText()) : CString();
  CString content = m_pm.FindControl(L"eidtsuggest") ? CString(m_pm.FindControl(L"eidtsuggest")->GetText()) : CString();
  // On a failed check the dialog stays open with its texts, so the user can correct them. Lengths
  // are counted in characters: a title of 3 is refused and one of 4 passes.
  if (title.GetLength() < 4) {
    Tell(L"意见反馈标题，不得少于4个字符!");
    return;
  }
  if (content.GetLength() > 500) {
    Tell(L"意见内容，不得多于500字符!");
    return;
  }
  CString message;
  CInterface2Net* net = CInterface2Net::GetInstance();
  bool sent = net && net->SendFeedback(title, content, message) == 1;
  // Hidden but not yet closed, so the result message stands alone and the dialog ends after it is
  // confirmed.
  ShowWindow(false);
  Tell(sent ? L"您的问题已提交成功！我们会尽快分析处理！" : L"您的问题发送失败！请检查网络！");
  Close();
}

void CFeedbackDlg::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return;
  // The buttons are found by their position in the control tree, so moving elements in the skin
  // changes which click sends and which closes.
  if (msg.pSender == FindControlByPath(m_pRoot, L"0,2,6")) Send();
  else if (msg.pSender == FindControlByPath(m_pRoot, L"0,2,5") || msg.pSender == FindControlByPath(m_pRoot, L"0,1"))
    Close();
}

// ---- CFractionDlg ----

void CFractionDlg::ShowDlg(HWND parent) {
  CFractionDlg owned;
  CFractionDlg* dialog = &owned;
  if (!dialog->Create(parent, L"Fraction", WS_POPUP, 0)) return;
  CInterface2Net* net = CInterface2Net::GetInstance();
  auto user = net ? net->GetLoginUserInfo() : nullptr;
  CString points;
  // Without a network object or a logged-in user the label shows 0.
  points.Format(L"%d", user ? static_cast<int>(user->GetPoints()) : 0);
  if (auto* label = dialog->m_pm.FindControl(L"Fraction")) label->SetText(points);
  dialog->CenterWindow();
  dialog->ShowModal();
}

void CFractionDlg::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK && msg.pSender && CString(msg.pSender->GetName()) == L"sysclose") Close();
}
