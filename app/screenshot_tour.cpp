#include "app/screenshot_tour.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gui/gui.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace {

constexpr UINT kStepMs = 900;
std::string g_dir;
int g_step = 0;
UINT_PTR g_timer = 0;

void Grab(HWND hwnd, const char* name) {
  std::string path = g_dir + "/" + name;
  bool ok = hwnd && gui::GrabWindowToPng(hwnd, win32::Utf8ToWide(path));
  std::fprintf(stderr, "screenshot: %s %s\n", path.c_str(), ok ? "saved" : "FAILED");
}

HWND FrameWindow() {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  return frame ? frame->GetHWND() : nullptr;
}

void SelectTab(const wchar_t* optionName) {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  DuiLib::CControlUI* control = frame ? frame->GetPaintManager().FindControl(optionName) : nullptr;
  if (auto* option = control ? static_cast<DuiLib::COptionUI*>(control->GetInterface(DUI_CTR_OPTION)) : nullptr)
    option->Selected(true);
}

// The download button of the download tab's first row, clicked.
void ClickFirstDownload() {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  auto* list =
      frame ? dynamic_cast<DuiLib::CListUI*>(frame->GetPaintManager().FindControl(L"SoftDownLoadlist")) : nullptr;
  DuiLib::CControlUI* row = list && list->GetCount() > 0 ? list->GetItemAt(0) : nullptr;
  if (DuiLib::CControlUI* button = row ? FindControlByPath(row, L"0,2,0") : nullptr)
    frame->GetPaintManager().SendNotify(button, DUI_MSGTYPE_CLICK);
}

// A first start shows the cover slides over every page: it is saved, then clicked through as a
// user would, so that the later pictures show the pages.
void ShootAndEndFirstRunCover(HWND host) {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  if (!frame) return;
  DuiLib::CPaintManagerUI& pm = frame->GetPaintManager();
  DuiLib::CControlUI* cover = pm.FindControl(L"tempCover_Start");
  if (!cover || !cover->IsVisible()) return;
  Grab(host, "first_run_cover.png");
  DuiLib::CControlUI* next = pm.FindControl(L"layerout_Start_next");
  for (int click = 0; next && cover->IsVisible() && click < 10; ++click) pm.SendNotify(next, DUI_MSGTYPE_CLICK);
}

void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  HWND host = GetMainDialogHwnd();
  if (!host) return;  // not started yet
  switch (g_step++) {
    case 0: ShootAndEndFirstRunCover(host); break;
    case 1: Grab(host, "main_window.png"); break;
    case 2:
      if (HWND frame = FrameWindow()) PostMessageW(frame, WM_TRAYICON_NOTIFY, IDR_MAINFRAME, WM_RBUTTONUP);
      break;
    case 3: {
      HWND menu = FindWindowW(L"MenuWnd", nullptr);
      Grab(menu, "popup_menu.png");
      if (menu) PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
      break;
    }
    case 4: {
      bool checked = false;
      // Runs modally; the next steps come from inside its loop.
      ShowMessageBox(L"messagebox_prompt.png", L"当前还有 2 个正在下载，确定要退出Corvane盒子吗?", 1, checked, false,
                     L"确 定", L"确 定", L"取 消");
      break;
    }
    case 5: {
      HWND box = FindWindowW(L"MessageBox", nullptr);
      Grab(box, "message_box.png");
      if (box) PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, 0);
      break;
    }
    case 6:
      // The cloud files tab while nobody is logged in: the page-state overlay's prompt.
      SelectTab(L"OptionUI_OwnFile");
      break;
    case 7: Grab(host, "cloud_tab.png"); break;
    case 8: SelectTab(L"OptionUI_SoftDownLoad"); break;
    case 9: Grab(host, "download_tab.png"); break;
    case 10: ClickFirstDownload(); break;
    case 11: break;  // the download reports its progress meanwhile
    case 12: Grab(host, "download_progress.png"); break;
    case 13: SelectTab(L"OptionUI_News"); break;
    case 14: break;  // its first pages come meanwhile
    case 15: Grab(host, "news_tab.png"); break;
    case 16: SelectTab(L"OptionUI_Question"); break;
    case 17: break;  // the FAQ types and the first questions come meanwhile
    case 18: Grab(host, "question_tab.png"); break;
    default: {
      KillTimer(nullptr, g_timer);
      const char* quit = std::getenv("QX_SCREENSHOT_QUIT");
      if (quit && std::string(quit) == "1")
        if (HWND frame = FrameWindow()) PostMessageW(frame, WM_COMMAND, ID_TRAY_EXIT, 0);
      break;
    }
  }
}

}  // namespace

void ArmScreenshotTour() {
  const char* dir = std::getenv("QX_SCREENSHOT_DIR");
  if (!dir || !*dir) return;
  g_dir = dir;
  g_timer = SetTimer(nullptr, 0, kStepMs, &Step);
}
