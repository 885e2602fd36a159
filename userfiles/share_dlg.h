#pragma once
// CShareDlg: the small modal window that shows one cloud file's download address, percent-encoded,
// with "copy_url" (puts it on the clipboard as ANSI text, selects it, and closes one second later)
// and "sysclose". UI thread only.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"
#include "shell/feedback_dlg.h"

// Puts the text on the (already opened) clipboard as CF_TEXT in the ANSI code page and closes
// the clipboard.
void CopyTextToClipboard(const CString& text);

// The address as shown and copied: its UTF-8 bytes percent-encoded (unsafe set, controls,
// blanks and every byte above "z").
CString EncodeShareLink(const CString& address);

// The skin "share.xml" built on creation, the caption drag and Escape come from CSmallModalDlg.
class CShareDlg : public CSmallModalDlg {
 public:
  static constexpr UINT kCloseTimerId = 1;
  static constexpr UINT kCloseDelayMs = 1000;

  // Runs the dialog for the address modally and returns when it has closed.
  static void Show(const CString& address);

  explicit CShareDlg(const CString& address) : CSmallModalDlg(L"share.xml"), m_strLink(address) {}

  LPCTSTR GetWindowClassName() const override { return L"Share"; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  // Creates, centres and shows the window, then runs it modally.
  void Run();

  const CString& Link() const { return m_strLink; }

 private:
  CString m_strLink;
};
