#pragma once
// The window system over Qt: every window record of the window layer gets a HostWidget.
// All of it runs on the GUI thread (the thread that called gui::Initialize).

#include <QPainter>
#include <QTimer>
#include <unordered_map>

#include "gui/qt_canvas.h"
#include "win32/window.h"

namespace gui {

class HostWidget;

class QtBackend : public win32::WindowBackend {
 public:
  static QtBackend& Instance();

  void Created(HWND hwnd) override;
  void Destroyed(HWND hwnd) override;
  void GeometryChanged(HWND hwnd) override;
  void VisibilityChanged(HWND hwnd) override;
  void StyleChanged(HWND hwnd) override;
  void TextChanged(HWND hwnd) override;
  void RegionChanged(HWND hwnd) override;
  void Invalidate(HWND hwnd, const RECT* rect) override;
  void Update(HWND hwnd) override;
  HDC BeginPaint(HWND hwnd, RECT* paintRect) override;
  void EndPaint(HWND hwnd) override;
  void StartSystemMove(HWND hwnd) override;
  void Activate(HWND hwnd) override;
  void FocusChanged(HWND hwnd) override;
  void CaptureChanged(HWND hwnd) override;
  POINT CursorPos() override;
  std::vector<win32::Screen> Screens() override;

  // Paints one window: WM_PAINT runs with this painter behind the HDC of BeginPaint.
  void Paint(HWND hwnd, QPainter& painter, const QRect& dirty);
  bool ApplyingState() const { return applyingState_; }
  HostWidget* WidgetOf(HWND hwnd) const;

  // Runs the GUI thread's native events until a window message arrives or the deadline passes.
  void Idle(std::chrono::steady_clock::time_point deadline);

 private:
  QtBackend() = default;
  Qt::WindowFlags FlagsFor(const win32::WindowInfo& info) const;
  QRect WidgetRect(const win32::WindowInfo& info) const;

  std::unordered_map<HWND, HostWidget*> widgets_;
  struct PaintState {
    HWND hwnd = nullptr;
    QtCanvas* canvas = nullptr;
    QRect dirty;
  };
  PaintState painting_;
  bool applyingState_ = false;
  QTimer* idleTimer_ = nullptr;
};

}  // namespace gui
