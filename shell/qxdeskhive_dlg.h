#pragma once
// CQXDeskhive_WndDlg: the program's top-level window, run modally by the start-up. Its client area
// is covered by the main frame (a child window). It seeds the per-user data folder, forwards the
// drop messages to the current tab page, decides what closing the window means, keeps Escape and
// Return from ending the program, and shuts the process-wide objects down in order when it is
// destroyed. Every other window of the program uses this window as its parent or owner.

#include "core/ole_drop_target.h"
#include "mfc/afxwin.h"
#include "mfc/carray.h"

class CDeskhive_FrameWnd;

#define QX_HOST_WIDTH 870
#define QX_HOST_HEIGHT 600

class CQXDeskhive_WndDlg : public CDialog {
 public:
  explicit CQXDeskhive_WndDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  CDeskhive_FrameWnd* GetFrame() const { return m_pFrame; }
  // Hides the window and shows the tray icon; minimises instead when the desktop has no tray,
  // so that the window never disappears without a way back.
  void HideToTray();

  // True when the program was started with the single argument "startup".
  static bool IsStartupCommandLine(const std::vector<std::wstring>& args);
  // The folders beside the program that seed the data folder, in order.
  static void GetSeedFolders(CStringArray& folders);

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnSysCommand(UINT id, LPARAM lParam) override;
  void OnClose() override;
  void OnMoving(UINT side, LPRECT rect) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMove(int x, int y) override {}
  void OnKeyDown(UINT ch, UINT repeat, UINT flags) override {}
  void OnDestroy() override;
  void OnOK() override {}

 private:
  LRESULT ForwardDrop(UINT message, WPARAM wParam);

  CDeskhive_FrameWnd* m_pFrame = nullptr;
  HICON m_hIcon = nullptr;
  COleDropTargetEx m_dropTarget;  // drags over the window reach the current page through it
};
