/*
 * Carries the Qt events of one widget to the window procedure behind its handle, and reports
 * native moves, resizes and state changes to the window layer. Press, release, move, wheel and key
 * handlers first ask TakesInput, then pack positions and key states into message parameters and
 * send them synchronously. Such a send may destroy the window; the backend then calls Detach,
 * hwnd_ becomes null and later events do nothing. The flag applying_ and the backend's
 * ApplyingState keep changes made by the window layer from being reported back to it.
 */
#include "gui/host_widget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "gui/qt_backend.h"
#include "win32/window.h"

namespace gui {

HostWidget::HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

// setGeometry can run moveEvent and resizeEvent before it returns; while the flag is set
// ReportGeometry drops those calls.
void HostWidget::ApplyGeometry(const QRect& rect) {
  applying_ = true;
  setGeometry(rect);
  applying_ = false;
}

void HostWidget::paintEvent(QPaintEvent* event) {
  if (!hwnd_) return;
  QPainter painter(this);
  QtBackend::Instance().Paint(hwnd_, painter, event->rect());
}

// Climbs from this window to the first one without WS_CHILD and fails at the first disabled window
// on the way. A detached widget has a null handle, so the loop is skipped and the answer is false.
bool HostWidget::TakesInput() const {
  for (HWND h = hwnd_; h;) {
    if (!IsWindow(h) || !IsWindowEnabled(h)) return false;
    if (!(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) return true;
    h = GetParent(h);
  }
  return false;
}

// Fractions are cut off, so (12.7, 5.2) becomes (12, 5). Each coordinate keeps 16 bits, so a
// negative one has to be read back as a signed short.
LPARAM HostWidget::ClientPoint(const QPointF& pos) const {
  return MAKELPARAM(static_cast<int>(pos.x()), static_cast<int>(pos.y()));
}

WPARAM HostWidget::KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) const {
  WPARAM k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) k |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

void HostWidget::mousePressEvent(QMouseEvent* event) {
  if (!TakesInput()) return;
  // Kept in a local because a send below may destroy the window and clear hwnd_.
  HWND hwnd = hwnd_;
  QPoint global = event->globalPosition().toPoint();
  LRESULT hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
  if (hit == HTCAPTION && event->button() == Qt::LeftButton) {
    SendMessageW(hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(global.x(), global.y()));
    return;
  }
  if (!win32::GetWindowBackend() || !IsWindow(hwnd)) return;
  UINT msg = event->button() == Qt::RightButton    ? WM_RBUTTONDOWN
             : event->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                   : WM_LBUTTONDOWN;
  SendMessageW(hwnd, msg, KeyState(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

void HostWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!TakesInput()) return;
  UINT msg = event->button() == Qt::RightButton    ? WM_RBUTTONUP
             : event->button() == Qt::MiddleButton ? WM_MBUTTONUP
                                                   : WM_LBUTTONUP;
  SendMessageW(hwnd_, msg, KeyState(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

void HostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!TakesInput()) return;
  WNDCLASSEXW wc;
  win32::WindowInfo info;
  bool dblclks = win32::GetWindowInfo(hwnd_, &info) && GetClassInfoExW(nullptr, info.className.c_str(), &wc) &&
                 (wc.style & CS_DBLCLKS);
  // Qt delivers the second press of a double click as this event instead of a press, so a class
  // without CS_DBLCLKS must get it as an ordinary press or that click would be lost.
  if (!dblclks) {
    mousePressEvent(event);
    return;
  }
  QPoint global = event->globalPosition().toPoint();
  LRESULT hit = SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
  if (hit == HTCAPTION) {
    SendMessageW(hwnd_, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(global.x(), global.y()));
    return;
  }
  UINT msg = event->button() == Qt::RightButton ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK;
  SendMessageW(hwnd_, msg, KeyState(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

void HostWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!TakesInput()) return;
  SendMessageW(hwnd_, WM_MOUSEMOVE, KeyState(event->buttons(), event->modifiers()), ClientPoint(event->position()));
}

void HostWidget::wheelEvent(QWheelEvent* event) {
  if (!TakesInput()) return;
  QPoint global = event->globalPosition().toPoint();
  // One notch of a common wheel is 120 in Qt as in Windows; the other direction gives -120, which
  // sits in the high word as 0xFF88.
  auto delta = static_cast<short>(event->angleDelta().y());
  SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(KeyState(event->buttons(), event->modifiers()), delta),
               MAKELPARAM(global.x(), global.y()));
}

void HostWidget::leaveEvent(QEvent*) {
  // Does not ask TakesInput, so a window disabled under the pointer still learns that the pointer
  // left.
  if (hwnd_) SendMessageW(hwnd_, WM_MOUSELEAVE, 0, 0);
}

void HostWidget::keyPressEvent(QKeyEvent* event) {
  if (!TakesInput()) return;
  HWND hwnd = hwnd_;
  UINT vk = VirtualKeyOf(event->key());
  // Bit 30 says the key was already down, which marks a repeat. The key goes before its
  // characters: a plain A sends WM_KEYDOWN with 'A', then WM_CHAR with 'a'.
  if (vk) SendMessageW(hwnd, WM_KEYDOWN, vk, event->isAutoRepeat() ? (1 << 30) : 0);
  if (!IsWindow(hwnd)) return;
  QString text = event->text();
  for (QChar c : text)
    if (c.isPrint() || c == QLatin1Char('\r') || c == QLatin1Char('\b')) SendMessageW(hwnd, WM_CHAR, c.unicode(), 0);
}

void HostWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!TakesInput()) return;
  if (UINT vk = VirtualKeyOf(event->key())) SendMessageW(hwnd_, WM_KEYUP, vk, 0);
}

void HostWidget::focusInEvent(QFocusEvent*) {
  if (!hwnd_) return;
  HWND focus = GetFocus();
  // Focus already held by this window or a child of it stays where it is, so activating the host
  // does not take it from the child.
  if (focus != hwnd_ && !IsChild(hwnd_, focus)) SetFocus(hwnd_);
}

void HostWidget::ReportGeometry() {
  if (!hwnd_ || applying_) return;
  QRect g = geometry();
  // A child's geometry is relative to its parent, so its corner is replaced by the screen
  // position; a top-level widget already has screen coordinates.
  if (!isWindow()) {
    QPoint origin = mapToGlobal(QPoint(0, 0));
    g.moveTopLeft(origin);
  }
  win32::NotifyNativeGeometry(hwnd_, RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
}

void HostWidget::moveEvent(QMoveEvent*) { ReportGeometry(); }
void HostWidget::resizeEvent(QResizeEvent*) { ReportGeometry(); }

void HostWidget::closeEvent(QCloseEvent* event) {
  event->ignore();  // the window procedure decides
  // Posted rather than sent, so the window procedure acts after this Qt handler has returned.
  if (hwnd_) PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void HostWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (!hwnd_ || !isWindow()) return;
  if (event->type() == QEvent::WindowStateChange && !QtBackend::Instance().ApplyingState()) {
    win32::NotifyNativeMinimized(hwnd_, isMinimized());
  } else if (event->type() == QEvent::ActivationChange) {
    win32::NotifyNativeActivated(hwnd_, isActiveWindow());
  }
}

// Windows codes of letters and digits equal their ASCII characters: Key_C gives 'A' + 2 = 'C'. For
// a key that yields 0, keyPressEvent sends no WM_KEYDOWN but still sends its text.
UINT VirtualKeyOf(int key) {
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return static_cast<UINT>(VK_F1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

}  // namespace gui
