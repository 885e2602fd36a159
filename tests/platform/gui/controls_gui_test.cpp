// The gallery skin drawn on the window system, and the web-browser control over both kinds of
// browser view (the web engine, and the plain panel used where the engine cannot run).
#include <unistd.h>

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QTextBrowser>
#include <QUrl>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "duilib/UIlib.h"
#include "gui/gui.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "gui/qt_browser_view.h"
#include "tests/platform/gui/start_test_gui.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

// After the window layer's headers: GL's headers keep the APIENTRY those define.
#include <QOpenGLContext>

using namespace DuiLib;

namespace {

class SkinWindow : public CWindowWnd {
 public:
  explicit SkinWindow(std::wstring xml) : xml_(std::move(xml)) {}
  LPCTSTR GetWindowClassName() const override { return L"ControlsGuiTestWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(m_hWnd);
      CDialogBuilder builder;
      // Records whether a dialog was really attached. The window is created even when the skin
      // fails, so the handle alone proves nothing.
      built = pm.AttachDialog(builder.Create(xml_.c_str(), nullptr, nullptr, &pm));
      return 0;
    }
    LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  CPaintManagerUI pm;
  bool built = false;

 private:
  std::wstring xml_;
};

// Runs the window system until `done` or a generous bound (the engine starts a process).
template <class Done>
bool RunUntil(Done done) {
  // The steady clock keeps the limit at 60 seconds even if the system time is changed meanwhile.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done() && std::chrono::steady_clock::now() < until) {
    gui::ProcessPendingEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more, so that a condition met in the last round before the limit still counts.
  return done();
}

std::wstring FileUrl(const std::filesystem::path& p) { return L"file://" + win32::Utf8ToWide(p.string()); }

}  // namespace

TEST(Gallery, SkinBuildsWithEveryTagAttributeAndPictureKnownAndPaints) {
  qxtest::StartTestGui();
  std::vector<std::wstring> logged;
  // Installed before the window exists, so complaints about tags, attributes and pictures are
  // caught from the first line of the skin on.
  CPaintManagerUI::SetLogSink([&](const CDuiString& line) { logged.push_back(line.str()); });
  CPaintManagerUI::SetResourcePath(win32::Utf8ToWide(QX_SOURCE_DIR "/tools/skin-gallery/skin").c_str());
  SkinWindow w(L"gallery.xml");
  HWND hwnd = w.Create(nullptr, L"gallery", WS_POPUP | WS_VISIBLE, 0, 0, 0, 800, 600);
  ASSERT_TRUE(w.built);
  qxtest::TempDir dir;
  std::wstring png = win32::Utf8ToWide((dir.path() / "gallery.png").string());
  ASSERT_TRUE(gui::GrabWindowToPng(hwnd, png));
  // Comes after the picture is taken, so that anything logged while painting is reported too. Each
  // line becomes a failure of its own without ending the test.
  for (const auto& line : logged) ADD_FAILURE() << win32::WideToUtf8(line);
  QImage shot(QString::fromStdWString(png));
  // The pixel positions below make sense only if the picture has the window's own width, so a
  // mismatch stops the test here.
  ASSERT_EQ(shot.width(), 800);
  QColor caption = shot.pixelColor(400, 30);  // the caption band's blue
  EXPECT_GT(caption.blue(), caption.red() + 60);
  QColor page = shot.pixelColor(700, 575);  // the page's light grey
  EXPECT_GT(page.red(), 230);
  DestroyWindow(hwnd);
  gui::ProcessPendingEvents();
  // The sink refers to the local list, so it is removed after the last events have run and before
  // the list goes.
  CPaintManagerUI::SetLogSink(nullptr);
}

