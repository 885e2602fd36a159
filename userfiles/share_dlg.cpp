#include "userfiles/share_dlg.h"

#include <cstring>
#include <memory>

#include "core/encoding.h"
#include "shell/shell_globals.h"
#include "win32/codepage.h"
#include "win32/shellapi.h"

using namespace DuiLib;

void CopyTextToClipboard(const CString& text) {
  EmptyClipboard();
  std::string ansi = win32::WideToAnsi(text.GetString());
  SIZE_T bytes = static_cast<SIZE_T>(text.GetLength()) * 2 + 1;
  if (ansi.size() + 1 > bytes) bytes = ansi.size() + 1;
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (auto* memory = static_cast<char*>(GlobalLock(block))) {
      std::memset(memory, 0, bytes);
      std::memcpy(memory, ansi.data(), ansi.size());
      GlobalUnlock(block);
      if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

CString EncodeShareLink(const CString& address) {
  std::string encoded = CURLEncode::URLEncode(win32::WideToUtf8(address.GetString()));
  return CString(win32::AnsiToWide(encoded));
}

void CShareDlg::Show(const CString& address) {
  // The dialog lives exactly as long as its modal run; its window's end does not delete it.
  auto dialog = std::make_unique<CShareDlg>(address);
  dialog->Run();
}

void CShareDlg::Run() {
  if (!Create(GetMainDialogHwnd(), L"Share", WS_POPUP, 0, 0, 0, 0, 0)) return;
  CenterWindow();
  ShowWindow(true);
  m_strLink = EncodeShareLink(m_strLink);
  if (CControlUI* edit = m_pm.FindControl(L"Edit_share")) edit->SetText(m_strLink);
  ShowModal();
}

void CShareDlg::Notify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_TIMER) {
    if (msg.wParam == kCloseTimerId && msg.pSender) {
      m_pm.KillTimer(msg.pSender, kCloseTimerId);
      Close();
    }
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return;
  if (msg.pSender == m_pm.FindControl(L"sysclose")) {
    Close();
    return;
  }
  if (msg.pSender != m_pm.FindControl(L"copy_url")) return;
  auto* edit = dynamic_cast<CEditUI*>(m_pm.FindControl(L"Edit_share"));
  if (!edit) return;
  if (OpenClipboard(GetMainDialogHwnd())) CopyTextToClipboard(m_strLink);
  edit->SelAllText();
  TEventUI event;
  event.Type = UIEVENT_SETFOCUS;
  event.pSender = edit;
  edit->Event(event);
  // The selection shows for a second; the UI thread keeps running meanwhile.
  m_pm.SetTimer(edit, kCloseTimerId, kCloseDelayMs);
}
