#pragma once
// MFC's window classes as the program's host uses them: CWnd wrapping an HWND with virtual
// message handlers, CDialog with its modal loop, CMenu for the system menu, and CWinApp with
// the start-up that calls InitInstance.
//
// Handlers are virtual functions instead of message-map macros: a subclass overrides the On…
// handler of a message, or OnMessage for private messages (what ON_MESSAGE maps).

#include <string>
#include <vector>

#include "mfc/afxtypes.h"
#include "mfc/cstring.h"
#include "win32/window.h"

class CMenu {
 public:
  struct Item {
    UINT flags = 0;
    UINT_PTR id = 0;
    CString text;
  };
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCTSTR text = nullptr);
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
};
#define MF_STRING 0x00000000u
#define MF_SEPARATOR 0x00000800u
#define MF_GRAYED 0x00000001u
#define MF_BYCOMMAND 0x00000000u
#define AppendMenuW AppendMenu

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }  // NOLINT
  // The CWnd object of a window made by this layer, or null.
  static CWnd* FromHandle(HWND hwnd);

  BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                UINT id, LPVOID param = nullptr);
  virtual BOOL DestroyWindow();

  void SetWindowText(LPCTSTR text);
  CString GetWindowText() const;
  void GetWindowText(CString& out) const { out = GetWindowText(); }
  HICON SetIcon(HICON icon, BOOL big);
  CMenu* GetSystemMenu(BOOL revert);
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags);
  BOOL ShowWindow(int cmdShow);
  BOOL IsWindowVisible() const;
  BOOL IsIconic() const;
  BOOL IsZoomed() const;
  void GetClientRect(LPRECT rect) const;
  void GetWindowRect(LPRECT rect) const;
  void MoveWindow(int x, int y, int cx, int cy, BOOL repaint = TRUE);
  void MoveWindow(LPCRECT rect, BOOL repaint = TRUE);
  void CenterWindow(CWnd* alternateOwner = nullptr);
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc);
  BOOL KillTimer(UINT_PTR id);
  void Invalidate(BOOL erase = TRUE);
  void UpdateWindow();
  CWnd* SetFocus();
  BOOL SetForegroundWindow();
  BOOL EnableWindow(BOOL enable = TRUE);
  CWnd* GetParent() const;

  HWND m_hWnd = nullptr;

 protected:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  // The message procedure: calls the handler of the message, or Default.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Default();
  // The private messages of a subclass; true when it handled the message.
  virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) { return false; }

  virtual int OnCreate(LPCREATESTRUCTW cs) { return static_cast<int>(Default()); }
  virtual void OnDestroy() { Default(); }
  virtual void OnNcDestroy();
  virtual void PostNcDestroy() {}
  virtual void OnClose() { Default(); }
  virtual void OnPaint() { Default(); }
  virtual void OnSize(UINT type, int cx, int cy) { Default(); }
  virtual void OnMove(int x, int y) { Default(); }
  virtual void OnMoving(UINT side, LPRECT rect) { Default(); }
  virtual void OnWindowPosChanged(WINDOWPOS* pos) { Default(); }
  virtual void OnGetMinMaxInfo(MINMAXINFO* info) { Default(); }
  virtual void OnSysCommand(UINT id, LPARAM lParam) { Default(); }
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual void OnTimer(UINT_PTR id) { Default(); }
  virtual void OnKeyDown(UINT ch, UINT repeat, UINT flags) { Default(); }
  virtual LRESULT OnNcHitTest(CPoint point) { return Default(); }
  virtual HCURSOR OnQueryDragIcon() { return nullptr; }
  virtual void OnShowWindow(BOOL show, UINT status) { Default(); }
  virtual void OnActivate(UINT state, CWnd* other, BOOL minimized) { Default(); }

 private:
  struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
  };
  CurrentMessage current_;
  CMenu systemMenu_;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
};

// A dialog: a popup window run modally by DoModal until EndDialog.
class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId = 0, CWnd* parent = nullptr);
  // The size the dialog window starts with (dialog templates are not loaded from resources).
  void SetInitialSize(int cx, int cy) { initialSize_ = CSize(cx, cy); }
  virtual INT_PTR DoModal();
  void EndDialog(int result);
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  UINT GetTemplateId() const { return templateId_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnClose() override { OnCancel(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  UINT templateId_;
  CWnd* parent_;
  CSize initialSize_{400, 300};
  bool ended_ = false;
  int result_ = IDCANCEL;
};

class CWinApp {
 public:
  explicit CWinApp(LPCTSTR appName = nullptr);
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  void SetRegistryKey(LPCTSTR) {}
  HICON LoadIcon(UINT resourceId) const;

  HINSTANCE m_hInstance = nullptr;
  LPWSTR m_lpCmdLine = nullptr;  // the arguments after the program, joined by spaces
  CWnd* m_pMainWnd = nullptr;
  CString m_strAppName;
  std::vector<std::wstring> m_args;  // the same arguments one by one

 private:
  std::wstring cmdLine_;
  friend int AfxWinMain(int argc, char** argv);
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
// Starts the application object: fills the command line, runs InitInstance and, when it returns
// TRUE, a message loop until the quit message; returns the exit code.
int AfxWinMain(int argc, char** argv);
BOOL AfxOleInit();
void AfxEnableControlContainer();
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
