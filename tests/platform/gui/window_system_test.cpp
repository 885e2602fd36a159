/*
 * Drives a real top-level window through an emulated Win32 API that runs on Qt, and checks both
 * directions: Qt events must arrive as window messages, and Win32 calls must change the Qt widget.
 * One window procedure logs each message into static storage, and the tests then search that log.
 * The suite starts the window system and registers the class once, and each test gets a fresh 100
 * by 80 window. Because the log and the hit-test answer are shared, setup resets them before the
 * window is created, and tests clear the log between phases.
 */
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>
#include <thread>

#include "gui/gui.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "tests/platform/gui/start_test_gui.h"
#include "tests/support/temp_home.h"
#include "win32/windows.h"

namespace {

// The state is static because a window procedure is a plain callback with no object behind it.
// Parent and child windows of this class therefore write to the same log, and `hwnd` tells them
// apart.
struct Probe {
  static inline std::vector<MSG> seen;
  static inline LRESULT hitAnswer = HTCLIENT;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    MSG m;
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = w;
    m.lParam = l;
    seen.push_back(m);
    switch (msg) {
      case WM_NCHITTEST: return hitAnswer;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (auto* canvas = win32::CanvasFromHdc(dc)) {
          // Colours are 0xAARRGGBB, so this fills the client area red and the next line adds a
          // blue square. RECT excludes its right and bottom edges, so the square covers pixels 10
          // to 19: the grab test finds blue at (15, 15) and red at (2, 2).
          canvas->FillRect(RECT{0, 0, 100, 80}, 0xFFFF0000);
          canvas->FillRect(RECT{10, 10, 20, 20}, 0xFF0000FF);
          canvas->DrawText(L"中文", RECT{30, 30, 90, 60}, win32::FontSpec{}, 0xFF000000, DT_SINGLELINE);
        }
        EndPaint(hwnd, &ps);
        return 0;
      }
      default: return DefWindowProcW(hwnd, msg, w, l);
    }
  }
  static bool Saw(UINT message, LPARAM lParam) {
    for (auto& m : seen)
      if (m.message == message && m.lParam == lParam) return true;
    return false;
  }
};

class WindowSystem : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qxtest::StartTestGui();
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &Probe::Proc;
    wc.lpszClassName = L"ProbeWnd";
    wc.style = CS_DBLCLKS;
    RegisterClassExW(&wc);
  }
  void SetUp() override {
    // Must come before the window is created, since creation already sends messages to the
    // procedure.
    Probe::seen.clear();
    Probe::hitAnswer = HTCLIENT;
    hwnd_ = CreateWindowExW(0, L"ProbeWnd", L"探针", WS_POPUP | WS_VISIBLE, 40, 50, 100, 80, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_NE(hwnd_, nullptr);
    gui::ProcessPendingEvents();
  }
  void TearDown() override {
    DestroyWindow(hwnd_);
    gui::ProcessPendingEvents();
  }
  HWND hwnd_ = nullptr;
};

}  // namespace

TEST_F(WindowSystem, PaintsThroughTheCanvasAndGrabsToPng) {
  qxtest::TempDir dir;
  std::wstring png = (dir.path() / "shot.png").wstring();
  ASSERT_TRUE(gui::GrabWindowToPng(hwnd_, png));
  QImage image(QString::fromStdWString(png));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.width(), 100);
  EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(15, 15), QColor(0, 0, 255));
}