TEST(WebBrowserControl, PlainViewFollowsItsControlAndReadsFileDocuments) {
  qxtest::StartTestGui();
  // Selects the plain panel instead of the web engine. It has to be set before the control creates
  // its view, and it is cleared at the end because the environment is shared with the other tests
  // in the process.
  setenv("QX_PLAIN_BROWSER", "1", 1);
  qxtest::TempDir dir;
  qxtest::WriteFileBytes(dir.path() / "页面.html", "<html><body>标记 marker</body></html>");
  SkinWindow w(
      LR"(<Window size="300,200"><TabLayout name="tabs">
      <ActiveX name="OnlineIE" /><Control name="other" /></TabLayout></Window>)");
  HWND hwnd = w.Create(nullptr, L"web", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
  w.pm.ReSize_AllControl();
  auto* web = static_cast<CActiveXUI*>(w.pm.FindControl(L"OnlineIE"));
  EXPECT_FALSE(web->HasNativeView());  // a delayed view waits until the window has painted
  w.pm.ReDraw_AllControl();
  // Up to 200 rounds with 5 ms of sleep, so at least a second before giving up. Both loops are
  // needed: one serves the Win32 message queue, the other the window system's events.
  for (int i = 0; i < 200 && !web->HasNativeView(); ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    gui::ProcessPendingEvents();
    Sleep(5);
  }
  ASSERT_TRUE(web->HasNativeView());
  std::wstring url = FileUrl(dir.path() / "页面.html");
  ASSERT_TRUE(web->Navigate(url.c_str()));
  EXPECT_EQ(web->GetLocationURL(), CDuiString(url.c_str()));
  // Find returns -1 when the text is missing. The marker holds Chinese characters, so the check
  // also fails if the file's UTF-8 is read in another encoding.
  EXPECT_NE(web->GetDocumentText().Find(L"标记 marker"), -1);
  // A refused address returns false and must leave the current page in place, as the unchanged
  // location shows.
  EXPECT_FALSE(web->Navigate(L"mailto:someone@example.test"));
  EXPECT_EQ(web->GetLocationURL(), CDuiString(url.c_str()));

  // The plain view is a QLabel somewhere below the window's host widget. The pointer is used again
  // after the tab change, which must hide the panel without deleting it.
  QLabel* panel = gui::QtBackend::Instance().WidgetOf(hwnd)->findChild<QLabel*>();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  static_cast<CTabLayoutUI*>(w.pm.FindControl(L"tabs"))->SelectItem(1);  // the page goes: so does the view
  EXPECT_FALSE(panel->isVisible());
  DestroyWindow(hwnd);
  gui::ProcessPendingEvents();
  unsetenv("QX_PLAIN_BROWSER");
}

TEST(WebBrowserControl, ComFaceNavigatesAndSavesTheDocumentIntoAGlobalStream) {
  qxtest::StartTestGui();
  setenv("QX_PLAIN_BROWSER", "1", 1);
  qxtest::TempDir dir;
  qxtest::WriteFileBytes(dir.path() / "login.html", "<html><body>{\"ret\":0,\"msg\":\"登录成功\"}</body></html>");
  // Held by pointer so that the window object and its control can be destroyed before the browser
  // interface is released.
  auto w = std::make_unique<SkinWindow>(
      LR"(<Window size="300,200"><VerticalLayout><ActiveX name="QQie" /></VerticalLayout></Window>)");
  HWND hwnd = w->Create(nullptr, L"web", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
  w->pm.ReSize_AllControl();
  auto* control = static_cast<CActiveXUI*>(w->pm.FindControl(L"QQie"));
  IWebBrowser2* browser = nullptr;
  // Hands out a counted reference that the caller must release, which happens on purpose only
  // after the control is gone. No paint has been waited for here.
  ASSERT_TRUE(control->GetControl(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)));
  std::wstring path = win32::Utf8ToWide((dir.path() / "login.html").string());
  BSTR target = SysAllocString(path.c_str());
  VARIANT empty;
  EXPECT_EQ(browser->Navigate(target, &empty, &empty, &empty, &empty), S_OK);
  SysFreeString(target);
  BSTR location = nullptr;
  ASSERT_EQ(browser->get_LocationURL(&location), S_OK);
  EXPECT_EQ(std::wstring(location), L"file://" + path);
  // The string returned by get_LocationURL belongs to the caller.
  SysFreeString(location);

  IDispatch* document = nullptr;
  ASSERT_EQ(browser->get_Document(&document), S_OK);
  IPersistStreamInit* persist = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&persist)), S_OK);
  IStream* stream = nullptr;
  // TRUE ties the memory block to the stream, so the last Release of the stream frees it. The text
  // is therefore copied into a string before that.
  ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
  ASSERT_EQ(persist->Save(stream, FALSE), S_OK);
  HGLOBAL global = nullptr;
  ASSERT_EQ(GetHGlobalFromStream(stream, &global), S_OK);
  std::string saved(static_cast<const char*>(GlobalLock(global)));
  GlobalUnlock(global);
  EXPECT_EQ(saved, "<html><body>{\"ret\":0,\"msg\":\"登录成功\"}</body></html>");
  stream->Release();
  persist->Release();
  document->Release();

  // The window goes first, while the object that handles its messages still exists.
  DestroyWindow(hwnd);
  w.reset();  // the control goes; the face the caller still holds fails harmlessly
  gui::ProcessPendingEvents();
  location = nullptr;
  EXPECT_EQ(browser->get_LocationURL(&location), E_FAIL);
  // Zero means the caller held the last reference: neither the control nor the document interfaces
  // released earlier kept one.
  EXPECT_EQ(browser->Release(), 0u);
  unsetenv("QX_PLAIN_BROWSER");
}

