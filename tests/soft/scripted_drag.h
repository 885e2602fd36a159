#pragma once
// Stands in for the desktop while a test drags: DoDragDrop runs the test's script (which plays
// the drop target's part) and reports what the drag carried. Installed for its lifetime.

#include <functional>

#include "win32/desktop_services.h"

namespace softtest {

class ScriptedDrag : public win32::DesktopServices {
 public:
  explicit ScriptedDrag(std::function<void()> script)
      : script_(std::move(script)), previous_(win32::GetDesktopServices()) {
    win32::SetDesktopServices(this);
  }
  ~ScriptedDrag() override { win32::SetDesktopServices(previous_); }
  ScriptedDrag(const ScriptedDrag&) = delete;
  ScriptedDrag& operator=(const ScriptedDrag&) = delete;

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
  DWORD DoDragDrop(HWND, const win32::DragData& data, DWORD) override {
    carried = data;
    ++drags;
    if (script_) script_();
    return DROPEFFECT_COPY;
  }

  win32::DragData carried;
  int drags = 0;

 private:
  std::function<void()> script_;
  win32::DesktopServices* previous_;
};

}  // namespace softtest
