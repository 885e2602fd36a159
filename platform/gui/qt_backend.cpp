/*
 * Keeps one HostWidget per window handle in step with the window layer. Most notifications look up
 * the widget, read the current window record afresh and apply it, and do nothing when either is
 * gone. Painting runs the other way: a Qt paint event reaches Paint, which publishes its canvas in
 * painting_ and sends WM_PAINT, and the BeginPaint and EndPaint calls made inside that message use
 * it. Idle lets the thread sleep in Qt's event loop between window messages.
 */
#include "gui/qt_backend.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "gui/host_widget.h"

namespace gui {

QtBackend& QtBackend::Instance() {
  static auto* backend = new QtBackend;  // lives until the process ends
  return *backend;
}

HostWidget* QtBackend::WidgetOf(HWND hwnd) const {
  auto it = widgets_.find(hwnd);
  return it == widgets_.end() ? nullptr : it->second;
}

// A tool window replaces the Qt::Window type, while topmost is added to whichever type was chosen.
// StyleChanged compares this result with the widget's flags.
Qt::WindowFlags QtBackend::FlagsFor(const win32::WindowInfo& info) const {
  if (info.style & WS_CHILD) return Qt::Widget;
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (info.exStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool | Qt::FramelessWindowHint;
  if (info.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  return flags;
}

QRect QtBackend::WidgetRect(const win32::WindowInfo& info) const { return ToQRect(info.rect); }

void QtBackend::Created(HWND hwnd) {
  win32::WindowInfo info;
  if (!win32::GetWindowInfo(hwnd, &info)) return;
  // A child sits inside its parent's widget; an owned window is a top-level widget that Qt keeps
  // above its owner. Either way the other widget must be registered already, or the parent is
  // null.
  QWidget* parent = nullptr;
  if (info.style & WS_CHILD) parent = WidgetOf(info.parent);
  else if (info.owner) parent = WidgetOf(info.owner);
  auto* widget = new HostWidget(hwnd, parent, FlagsFor(info));
  widget->setWindowTitle(ToQString(info.text));
  widget->ApplyGeometry(WidgetRect(info));
  widgets_[hwnd] = widget;
}

void QtBackend::Destroyed(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  // Unregistered and detached before hide, because hiding can raise further Qt events and they
  // must find no handle to send messages to.
  widgets_.erase(hwnd);
  widget->Detach();
  widget->hide();
  // The widget may be inside one of its own event handlers: delete it once they returned.
  widget->deleteLater();
}

void QtBackend::GeometryChanged(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  win32::WindowInfo info;
  if (!widget || !win32::GetWindowInfo(hwnd, &info)) return;
  widget->ApplyGeometry(WidgetRect(info));
}

void QtBackend::VisibilityChanged(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  win32::WindowInfo info;
  if (!widget || !win32::GetWindowInfo(hwnd, &info)) return;
  // Showing or minimizing below may raise a window state change at once; HostWidget::changeEvent
  // reads this flag and does not report it as the user's doing.
  applyingState_ = true;
  if (!info.visible) {
    widget->hide();
  } else if (info.minimized && widget->isWindow()) {
    widget->showMinimized();
  } else {
    // Restoring can bring back the geometry from before minimizing, so the record's rectangle is
    // applied after it.
    if (widget->isWindow() && widget->isMinimized()) widget->showNormal();
    widget->ApplyGeometry(WidgetRect(info));
    widget->show();
  }
  applyingState_ = false;
}

void QtBackend::StyleChanged(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  win32::WindowInfo info;
  if (!widget || !win32::GetWindowInfo(hwnd, &info)) return;
  Qt::WindowFlags flags = FlagsFor(info);
  QWidget* parent = nullptr;
  if (info.style & WS_CHILD) parent = WidgetOf(info.parent);
  else if (info.owner) parent = WidgetOf(info.owner);
  if (flags == widget->windowFlags() && parent == widget->parentWidget()) return;
  // Read before setParent, which hides the widget even when it was on screen; the geometry is
  // applied again because it is relative to the new parent.
  bool visible = widget->isVisible();
  widget->setParent(parent, flags);
  widget->ApplyGeometry(WidgetRect(info));
  if (visible) widget->show();
}

void QtBackend::TextChanged(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  win32::WindowInfo info;
  if (widget && win32::GetWindowInfo(hwnd, &info)) widget->setWindowTitle(ToQString(info.text));
}

void QtBackend::RegionChanged(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  win32::WindowInfo info;
  if (!widget || !win32::GetWindowInfo(hwnd, &info)) return;
  if (!info.hasRegion) {
    widget->clearMask();
    return;
  }
  QRect r = ToQRect(info.regionRect);
  if (info.regionEllipseWidth <= 0 && info.regionEllipseHeight <= 0) {
    widget->setMask(QRegion(r));
    return;
  }
  QPainterPath path;
  // The region holds the full width and height of the corner ellipse while Qt takes radii, so 20
  // by 20 gives corners of radius 10.
  path.addRoundedRect(QRectF(r), info.regionEllipseWidth / 2.0, info.regionEllipseHeight / 2.0);
  widget->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void QtBackend::Invalidate(HWND hwnd, const RECT* rect) {
  HostWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  if (rect) widget->update(ToQRect(*rect));
  else widget->update();
}

void QtBackend::Update(HWND hwnd) {
  // repaint runs the paint event before it returns, unlike update in Invalidate, which queues one
  // and merges several requests.
  if (HostWidget* widget = WidgetOf(hwnd); widget && widget->isVisible()) widget->repaint();
}

void QtBackend::Paint(HWND hwnd, QPainter& painter, const QRect& dirty) {
  QtCanvas canvas(painter);
  // Handling WM_PAINT may repaint another window at once, which enters Paint again; restoring the
  // saved state gives the outer paint its canvas back.
  PaintState saved = painting_;
  painting_ = PaintState{hwnd, &canvas, dirty};
  SendMessageW(hwnd, WM_PAINT, 0, 0);
  painting_ = saved;
}

HDC QtBackend::BeginPaint(HWND hwnd, RECT* paintRect) {
  if (painting_.hwnd != hwnd || !painting_.canvas) return nullptr;  // not inside a paint event
  if (paintRect) {
    const QRect& d = painting_.dirty;
    *paintRect = RECT{d.left(), d.top(), d.left() + d.width(), d.top() + d.height()};
  }
  return win32::HdcFromCanvas(painting_.canvas);
}

void QtBackend::EndPaint(HWND hwnd) {
  // The paint is drawn in full when EndPaint returns, pictures that were decoding included.
  if (painting_.hwnd == hwnd && painting_.canvas) painting_.canvas->Finish();
}

void QtBackend::StartSystemMove(HWND hwnd) {
  HostWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  if (QWindow* window = widget->window()->windowHandle()) window->startSystemMove();
}

void QtBackend::Activate(HWND hwnd) {
  if (HostWidget* widget = WidgetOf(hwnd)) {
    widget->raise();
    widget->activateWindow();
  }
}

void QtBackend::FocusChanged(HWND hwnd) {
  // Breaks the circle with HostWidget::focusInEvent, which calls SetFocus in turn.
  if (HostWidget* widget = WidgetOf(hwnd); widget && !widget->hasFocus()) widget->setFocus(Qt::OtherFocusReason);
}

void QtBackend::CaptureChanged(HWND) {
  // Qt already keeps delivering mouse events to the widget a button was pressed on.
}

POINT QtBackend::CursorPos() {
  QPoint p = QCursor::pos();
  return POINT{p.x(), p.y()};
}

std::vector<win32::Screen> QtBackend::Screens() {
  std::vector<win32::Screen> out;
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* s : QGuiApplication::screens()) {
    QRect g = s->geometry();
    // The part of the screen left over by task bars and docks.
    QRect a = s->availableGeometry();
    win32::Screen screen;
    screen.monitor = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    screen.work = RECT{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    screen.primary = s == primary;
    out.push_back(screen);
  }
  return out;
}

void QtBackend::Idle(std::chrono::steady_clock::time_point deadline) {
  if (!idleTimer_) {
    idleTimer_ = new QTimer;
    idleTimer_->setSingleShot(true);
  }
  // The timer has no slot; its timeout merely ends the wait below. A deadline 250 ms away starts
  // it with 250, one already passed with 0, and max() starts none, so the wait then lasts until
  // some event comes.
  if (deadline != std::chrono::steady_clock::time_point::max()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    idleTimer_->start(static_cast<int>(std::max<long long>(0, std::min<long long>(left.count(), 1 << 30))));
  }
  QCoreApplication::sendPostedEvents();
  // Returns after handling what woke it, which may be well before the deadline.
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
  // A timer left running would wake a later wait too early.
  idleTimer_->stop();
}

}  // namespace gui
