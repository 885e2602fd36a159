#pragma once
// The window of the desktop benchmarks: the desktop's container and its page bar, 868 × 420.

#include "duilib/UIlib.h"

class BenchDesktopWindow : public DuiLib::CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"DesktopBenchWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(m_hWnd);
      DuiLib::CDialogBuilder builder;
      pm.AttachDialog(
          builder.Create(L"<Window size=\"868,420\"><VerticalLayout>"
                         L"<Container name=\"OwnSoftPage_OwnSoftLayout\" />"
                         L"<Container name=\"OwnSoftPage_bottom_PageChangeLayout\" height=\"24\" />"
                         L"</VerticalLayout></Window>",
                         nullptr, nullptr, &pm));
      return 0;
    }
    LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  DuiLib::CPaintManagerUI pm;
};
