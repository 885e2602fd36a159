/*
 * Starts Qt and installs its graphics, window backend and desktop services behind the win32 layer,
 * together with the hooks for that layer's message loop. Initialize comes first, on the thread
 * whose event dispatcher is to serve the loop; Finish comes before the program ends.
 */
#include "gui/gui.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPixmap>

#include "gui/fonts.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "gui/qt_canvas.h"
#include "gui/qt_desktop_services.h"
#include "win32/canvas.h"
#include "win32/codepage.h"

namespace gui {
namespace {
QApplication* g_app = nullptr;
}

void Initialize(int& argc, char** argv) {
  if (g_app) return;
  StartFontConfigLoading();              // meanwhile the application object loads its plugins
  g_app = new QApplication(argc, argv);  // lives until the process ends
  StartFontDatabaseLoading();
  QApplication::setQuitOnLastWindowClosed(false);
  // Static, because win32 is given its address and this function returns.
  static QtGraphics graphics;
  win32::SetGraphics(&graphics);
  win32::SetWindowBackend(&QtBackend::Instance());
  win32::SetDesktopServices(&QtDesktopServices::Instance());
  // Taken here because instance() gives the dispatcher of the calling thread, and wakeUp may be
  // called from another one.
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  win32::SetThreadLoopHooks(win32::ThreadLoopHooks{
      [dispatcher] { dispatcher->wakeUp(); },
      [](std::chrono::steady_clock::time_point deadline) { QtBackend::Instance().Idle(deadline); }});
}

bool IsInitialized() { return g_app != nullptr; }

void Finish() { WaitForFontLoading(); }

bool GrabWindowToPng(HWND hwnd, const std::wstring& path) {
  HostWidget* widget = QtBackend::Instance().WidgetOf(hwnd);
  if (!widget) return false;
  QPixmap pixmap = widget->grab();
  return !pixmap.isNull() && pixmap.save(QString::fromStdString(win32::ToSystemPath(path)), "PNG");
}

void ProcessPendingEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace gui
