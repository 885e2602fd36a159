#include "shell/message_box_dlg.h"

#include "duilib/ui_button_ex.h"
#include "shell/ui_helpers.h"

namespace {

constexpr int kCheckBoxRowHeight = 23;

// The builder callback of both boxes: the icon button is a button with an icon picture.
class CBoxBuilderCallback : public DuiLib::IDialogBuilderCallback {
 public:
  DuiLib::CControlUI* CreateControl(LPCTSTR pstrClass) override {
    if (CString(pstrClass) == L"ButtonEx") return new DuiLib::CButtonExUI;
    return nullptr;
  }
};

bool ClassIsOneOf(LPCTSTR cls, std::initializer_list<LPCTSTR> list) {
  for (LPCTSTR c : list)
    if (CString(cls) == c) return true;
  return false;
}

}  // namespace

LRESULT CaptionHitTest(DuiLib::CPaintManagerUI& manager, HWND hwnd, POINT point,
                       std::initializer_list<LPCTSTR> excluded) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  RECT caption = manager.GetCaptionRect();
  if (point.x >= client.left + caption.left && point.x < client.right - caption.right && point.y >= caption.top &&
      point.y < caption.bottom) {
    DuiLib::CControlUI* control = manager.FindControl(point);
    if (control && !ClassIsOneOf(control->GetClass(), excluded)) return HTCAPTION;
  }
  return HTCLIENT;
}

LRESULT CaptionHitTestAtScreen(DuiLib::CPaintManagerUI& manager, HWND hwnd, LPARAM lParam,
                               std::initializer_list<LPCTSTR> excluded) {
  POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  ::ScreenToClient(hwnd, &point);
  return CaptionHitTest(manager, hwnd, point, excluded);
}

// ---- CMessageBoxDlg ----

DuiLib::CControlUI* CMessageBoxDlg::Path(LPCTSTR path) const { return FindControlByPath(m_pRoot, path); }

void CMessageBoxDlg::SetButtonTexts(const CString& first, const CString& second, const CString& third) {
  if (auto* c = Path(L"0,1,2")) c->SetText(first);
  if (auto* c = Path(L"0,1,3")) c->SetText(second);
  if (auto* c = Path(L"0,1,4")) c->SetText(third);
}

void CMessageBoxDlg::SetIconFile(const CString& picture) {
  auto* c = Path(L"0,1,0");
  if (!c) return;
  if (auto* button = static_cast<DuiLib::CButtonUI*>(c->GetInterface(DUI_CTR_BUTTON))) button->SetNormalImage(picture);
  else c->SetBkImage(picture);
}

void CMessageBoxDlg::SetIconHandle(HICON icon) {
  auto* c = Path(L"0,1,0");
  if (!c) return;
  if (auto* button = static_cast<DuiLib::CButtonExUI*>(c->GetInterface(DUI_CTR_BUTTONEX))) button->SetIconImage(icon);
}

void CMessageBoxDlg::SetBoxType(int type) {
  m_nBoxType = type;
  DuiLib::CControlUI* first = Path(L"0,1,2");
  DuiLib::CControlUI* second = Path(L"0,1,3");
  DuiLib::CControlUI* third = Path(L"0,1,4");
  bool showFirst = true, showSecond = true, showThird = true;
  if (type == 0) {
    showFirst = showThird = false;
  } else if (type == 1 || type == 3) {
    showSecond = false;
  }
  if (first) first->SetVisible(showFirst);
  if (second) second->SetVisible(showSecond);
  if (third) third->SetVisible(showThird);
  m_pm.SetCurTabControl();
}

void CMessageBoxDlg::RecordCheckBox() {
  if (auto* box = Path(L"0,2,0"))
    if (auto* option = static_cast<DuiLib::COptionUI*>(box->GetInterface(DUI_CTR_OPTION)))
      m_bChecked = option->IsSelected();
}

void CMessageBoxDlg::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK) return;
  DuiLib::CControlUI* sender = msg.pSender;
  int result = -1;
  if (sender == Path(L"0,0,1")) {
    result = m_nBoxType == 0 ? 0 : (m_nBoxType == 1 || m_nBoxType == 3) ? 7 : -1;
  } else if (sender == Path(L"0,1,2")) {
    result = m_nBoxType == 1 ? 0 : m_nBoxType == 3 ? 4 : -1;
  } else if (sender == Path(L"0,1,3")) {
    result = m_nBoxType == 0 ? 0 : -1;
  } else if (sender == Path(L"0,1,4")) {
    result = m_nBoxType == 1 ? 6 : m_nBoxType == 3 ? 5 : -1;
  } else {
    return;  // other controls (the checkbox) leave the result
  }
  if (result != -1) m_nResult = result;
  RecordCheckBox();
  if (m_nResult != -1) Close(static_cast<UINT>(m_nResult));
}

