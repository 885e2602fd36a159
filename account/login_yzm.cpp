#include "account/login_yzm.h"

#include <memory>

#include "account/account_dialog.h"
#include "duilib/ui_rand_input.h"
#include "shell/message_box_dlg.h"

namespace {

DuiLib::CStatic_RandInput* Picture(DuiLib::CPaintManagerUI& pm) {
  DuiLib::CControlUI* control = pm.FindControl(L"randnum");
  return control ? static_cast<DuiLib::CStatic_RandInput*>(control->GetInterface(DUI_CTR_RANDINPUT)) : nullptr;
}

}  // namespace

int CLogin_Yzm::Ask(HWND parent) {
  auto* box = new CLogin_Yzm;
  if (!box->Create(parent, L"Login_Yzm", WS_POPUP, 0)) {
    delete box;
    return 0;
  }
  box->CenterWindow();
  box->RunModal();
  int result = box->m_nResult;
  delete box;
  return result;
}

int CLogin_Yzm::RunModal() {
  m_bRunningModal = true;
  ShowModal();
  m_bRunningModal = false;
  return m_nResult;
}

CString CLogin_Yzm::GetCode() const { return m_strCode; }

void CLogin_Yzm::NewCode() {
  if (auto* picture = Picture(m_pm)) {
    picture->ReCal_RandInput();
    m_strCode = picture->GetText();
  }
}

bool CLogin_Yzm::IsRight() const {
  CString typed = ControlText(m_pm.FindControl(L"yzm_Edit"));
  return !m_strCode.IsEmpty() && typed == m_strCode;
}

int CLogin_Yzm::CheckCode(bool showError) {
  if (IsRight()) {
    m_nResult = 1;
    Close(1);
    return 1;
  }
  if (showError) SetVisibleIf(m_pm.FindControl(L"yzm_error"), true);
  NewCode();
  return 1;
}

void CLogin_Yzm::Notify(DuiLib::TNotifyUI& msg) {
  if (!msg.pSender) return;
  CString name = msg.pSender->GetName();
  if (msg.sType == DUI_MSGTYPE_CLICK) {
    if (name == L"sysok") CheckCode(true);
    else if (name == L"syscanel" || name == L"sysclose") Close(0);
  } else if (msg.sType == DUI_MSGTYPE_RETURN && name == L"yzm_Edit") {
    if (IsRight()) CheckCode(false);
    else NewCode();
  } else if (msg.sType == DUI_MSGTYPE_KILLFOCUS && name == L"yzm_Edit") {
    if (!IsRight()) NewCode();
  } else if (msg.sType == DUI_MSGTYPE_TEXTCHANGED && name == L"yzm_Edit") {
    SetVisibleIf(m_pm.FindControl(L"yzm_error"), false);
  }
}

LRESULT CLogin_Yzm::OnCreate() {
  m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"login_yzm.xml", this);
  m_pm.ReSize_AllControl();
  NewCode();
  return 0;
}

LRESULT CLogin_Yzm::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam, {L"ButtonUI", L"OptionUI"});
    case WM_LBUTTONDOWN: {
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      DuiLib::CControlUI* picture = m_pm.FindControl(L"randnum");
      if (picture) {
        RECT rc = picture->GetPos();
        if (::PtInRect(&rc, pt)) NewCode();
      }
      break;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        Close(0);
        return 0;
      }
      break;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CLogin_Yzm::OnFinalMessage(HWND) {
  if (!m_bRunningModal) delete this;
}