namespace {
// Records addresses that a page would hand over to other programs (the desktop services call
// a handler's setSource slot).
class HandOverRecorder : public QTextBrowser {
 public:
  std::vector<QUrl> urls;

 protected:
  // Notes the address without calling the base class, so nothing is loaded or shown.
  void doSetSource(const QUrl& url, QTextDocument::ResourceType) override { urls.push_back(url); }
};
}  // namespace

TEST(WebBrowserControl, WebEngineLoadsPagesButHandsNoAddressToOtherPrograms) {
  qxtest::StartTestGui();
  // The engine's sandbox cannot run as root; these pages are the test's own files.
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  ASSERT_TRUE(gui::WebEngineUsable());
  // The GL context the engine shares (on an X server it loads the GL driver) comes with the first
  // web view, not with the application.
  EXPECT_EQ(QOpenGLContext::globalShareContext(), nullptr);
  HandOverRecorder recorder;
  // From here on, an address of either scheme passed to the desktop services ends up in the
  // recorder instead of starting another program.
  QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "setSource");
  QDesktopServices::setUrlHandler(QStringLiteral("qxtest-ext"), &recorder, "setSource");

  qxtest::TempDir dir;
  qxtest::WriteFileBytes(dir.path() / "done.html", "<html><body>DONE-MARK</body></html>");
  // The page tries the mail address at once, the custom scheme after 50 ms and a new window after
  // 100 ms. The move to done.html comes last, at 300 ms, so the earlier attempts have been made by
  // then.
  qxtest::WriteFileBytes(dir.path() / "start.html", R"(<html><body>START-MARK<script>
      location.href = 'mailto:someone@example.test';
      setTimeout(function () { location.href = 'qxtest-ext:run'; }, 50);
      setTimeout(function () { window.open('done.html'); }, 100);
      setTimeout(function () { location.href = 'done.html'; }, 300);
    </script></body></html>)");
  SkinWindow w(LR"(<Window size="300,200"><ActiveX name="OnlineIE" /></Window>)");
  HWND hwnd = w.Create(nullptr, L"web", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 200);
  w.pm.ReSize_AllControl();
  auto* web = static_cast<CActiveXUI*>(w.pm.FindControl(L"OnlineIE"));
  ASSERT_TRUE(web->Navigate(FileUrl(dir.path() / "start.html").c_str()));
  // Navigate has created the first web view, and with it the shared context that was still null
  // above.
  EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
  // Loading goes on in the engine's own process, so the document text is polled while events are
  // processed.
  ASSERT_TRUE(RunUntil([&] { return web->GetDocumentText().Find(L"DONE-MARK") >= 0; }))
      << "document: " << win32::WideToUtf8(web->GetDocumentText().str());
  EXPECT_EQ(web->GetLocationURL(), CDuiString(FileUrl(dir.path() / "done.html").c_str()));
  // The message is built only when the check fails, which means the list has a first element to
  // show.
  EXPECT_TRUE(recorder.urls.empty()) << recorder.urls.front().toString().toStdString();
  // The recorder is a local object, so both schemes have to be released before it is destroyed.
  QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
  QDesktopServices::unsetUrlHandler(QStringLiteral("qxtest-ext"));
  DestroyWindow(hwnd);
  gui::ProcessPendingEvents();
}