bool CMessageBoxDlg::OnKeyDown(WPARAM key) {
  if (key == VK_ESCAPE) {
    Close(static_cast<UINT>(-1));
    return true;
  }
  if (key == VK_RETURN) {
    for (LPCTSTR path : {L"0,1,3", L"0,1,4", L"0,1,2"}) {
      DuiLib::CControlUI* button = Path(path);
      if (button && button->IsVisible() && button->IsFocused()) {
        DuiLib::TNotifyUI click;
        click.sType = DUI_MSGTYPE_CLICK;
        click.pSender = button;
        Notify(click);
        break;
      }
    }
    return true;
  }
  return false;
}

LRESULT CMessageBoxDlg::OnCreate() {
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_pm.Init(m_hWnd);
  CBoxBuilderCallback callback;
  DuiLib::CDialogBuilder builder;
  m_pRoot = builder.Create(L"messagebox.xml", nullptr, &callback, &m_pm);
  if (!m_pRoot) m_pRoot = new DuiLib::CVerticalLayoutUI;  // a missing skin: an empty box that Escape closes
  m_pm.AttachDialog(m_pRoot);
  m_pm.AddNotifier(this);
  SIZE size = m_pm.GetInitSize();
  if (size.cx > 0 && size.cy > 0)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  DuiLib::CControlUI* row = Path(L"0,2");
  if (m_bShowCheckBox) {
    if (row) row->SetVisible(true);
  } else {
    if (row) row->SetVisible(false);
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top - kCheckBoxRowHeight,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return 0;
}

LRESULT CMessageBoxDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_KEYDOWN:
      if (OnKeyDown(wParam)) return 0;
      break;
    case WM_NCHITTEST: return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, {L"FadeButtonUI", L"OptionUI", L"ButtonUI"});
    case WM_CLOSE: RecordCheckBox(); break;
    case WM_DESTROY:
      RecordCheckBox();
      if (m_pResultOut) *m_pResultOut = m_nResult;
      if (m_pCheckedOut) *m_pCheckedOut = m_bChecked;
      break;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

// The modal loop looks at the window object until it has seen the window go, so a box run
// modally must not delete itself from inside that loop.
UINT CMessageBoxDlg::RunModal() {
  m_bRunningModal = true;
  UINT result = ShowModal();
  m_bRunningModal = false;
  return result;
}

void CMessageBoxDlg::OnFinalMessage(HWND) {
  if (!m_bRunningModal) delete this;
}

// ---- CEdit_SimInfoDlg ----

void CEdit_SimInfoDlg::Confirm(bool confirmed) {
  if (m_pRecord) {
    if (DuiLib::CControlUI* edit = m_pm.FindControl(L"editInfo")) m_pRecord->text = edit->GetText();
    if (confirmed) m_pRecord->confirmed = 1;
  }
  Close(confirmed ? IDOK : IDCANCEL);
}

void CEdit_SimInfoDlg::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (!msg.pSender || !msg.pSender->GetInterface(DUI_CTR_BUTTON)) return;
    Confirm(msg.pSender->GetName().CompareNoCase(L"Button1") == 0);
  } else if (msg.sType == DUI_MSGTYPE_RETURN && msg.pSender && msg.pSender->GetName() == L"editInfo") {
    Confirm(true);
  }
}

LRESULT CEdit_SimInfoDlg::OnCreate() {
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_pm.Init(m_hWnd);
  CBoxBuilderCallback callback;
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* root = builder.Create(L"Edit_SimInfoDlg.xml", nullptr, &callback, &m_pm);
  if (!root) root = new DuiLib::CVerticalLayoutUI;
  m_pm.AttachDialog(root);
  m_pm.AddNotifier(this);
  SIZE size = m_pm.GetInitSize();
  if (size.cx > 0 && size.cy > 0)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (DuiLib::CControlUI* c = m_pm.FindControl(L"editInfo")) {
    if (m_pRecord) c->SetText(m_pRecord->text);
    if (auto* edit = static_cast<DuiLib::CEditUI*>(c->GetInterface(DUI_CTR_EDIT))) edit->SetSel(0, -1);
    c->SetFocus();
  }
  return 0;
}

LRESULT CEdit_SimInfoDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        Close(IDCANCEL);
        return 0;
      }
      break;
    case WM_NCHITTEST:
      return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, {L"FadeButtonUI", L"OptionUI", L"EditUI", L"ButtonUI"});
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

UINT CEdit_SimInfoDlg::RunModal() {
  m_bRunningModal = true;
  UINT result = ShowModal();
  m_bRunningModal = false;
  return result;
}

void CEdit_SimInfoDlg::OnFinalMessage(HWND) {
  if (!m_bRunningModal) delete this;
}
