#include "app/desktop_tour.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/gui.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "soft/own_soft_tab_page.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace {

constexpr UINT kStepMs = 1200;
std::string g_dir;
int g_step = 0;
UINT_PTR g_timer = 0;

void Grab(HWND hwnd, const char* name) {
  std::string path = g_dir + "/" + name;
  bool ok = hwnd && gui::GrabWindowToPng(hwnd, win32::Utf8ToWide(path));
  std::fprintf(stderr, "desktop tour: %s %s\n", path.c_str(), ok ? "saved" : "FAILED");
}

COwnSoft_TabPage* DesktopPage() {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  return frame ? dynamic_cast<COwnSoft_TabPage*>(frame->GetPage(kOwnSoftTab)) : nullptr;
}

void Click(HWND frame, POINT pt, UINT down, UINT up) {
  LPARAM at = MAKELPARAM(pt.x, pt.y);
  PostMessageW(frame, WM_MOUSEMOVE, 0, at);
  PostMessageW(frame, down, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, at);
  PostMessageW(frame, up, 0, at);
}

void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  COwnSoft_TabPage* page = DesktopPage();
  HWND host = GetMainDialogHwnd();
  if (!page || !host || !page->m_nLoaded) return;  // not started yet
  HWND frame = page->GetFrame()->GetHWND();
  COwnSoft_PageOpr& desktop = page->GetPageOpr();
  switch (g_step++) {
    case 0: {
      COwnSoft_SimPage* first = desktop.GetCurrentPage();
      for (COwnSoft_ItemBase* item : first ? first->GetItems() : std::vector<COwnSoft_ItemBase*>())
        if (item->IsFolder() && item->m_pTile) {
          const RECT& r = item->m_pTile->GetPos();
          Click(frame, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, WM_LBUTTONDOWN, WM_LBUTTONUP);
          break;
        }
      break;
    }
    case 1: Grab(host, "desktop_folder.png"); break;
    case 2: {
      if (desktop.m_pOpenFolder) desktop.CloseFolder(desktop.m_pOpenFolder);
      COwnSoft_SimPage* first = desktop.GetCurrentPage();
      if (first) {
        const RECT& r = first->m_pControl->GetPos();
        Click(frame, POINT{r.right - 60, r.bottom - 40}, WM_RBUTTONDOWN, WM_RBUTTONUP);
      }
      break;
    }
    case 3: {
      HWND menu = FindWindowW(L"MenuWnd", nullptr);
      Grab(menu, "desktop_menu.png");
      if (menu) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      break;
    }
    default:
      KillTimer(nullptr, g_timer);
      PostMessageW(frame, WM_COMMAND, ID_TRAY_EXIT, 0);
      break;
  }
}

}  // namespace

void ArmDesktopTour() {
  const char* dir = std::getenv("QX_DESKTOP_SHOTS");
  if (!dir || !*dir) return;
  g_dir = dir;
  g_timer = SetTimer(nullptr, 0, kStepMs, &Step);
}
