// skin-gallery [--skin FOLDER] [--screenshot FILE.png]
// Shows the gallery window; with --screenshot it saves what the window shows and exits.
#include <cstdio>
#include <cstring>
#include <string>

#include "gui/gui.h"
#include "tools/skin-gallery/gallery_window.h"
#include "win32/codepage.h"

int main(int argc, char** argv) {
  std::string skin = QX_GALLERY_SKIN_DIR;
  std::string screenshot;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--skin") == 0 && i + 1 < argc) skin = argv[++i];
    else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--skin FOLDER] [--screenshot FILE.png]\n", argv[0]);
      return 2;
    }
  }
  gui::Initialize(argc, argv);
  DuiLib::CPaintManagerUI::SetResourcePath(win32::Utf8ToWide(skin).c_str());

  GalleryWindow window;
  HWND hwnd = window.Create(nullptr, L"控件样例", WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 800, 600);
  if (!hwnd || !window.Built()) {
    std::fprintf(stderr, "skin-gallery: the skin gallery.xml under %s could not be built\n", skin.c_str());
    return 1;
  }
  window.CenterWindow();
  window.ShowWindow(true);
  if (screenshot.empty()) {
    DuiLib::CPaintManagerUI::MessageLoop();
    return 0;
  }
  window.StageForScreenshot();
  for (int i = 0; i < 5; ++i) gui::ProcessPendingEvents();
  bool saved = gui::GrabWindowToPng(hwnd, win32::Utf8ToWide(screenshot));
  DestroyWindow(hwnd);
  gui::ProcessPendingEvents();
  if (!saved) std::fprintf(stderr, "skin-gallery: could not save %s\n", screenshot.c_str());
  return saved ? 0 : 1;
}
