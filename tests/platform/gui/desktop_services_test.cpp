/*
 * Drives the Win32 and MFC style desktop calls (clipboard, file icons, message boxes, folder and
 * file dialogs, tray icon, drag and drop) and checks the outcome on the Qt side, or acts in Qt and
 * checks what the Win32 side reports. Modal calls block, so a polling timer is armed beforehand
 * and answers the box from inside its own event loop. Drop tests record each target call in a list
 * that is compared after the events are sent. The two tests that run a real drag steer it from
 * window timers and skip themselves off X11.
 */
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <cstring>
#include <gtest/gtest.h>

#include "gui/gui.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "gui/qt_canvas.h"
#include "gui/qt_desktop_services.h"
#include "mfc/afx.h"
#include "mfc/afxwin.h"
#include "tests/platform/gui/start_test_gui.h"
#include "tests/support/temp_home.h"
#include "win32/windows.h"

namespace {

// The Qt application is started once for the suite, before the first test, since the clipboard,
// widgets and timers used here need it.
class DesktopServices : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qxtest::StartTestGui(); }
};

// Runs `answer` on the first modal widget that shows up while the calling code runs its box.
void AnswerNextModal(std::function<void(QWidget*)> answer) {
  // Must be armed before the blocking call, because the timer only fires inside the event loop
  // that call runs. Whatever `answer` captures by reference has to live until the box is closed.
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopping first keeps a nested event loop in `answer` from answering twice. deleteLater
      // leaves the timer and this lambda's captures alive until the running slot has returned.
      poll->stop();
      poll->deleteLater();
      answer(modal);
    }
  });
  poll->start(5);
}

}  // namespace

TEST_F(DesktopServices, ClipboardCarriesAnsiTextBothWays) {
  // The first four bytes are two GBK characters. The percent escapes are plain ASCII and must come
  // through undecoded.
  const std::string gbk = "\xB7\xD6\xCF\xED http://a/%E4%B8%AD";  // 分享 …
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  // The block is larger than the text: 23 bytes of text give 47 bytes, of which 24 are filled, the
  // closing NUL included. CF_TEXT ends at that NUL, so the rest must not show up in the Qt text.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, gbk.size() * 2 + 1);
  std::memcpy(GlobalLock(h), gbk.c_str(), gbk.size() + 1);
  GlobalUnlock(h);
  // Once this succeeds the clipboard owns the handle, so the test does not free it.
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  CloseClipboard();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("分享 http://a/%E4%B8%AD"));

  // Text set through Qt stands for a copy made in another program. The read below must return
  // this, not the block handed over earlier.
  QGuiApplication::clipboard()->setText(QStringLiteral("别处复制的"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  HANDLE back = GetClipboardData(CF_TEXT);
  ASSERT_NE(back, nullptr);
  // The handle still belongs to the clipboard, so it is read while the clipboard is open and is
  // not freed here.
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(back)), win32::WideToAnsi(L"别处复制的").c_str());
  CloseClipboard();
}

TEST_F(DesktopServices, EveryFileTypeHasASizedIconAndANameWithoutExtensionHasNone) {
  struct Case {
    const wchar_t* path;
    UINT flags;
    int size;
  };
  const Case cases[] = {{L".txt", SHGFI_SMALLICON, 16},
                        {L"说明.txt", SHGFI_LARGEICON, 32},
                        {L".zip", SHGFI_SMALLICON, 16},
                        {L".qx未知扩展", SHGFI_LARGEICON, 32}};
  for (const Case& c : cases) {
    SHFILEINFOW info;
    // SHGFI_USEFILEATTRIBUTES makes the lookup go by the name alone, so none of these files has to
    // exist.
    DWORD_PTR ok = SHGetFileInfoW(c.path, FILE_ATTRIBUTE_NORMAL_FOR_ICON, &info, sizeof(info),
                                  SHGFI_ICON | SHGFI_USEFILEATTRIBUTES | c.flags);
    // The desktop's icon theme, or the drawn document of a type it does not know.
    ASSERT_NE(ok, 0u) << c.path;
    auto picture = win32::ImageOfIcon(info.hIcon);
    ASSERT_NE(picture, nullptr) << c.path;
    EXPECT_EQ(picture->Width(), c.size) << c.path;
    EXPECT_EQ(picture->Height(), c.size) << c.path;
    // The icon handed out belongs to the caller, so each round destroys its own.
    DestroyIcon(info.hIcon);
  }
  SHFILEINFOW info;
  EXPECT_EQ(SHGetFileInfoW(L"无扩展名", 0, &info, sizeof(info), SHGFI_ICON | SHGFI_USEFILEATTRIBUTES), 0u);
  EXPECT_EQ(info.hIcon, nullptr);
}

