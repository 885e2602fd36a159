#include "account/account_dialog.h"

#include "account/email_helper.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "duilib/ui_button_ex.h"
#include "shell/message_box_dlg.h"

DuiLib::CControlUI* CPageCallbackEx::CreateControl(LPCTSTR pstrClass) {
  if (CString(pstrClass) != L"PageStyleMode") return nullptr;
  m_pOverlay = new CPageStyleMode(m_pManager);
  return m_pOverlay;
}

DuiLib::CControlUI* BuildDialogSkin(HWND hwnd, DuiLib::CPaintManagerUI& manager, LPCTSTR skin,
                                    DuiLib::INotifyUI* notifier, DuiLib::IDialogBuilderCallback* callback) {
  LONG style = GetWindowLongW(hwnd, GWL_STYLE);
  SetWindowLongW(hwnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  manager.Init(hwnd);
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* root = builder.Create(skin, nullptr, callback, &manager);
  if (!root) {
    WriteRunLog(CString(skin) + L" 加载失败!", 124);
    root = new DuiLib::CVerticalLayoutUI;
  }
  manager.AttachDialog(root);
  manager.AddNotifier(notifier);
  SIZE size = manager.GetInitSize();
  if (size.cx > 0 && size.cy > 0)
    ::SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  manager.ReSize_AllControl();  // positions are known before the first paint (hit tests, placing)
  return root;
}

LRESULT AccountHitTest(DuiLib::CPaintManagerUI& manager, HWND hwnd, LPARAM lParam,
                       std::initializer_list<LPCTSTR> excluded) {
  return CaptionHitTestAtScreen(manager, hwnd, lParam, excluded);
}

void ShowPromptText(const CString& text, bool information, DuiLib::CControlUI* prompt) {
  if (!prompt) return;
  prompt->SetText(text);
  prompt->SetBkColor(information ? 0xFFDEEAF7 : 0xFFFDECEA);
  if (auto* label = static_cast<DuiLib::CLabelUI*>(prompt->GetInterface(DUI_CTR_LABEL)))
    label->SetTextColor(information ? 0xFF22558F : 0xFF8A3B33);
  if (auto* button = static_cast<DuiLib::CButtonExUI*>(prompt->GetInterface(DUI_CTR_BUTTONEX)))
    button->SetIconImage(information ? L"prompt_blue.png" : L"prompt_red.png");
  prompt->SetVisible(true);
}

CString ControlText(DuiLib::CControlUI* control) { return control ? CString(control->GetText()) : CString(); }

bool IsOptionSelected(DuiLib::CControlUI* control) {
  auto* option = control ? static_cast<DuiLib::COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
  return option && option->IsSelected();
}

void SelectOption(DuiLib::CControlUI* control, bool selected) {
  auto* option = control ? static_cast<DuiLib::COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr;
  if (option && option->IsSelected() != selected) option->Selected(selected, false);
}

void SetVisibleIf(DuiLib::CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

void SendClick(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control) {
  if (!notifier || !control) return;
  DuiLib::TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_CLICK;
  msg.pSender = control;
  notifier->Notify(msg);
}
