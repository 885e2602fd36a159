#pragma once
// The Qt widget that hosts one window: it paints by sending WM_PAINT and turns Qt input into
// the window messages the window procedure expects.

#include <QWidget>

#include "win32/types.h"

namespace gui {

class HostWidget : public QWidget {
 public:
  HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  void Detach() { hwnd_ = nullptr; }  // the window is gone; the widget only waits for deletion
  // Mirrors geometry set through the window layer without reporting it back as a user change.
  void ApplyGeometry(const QRect& rect);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; }  // Tab goes to the window procedure

 private:
  void ReportGeometry();
  // A disabled window, or a child of one, gets no mouse or keyboard input (a modal box disables
  // its owner while it is up).
  bool TakesInput() const;
  LPARAM ClientPoint(const QPointF& pos) const;
  WPARAM KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const;

  HWND hwnd_;
  bool applying_ = false;
};

// The Windows virtual-key code of a Qt key, 0 when there is none.
UINT VirtualKeyOf(int qtKey);

}  // namespace gui