TEST_F(DesktopServices, MessageBoxShowsTheTextAndAnswersWithTheButtonPressed) {
  // One row per button set: the flags passed in, the button pressed in Qt, and the Win32 result
  // and Qt icon expected from them.
  struct Case {
    UINT type;
    QMessageBox::StandardButton press;  // NoButton: closed with Escape
    int result;
    QMessageBox::Icon icon;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, QMessageBox::Ok, IDOK, QMessageBox::Critical},
      {MB_OKCANCEL | MB_ICONQUESTION, QMessageBox::NoButton, IDCANCEL, QMessageBox::Question},
      {MB_YESNO | MB_ICONWARNING, QMessageBox::No, IDNO, QMessageBox::Warning},
      {MB_YESNOCANCEL | MB_ICONINFORMATION, QMessageBox::Yes, IDYES, QMessageBox::Information},
      {MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY, QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    QString shownText, shownTitle;
    // NoIcon is also what the MB_RETRYCANCEL row expects, so in that row the text and title checks
    // are what prove the box was seen.
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    AnswerNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box) return;
      shownText = box->text();
      shownTitle = box->windowTitle();
      shownIcon = box->icon();
      // Rejecting takes the path of a box dismissed without a button: the MB_OKCANCEL row must
      // then yield IDCANCEL. The other rows click a real button, and its identity decides the
      // result.
      if (c.press == QMessageBox::NoButton) box->reject();
      else if (QAbstractButton* b = box->button(c.press)) b->click();
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"文件版本获取出错!", L"Corvane盒子", c.type), c.result);
    EXPECT_EQ(shownText, QStringLiteral("文件版本获取出错!"));
    EXPECT_EQ(shownTitle, QStringLiteral("Corvane盒子"));
    EXPECT_EQ(shownIcon, c.icon);
  }
}

// Runs both pickers on the same temporary folder. Each answer notes what the dialog shows before
// choosing, so the start folder and the filters are checked apart from the returned paths.
TEST_F(DesktopServices, FolderAndFileDialogsStartWhereAskedAndReturnTheChoice) {
  qxtest::TempDir dir;
  std::filesystem::create_directories(dir.path() / "上次" / "下一层");
  qxtest::WriteFileBytes(dir.path() / "上次" / "a.EXE", "x");
  qxtest::WriteFileBytes(dir.path() / "上次" / "b.lnk", "y");
  const QString last = QString::fromStdString((dir.path() / "上次").string());

  QString startedIn;
  AnswerNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    startedIn = dialog->directory().absolutePath();
    dialog->selectFile(last + QStringLiteral("/下一层"));
    // QFileDialog::accept is protected, while QDialog::accept is public. The call is virtual, so
    // the file dialog's own accept still runs.
    static_cast<QDialog*>(dialog)->accept();
  });
  BROWSEINFOW bi;
  bi.lpszTitle = L"浏览文件夹：";
  bi.ulFlags = BIF_RETURNONLYFSDIRS;
  // The start folder travels as lParam and comes back as `data`, because a lambda used as a plain
  // function pointer cannot capture. TRUE tells BFFM_SETSELECTIONW that the value is a path string
  // and not an item list.
  bi.lpfn = [](HWND picker, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED) SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, data);
    return 0;
  };
  // Kept in a named variable because both dialogs hold only a pointer into it; it has to outlive
  // the folder picker and DoModal.
  std::wstring lastWide = last.toStdWString();
  bi.lParam = reinterpret_cast<LPARAM>(lastWide.c_str());
  PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&bi);
  EXPECT_EQ(startedIn, last);
  ASSERT_NE(list, nullptr);
  wchar_t path[MAX_PATH];
  ASSERT_TRUE(SHGetPathFromIDListW(list, path));
  EXPECT_EQ(QString::fromWCharArray(path), last + QStringLiteral("/下一层"));
  // The caller owns the returned item list and frees it with the COM allocator.
  CoTaskMemFree(list);

  QStringList offered;
  AnswerNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog) return;
    offered = dialog->nameFilters();
    // Several names go in as one string, each in quotes. They carry no folder, so the full paths
    // expected below also depend on the start directory.
    dialog->selectFile(QStringLiteral("\"a.EXE\" \"b.lnk\""));
    static_cast<QDialog*>(dialog)->accept();
  });
  std::vector<WCHAR> buffer(2562);
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY,
                  L"选择运行程序(*.exe;*.lnk)|*.exe;*.lnk|所有文件(*.*)|*.*||");
  dlg.m_ofn.lpstrFile = buffer.data();
  // nMaxFile counts characters, not bytes, hence the element count. With multiple selection the
  // buffer has to hold all chosen names.
  dlg.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  dlg.m_ofn.lpstrInitialDir = lastWide.c_str();
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The MFC filter is a run of label|pattern pairs closed by ||. Each pair becomes one Qt filter:
  // the pattern in the label gives way to the Qt form, with spaces for semicolons, and *.* becomes
  // *.
  EXPECT_EQ(offered, (QStringList{QStringLiteral("选择运行程序 (*.exe *.lnk)"), QStringLiteral("所有文件 (*)")}));
  std::vector<std::wstring> chosen;
  for (POSITION pos = dlg.GetStartPosition(); pos;) chosen.push_back(dlg.GetNextPathName(pos).GetString());
  // The order in which the dialog returns the names is not part of the check.
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(chosen, (std::vector<std::wstring>{lastWide + L"/a.EXE", lastWide + L"/b.lnk"}));
}

