#pragma once
// Stands in for the desktop while a test drags: DoDragDrop runs the test's script (which plays
// the drop target's part) and reports what the drag carried. Installed for its lifetime.

#include <functional>

#include "tests/support/null_desktop_services.h"

namespace softtest {

class ScriptedDrag : public qxtest::NullDesktopServices {
 public:
  explicit ScriptedDrag(std::function<void()> script)
      : script_(std::move(script)), previous_(win32::GetDesktopServices()) {
    win32::SetDesktopServices(this);
  }
  ~ScriptedDrag() override { win32::SetDesktopServices(previous_); }
  ScriptedDrag(const ScriptedDrag&) = delete;
  ScriptedDrag& operator=(const ScriptedDrag&) = delete;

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
