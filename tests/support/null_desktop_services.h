#pragma once
// Desktop services that offer nothing (no tray, clipboard, pickers or boxes; drags go nowhere):
// the base of a test's own stand-in, which overrides only what it plays.

#include "win32/desktop_services.h"

namespace qxtest {

class NullDesktopServices : public win32::DesktopServices {
 public:
  bool AddTrayIcon(const win32::TrayIcon&) override { return false; }
  bool ModifyTrayIcon(const win32::TrayIcon&) override { return false; }
  bool DeleteTrayIcon(HWND, UINT) override { return false; }
  bool SetClipboardText(const std::wstring&) override { return false; }
  std::optional<std::wstring> ClipboardText() override { return {}; }
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&, const std::wstring&) override { return {}; }
  std::vector<std::wstring> ChooseFiles(HWND, const std::wstring&, const std::vector<win32::FileFilter>&,
                                        const std::wstring&, bool, bool) override {
    return {};
  }
  int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return 0; }
  std::shared_ptr<win32::Image> FileTypeIcon(const std::wstring&, bool) override { return nullptr; }
  bool RegisterDropTarget(HWND, win32::DropTarget*) override { return true; }
  void RevokeDropTarget(HWND) override {}
  DWORD DoDragDrop(HWND, const win32::DragData&, DWORD) override { return 0; }
};

}  // namespace qxtest