// The tray may or may not exist where the tests run, so every expectation follows
// isSystemTrayAvailable: with a tray the icon is added, found and removed, and without one all
// three fail cleanly.
TEST_F(DesktopServices, TrayIconIsAddedOnlyWhereADesktopTrayExists) {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.lpszClassName = L"TrayOwner";
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, L"TrayOwner", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  NOTIFYICONDATAW nid;
  nid.hWnd = owner;
  nid.uID = 128;
  nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  nid.uCallbackMessage = 1025;
  std::wcscpy(nid.szTip, L"Corvane盒子");
  const bool trayExists = QSystemTrayIcon::isSystemTrayAvailable();
  EXPECT_EQ(Shell_NotifyIconW(NIM_ADD, &nid) != FALSE, trayExists);
  QSystemTrayIcon* icon = gui::QtDesktopServices::Instance().TrayIconOf(owner, 128);
  EXPECT_EQ(icon != nullptr, trayExists);
  if (icon) {
    EXPECT_EQ(icon->toolTip(), QStringLiteral("Corvane盒子"));
    EXPECT_FALSE(icon->icon().isNull());  // the program's icon stands in for a missing picture
    const std::pair<QSystemTrayIcon::ActivationReason, UINT> clicks[] = {{QSystemTrayIcon::Trigger, WM_LBUTTONDOWN},
                                                                         {QSystemTrayIcon::Context, WM_RBUTTONUP}};
    for (auto [reason, mouse] : clicks) {
      emit icon->activated(reason);
      MSG msg;
      // The filter admits just the callback number given in uCallbackMessage, so other messages
      // waiting for the window cannot be mistaken for the click. wParam carries the icon's id and
      // lParam the mouse message.
      ASSERT_TRUE(PeekMessageW(&msg, owner, 1025, 1025, PM_REMOVE));
      EXPECT_EQ(msg.wParam, 128u);
      EXPECT_EQ(msg.lParam, static_cast<LPARAM>(mouse));
    }
  }
  EXPECT_EQ(Shell_NotifyIconW(NIM_DELETE, &nid) != FALSE, trayExists);
  EXPECT_EQ(gui::QtDesktopServices::Instance().TrayIconOf(owner, 128), nullptr);
  DestroyWindow(owner);
}

// --- Drops onto a window ------------------------------------------------------------------------

namespace {

// One recorded call on the target. Files and text are copied into own strings, so they can be
// compared after the drag data is gone; a "leave" fills in nothing but the kind.
struct Seen {
  std::string kind;
  CPoint point;
  DWORD keyState = 0;
  DROPEFFECT effect = 0;
  std::vector<std::wstring> files;
  std::string text;
};

// Records every call in order. Set `answer` to choose what later moves reply; entering replies
// DROPEFFECT_NONE whatever it holds.
class ShellDropTarget : public COleDropTarget {
 public:
  std::vector<Seen> seen;
  DROPEFFECT answer = DROPEFFECT_COPY;
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override {
    Note("enter", data, keyState, point, 0);
    return DROPEFFECT_NONE;  // as the desktop answers on entering; the moves decide
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override {
    Note("over", data, keyState, point, 0);
    return answer;
  }
  // This callback receives no key state, so 0 is recorded. The effect is the one settled for the
  // drop.
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    Note("drop", data, 0, point, effect);
    return TRUE;
  }
  void OnDragLeave(CWnd*) override {
    Seen s;
    s.kind = "leave";
    seen.push_back(s);
  }