TEST_F(WindowSystem, MouseInputArrivesAsWindowMessagesAndCaptionHitsMoveInstead) {
  auto* widget = gui::QtBackend::Instance().WidgetOf(hwnd_);
  ASSERT_NE(widget, nullptr);
  QPointF local(12, 7);
  QMouseEvent press(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers synchronously, so the log can be checked on the next line without running
  // the event loop.
  QApplication::sendEvent(widget, &press);
  // The client position is packed with x in the low word and y in the high word: (12, 7) gives 7 *
  // 65536 + 12 = 458764.
  EXPECT_TRUE(Probe::Saw(WM_LBUTTONDOWN, MAKELPARAM(12, 7)));

  // Without this, the WM_LBUTTONDOWN of the first press would still be in the log and the
  // EXPECT_FALSE below would fail.
  Probe::seen.clear();
  Probe::hitAnswer = HTCAPTION;
  QApplication::sendEvent(widget, &press);
  EXPECT_FALSE(Probe::Saw(WM_LBUTTONDOWN, MAKELPARAM(12, 7)));
  bool sawCaptionDown = false;
  for (auto& m : Probe::seen) sawCaptionDown |= m.message == WM_NCLBUTTONDOWN && m.wParam == HTCAPTION;
  EXPECT_TRUE(sawCaptionDown);
}

TEST_F(WindowSystem, MessagesFromWorkersAndTimersArriveWhileTheLoopWaitsOnQt) {
  std::thread worker([this] {
    Sleep(30);
    PostMessageW(hwnd_, WM_USER + 5, 1, 2);
  });
  SetTimer(hwnd_, 77, 20, nullptr);
  bool gotPost = false;
  bool gotTimer = false;
  MSG msg;
  // The loop blocks in GetMessageW and ends only when both messages have come, in either order.
  // The timer may fire more than once before the post arrives, hence the flags rather than a
  // count.
  while (!(gotPost && gotTimer) && GetMessageW(&msg, nullptr, 0, 0)) {
    gotPost |= msg.message == WM_USER + 5;
    gotTimer |= msg.message == WM_TIMER && msg.wParam == 77;
    DispatchMessageW(&msg);
  }
  worker.join();
  KillTimer(hwnd_, 77);
  EXPECT_TRUE(gotPost);
  EXPECT_TRUE(gotTimer);
}

TEST_F(WindowSystem, GeometryAndRoundRegionReachTheNativeWindow) {
  SetWindowPos(hwnd_, nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  auto* widget = gui::QtBackend::Instance().WidgetOf(hwnd_);
  EXPECT_EQ(widget->width(), 200);
  EXPECT_EQ(widget->height(), 150);
  // The region's right and bottom edges are exclusive, so 201 by 151 covers the 200 by 150 window.
  SetWindowRgn(hwnd_, CreateRoundRectRgn(0, 0, 201, 151, 8, 8), TRUE);
  EXPECT_FALSE(widget->mask().isEmpty());
  EXPECT_FALSE(widget->mask().contains(QPoint(0, 0)));  // the corner is cut
  EXPECT_TRUE(widget->mask().contains(QPoint(100, 75)));
}

TEST_F(WindowSystem, ADisabledWindowAndItsChildrenGetNoInputUntilEnabledAgain) {
  HWND child =
      CreateWindowExW(0, L"ProbeWnd", L"", WS_CHILD | WS_VISIBLE, 5, 5, 40, 30, hwnd_, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  gui::ProcessPendingEvents();
  auto press = [](HWND target) {
    auto* widget = gui::QtBackend::Instance().WidgetOf(target);
    ASSERT_NE(widget, nullptr);
    QPointF local(3, 4);
    QMouseEvent down(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
  };
  // Looks for the hit test as well as the button message, so a disabled window must not even be
  // asked what lies under the pointer.
  auto sawPressOn = [](HWND target) {
    for (auto& m : Probe::seen)
      if (m.hwnd == target && (m.message == WM_LBUTTONDOWN || m.message == WM_NCHITTEST)) return true;
    return false;
  };

  EnableWindow(hwnd_, FALSE);  // as a modal box does to its owner
  // Creating and showing the child was logged too, through the same procedure.
  Probe::seen.clear();
  press(hwnd_);
  press(child);
  EXPECT_FALSE(sawPressOn(hwnd_));
  EXPECT_FALSE(sawPressOn(child));

  EnableWindow(hwnd_, TRUE);
  // The child itself was never disabled; enabling its parent is enough to let input through again.
  press(child);
  EXPECT_TRUE(Probe::Saw(WM_LBUTTONDOWN, MAKELPARAM(3, 4)));
  DestroyWindow(child);
}
