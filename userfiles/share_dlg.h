#pragma once
// CShareDlg: the small modal window that shows one cloud file's download address, percent-encoded,
// with "copy_url" (puts it on the clipboard as ANSI text, selects it, and closes one second later)
// and "sysclose". UI thread only.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

// Puts the text on the (already opened) clipboard as CF_TEXT in the ANSI code page and closes
// the clipboard.
void CopyTextToClipboard(const CString& text);

// The address as shown and copied: its UTF-8 bytes percent-encoded (unsafe set, controls,
// blanks and every byte above "z").
CString EncodeShareLink(const CString& address);

class CShareDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  static constexpr UINT kCloseTimerId = 1;
  static constexpr UINT kCloseDelayMs = 1000;

  // Runs the dialog for the address modally and returns when it has closed.
  static void Show(const CString& address);

  explicit CShareDlg(const CString& address) : m_strLink(address) {}
  ~CShareDlg() override = default;

  LPCTSTR GetWindowClassName() const override { return L"Share"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  // Creates, centres and shows the window, then runs it modally.
  void Run();

  const CString& Link() const { return m_strLink; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override {}  // Show owns the object

 private:
  LRESULT OnCreate();

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  CString m_strLink;
};