 private:
  // Reads whichever formats the data offers. A missing CF_HDROP or CF_TEXT gives a null handle and
  // leaves that field empty.
  void Note(const char* kind, COleDataObject* data, DWORD keyState, CPoint point, DROPEFFECT effect) {
    Seen s;
    s.kind = kind;
    s.point = point;
    s.keyState = keyState;
    s.effect = effect;
    if (HGLOBAL h = data->GetGlobalData(CF_HDROP)) {
      auto drop = static_cast<HDROP>(GlobalLock(h));
      // Index 0xFFFFFFFF asks for the number of files; the indexes below that number fetch the
      // names.
      for (UINT i = 0; i < DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0); ++i) {
        WCHAR name[MAX_PATH];
        DragQueryFileW(drop, i, name, MAX_PATH);
        s.files.push_back(name);
      }
      GlobalUnlock(h);
    }
    if (HGLOBAL h = data->GetGlobalData(CF_TEXT)) s.text = static_cast<const char*>(GlobalLock(h));
    seen.push_back(s);
  }
};

class HostDialog : public CWnd {};

}  // namespace

TEST_F(DesktopServices, DragEventsOnTheWidgetReachTheRegisteredTargetInClientPoints) {
  HostDialog host;
  // The window sits away from the screen origin so that mixed-up coordinates would show: the enter
  // at (30, 40) must be recorded as (30, 40), not as (70, 90).
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"主窗口", WS_POPUP | WS_VISIBLE, CRect(40, 50, 440, 350), nullptr, 0));
  gui::ProcessPendingEvents();
  ShellDropTarget target;
  ASSERT_TRUE(target.Register(&host));
  gui::HostWidget* widget = gui::QtBackend::Instance().WidgetOf(host.GetSafeHwnd());
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->acceptDrops());

  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/u/桌面/游戏.exe")),
                QUrl::fromLocalFile(QStringLiteral("/tmp/b.lnk")), QUrl(QStringLiteral("https://example.com/x"))});
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(QPoint(30, 40), offered, &mime, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(widget, &enter);
  EXPECT_TRUE(enter.isAccepted());  // kept, so that the moves come
  QDragMoveEvent move(QPoint(31, 42), offered, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(move.dropAction(), Qt::CopyAction);
  QDropEvent drop(QPointF(33, 44), offered, &mime, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);

  // One call per event, in order: enter, over, drop.
  ASSERT_EQ(target.seen.size(), 3u);
  EXPECT_EQ(target.seen[0].kind, "enter");
  EXPECT_EQ(target.seen[0].point, CPoint(30, 40));
  EXPECT_EQ(target.seen[0].keyState, static_cast<DWORD>(MK_LBUTTON | MK_CONTROL));
  const std::vector<std::wstring> files{L"/home/u/桌面/游戏.exe", L"/tmp/b.lnk"};  // local files only
  EXPECT_EQ(target.seen[0].files, files);
  EXPECT_EQ(target.seen[1].point, CPoint(31, 42));
  EXPECT_EQ(target.seen[2].kind, "drop");
  EXPECT_EQ(target.seen[2].point, CPoint(33, 44));
  EXPECT_EQ(target.seen[2].effect, DROPEFFECT_COPY);
  EXPECT_EQ(target.seen[2].files, files);

  // Over a point the target refuses, the move is refused; leaving reaches the target too.
  target.seen.clear();
  // Takes effect from the next move on. The record was cleared first, so the count of three
  // further down covers enter, over and leave of this second drag alone.
  target.answer = DROPEFFECT_NONE;
  QMimeData textOnly;
  textOnly.setText(QStringLiteral("111||4660||111"));
  QDragEnterEvent enter2(QPoint(5, 5), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &enter2);
  QDragMoveEvent refused(QPoint(6, 6), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &refused);
  EXPECT_FALSE(refused.isAccepted());
  QDragLeaveEvent leave;
  QApplication::sendEvent(widget, &leave);
  ASSERT_EQ(target.seen.size(), 3u);
  EXPECT_EQ(target.seen[1].text, "111||4660||111");
  EXPECT_EQ(target.seen[2].kind, "leave");

  target.Revoke();
  EXPECT_FALSE(widget->acceptDrops());
  // Cleared so that any entry after Revoke would come from the enter event sent next.
  target.seen.clear();
  QDragEnterEvent after(QPoint(5, 5), Qt::CopyAction, &textOnly, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &after);
  EXPECT_TRUE(target.seen.empty());
  host.DestroyWindow();
  gui::ProcessPendingEvents();
}

// A drag runs the window system's own loop; window timers must keep firing meanwhile (the
// desktop flips pages and rearranges tiles from timers during a drag). Needs a real display.
TEST_F(DesktopServices, WindowTimersFireWhileADragRuns) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "drags need an X display";
  // The timer callback is a plain function pointer and cannot capture, so it shares state through
  // statics. They are reset below because they outlive a single run of the test.
  static int ticks = 0;
  static QWidget* sourceWidget = nullptr;
  ticks = 0;
  HostDialog source;
  ASSERT_TRUE(source.CreateEx(0, nullptr, L"拖动源", WS_POPUP | WS_VISIBLE, CRect(10, 10, 210, 160), nullptr, 0));
  gui::ProcessPendingEvents();
  sourceWidget = gui::QtBackend::Instance().WidgetOf(source.GetSafeHwnd());
  SetTimer(source.GetSafeHwnd(), 333317, 30, [](HWND hwnd, UINT, UINT_PTR, DWORD) {
    if (++ticks < 3) return;
    // Ticks one and two only count. The third stops the timer first, so the release is posted
    // once.
    KillTimer(hwnd, 333317);
    // Ends the drag as the user's button release would.
    QPointF at(1, 1);
    auto* release = new QMouseEvent(QEvent::MouseButtonRelease, at, sourceWidget->mapToGlobal(at), Qt::LeftButton,
                                    Qt::NoButton, Qt::NoModifier);
    // Posted rather than sent, so the drag's own loop picks it up after this callback returns. The
    // event queue takes ownership of the event.
    QCoreApplication::postEvent(sourceWidget->windowHandle(), release);
  });
  COleDataSource data;
  // The text is 11 characters and a NUL, so it fits the 16 bytes. CacheGlobalData takes the handle
  // over, and the test does not free it.
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::strcpy(static_cast<char*>(GlobalLock(text)), "111||1||111");
  data.CacheGlobalData(CF_TEXT, text);
  data.DoDragDrop(DROPEFFECT_COPY);
  // Blocking ends through the third tick: if timers stood still during the drag, nothing in this
  // test would release the button.
  EXPECT_GE(ticks, 3);
  KillTimer(source.GetSafeHwnd(), 333317);
  source.DestroyWindow();
  gui::ProcessPendingEvents();
}

// The desktop drags its own tiles within its window: the drag started by the data source
// reaches the drop target registered on the same window, carrying the drag text.
TEST_F(DesktopServices, OwnDragIsDroppedOnTheTargetOfItsWindow) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "drags need an X display";
  static int ticks = 0;
  static HWND window = nullptr;
  ticks = 0;
  HostDialog host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, L"主窗口", WS_POPUP | WS_VISIBLE, CRect(300, 200, 700, 500), nullptr, 0));
  window = host.GetSafeHwnd();
  // Gives the X server about 200 ms to map the window, so that it is in place under the pointer
  // when the drag starts.
  for (int i = 0; i < 20; ++i) {
    gui::ProcessPendingEvents();
    Sleep(10);
  }
  ShellDropTarget target;
  ASSERT_TRUE(target.Register(&host));
  QCursor::setPos(320, 220);
  // The "user" moves the pointer across the window, then lets go of the button.
  SetTimer(window, 333316, 40, [](HWND hwnd, UINT, UINT_PTR, DWORD) {
    ++ticks;
    if (ticks <= 6) {
      // Moves from (340, 230) on tick 1 to (440, 280) on tick 6, all inside the window's 300 to
      // 700 by 200 to 500. Tick 7 releases at that last point.
      QCursor::setPos(320 + ticks * 20, 220 + ticks * 10);
      return;
    }
    KillTimer(hwnd, 333316);
    QWidget* w = gui::QtBackend::Instance().WidgetOf(window);
    QPointF at = w->mapFromGlobal(QPointF(440, 280));
    QCoreApplication::postEvent(w->windowHandle(), new QMouseEvent(QEvent::MouseButtonRelease, at, QPointF(440, 280),
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
  });
  COleDataSource data;
  HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::strcpy(static_cast<char*>(GlobalLock(text)), "111||7||111");
  data.CacheGlobalData(CF_TEXT, text);
  DROPEFFECT effect = data.DoDragDrop(DROPEFFECT_COPY);
  KillTimer(window, 333316);
  // The number of moves delivered varies with timing, so just the first and last calls are checked
  // by kind.
  std::vector<std::string> kinds;
  for (const Seen& s : target.seen) kinds.push_back(s.kind);
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds.front(), "enter");
  EXPECT_EQ(kinds.back(), "drop");
  EXPECT_EQ(target.seen.front().text, "111||7||111");
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  host.DestroyWindow();
  gui::ProcessPendingEvents();
}
