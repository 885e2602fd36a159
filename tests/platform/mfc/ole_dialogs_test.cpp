/*
 * Tests file dialogs, OLE drag and drop and message boxes against a fake desktop, so no real
 * picker or pointer is needed. The fake is installed as the process-wide desktop service, returns
 * prepared answers and records the requests. For a drag it replays a list of screen points against
 * the drop target registered for a window, and that target logs each callback with the data it
 * could read. Tests set the fake's answer or path first, run the dialog or drag, then compare both
 * records. The service must be reset before the fake is destroyed.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "mfc/afx.h"
#include "mfc/afxwin.h"
#include "win32/error.h"

namespace {

// Answers the file picker and runs drags against the drop target registered on a window,
// the way the desktop would, and keeps what it was asked.
struct FakeDesktop : win32::DesktopServices {
  // These five fields hold the arguments of the latest ChooseFiles call, and each call overwrites
  // them.
  std::vector<win32::FileFilter> filters;
  std::wstring title, initialFolder;
  bool multiple = false, save = false;
  // What the picker returns; an empty list stands for the user cancelling.
  std::vector<std::wstring> answer;
  // Pointers aren't owned. An entry is valid only until RevokeDropTarget, so a target must revoke
  // itself before it is destroyed.
  std::map<HWND, win32::DropTarget*> targets;
  std::vector<HWND> revoked;
  // The drag the fake runs: over these screen points, then a drop at the last one.
  std::vector<POINT> path;
  HWND dropOn = nullptr;
  win32::DragData dragged;

  bool AddTrayIcon(const win32::TrayIcon&) override { return false; }
  bool ModifyTrayIcon(const win32::TrayIcon&) override { return false; }
  bool DeleteTrayIcon(HWND, UINT) override { return false; }
  bool SetClipboardText(const std::wstring&) override { return false; }
  std::optional<std::wstring> ClipboardText() override { return L"剪贴板"; }
  std::optional<std::wstring> ChooseFolder(HWND, const std::wstring&, const std::wstring&) override { return {}; }
  std::vector<std::wstring> ChooseFiles(HWND, const std::wstring& t, const std::vector<win32::FileFilter>& f,
                                        const std::wstring& initial, bool m, bool s) override {
    title = t;
    filters = f;
    initialFolder = initial;
    multiple = m;
    save = s;
    return answer;
  }
  int MessageBox(HWND, const std::wstring&, const std::wstring&, UINT) override { return IDOK; }
  std::shared_ptr<win32::Image> FileTypeIcon(const std::wstring&, bool) override { return nullptr; }
  bool RegisterDropTarget(HWND hwnd, win32::DropTarget* target) override {
    targets[hwnd] = target;
    return true;
  }
  void RevokeDropTarget(HWND hwnd) override {
    targets.erase(hwnd);
    revoked.push_back(hwnd);
  }
  // Plays the whole drag synchronously: enter at the first point, over at each point including the
  // first, then drop at the last. Two points thus give enter, over, over, drop. The result of Drop
  // is passed back as the result of the drag.
  DWORD DoDragDrop(HWND, const win32::DragData& data, DWORD allowed) override {
    dragged = data;
    auto it = targets.find(dropOn);
    // A window with no registered target, or an empty path, ends the drag with no effect; the
    // check also guards front() and back() below.
    if (it == targets.end() || path.empty()) return DROPEFFECT_NONE;
    it->second->DragEnter(data, MK_LBUTTON, allowed, path.front());
    for (const POINT& p : path) it->second->DragOver(data, MK_LBUTTON, allowed, p);
    return it->second->Drop(data, 0, allowed, path.back());
  }
};

// Installs the fake for each test and removes it afterwards, since the service is held as a
// pointer to a member of this fixture.
class Seam : public ::testing::Test {
 protected:
  void SetUp() override { win32::SetDesktopServices(&fake); }
  void TearDown() override { win32::SetDesktopServices(nullptr); }
  FakeDesktop fake;
};

}  // namespace

// --- CFileDialog -------------------------------------------------------------------------------

TEST_F(Seam, FileDialogFiltersInMfcFormReachThePickerAsLabelsAndPatterns) {
  struct Case {
    const wchar_t* filter;
    std::vector<std::pair<std::wstring, std::vector<std::wstring>>> expected;
  };
  // Labels and patterns alternate between bars. Labels keep their spaces while patterns are split
  // at semicolons and trimmed: the third row keeps the label's blanks but yields "*.png" and
  // "*.jpg". A label without a pattern, or a null filter, yields no filter at all.
  const Case cases[] = {
      {L"选择运行程序(*.exe;*.lnk)|*.exe;*.lnk||", {{L"选择运行程序(*.exe;*.lnk)", {L"*.exe", L"*.lnk"}}}},
      {L"所有文件(*.*)|*.*||", {{L"所有文件(*.*)", {L"*.*"}}}},
      {L"文本|*.txt| 图片 | *.png ; *.jpg |", {{L"文本", {L"*.txt"}}, {L" 图片 ", {L"*.png", L"*.jpg"}}}},
      {L"没有模式|", {}},
      {nullptr, {}},
  };
  fake.answer = {L"/tmp/a.exe"};
  for (const Case& c : cases) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, c.filter);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // An ASSERT, because the loop below indexes the fake's list by the expected size.
    ASSERT_EQ(fake.filters.size(), c.expected.size()) << (c.filter ? c.filter : L"(null)");
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(fake.filters[i].label, c.expected[i].first);
      EXPECT_EQ(fake.filters[i].patterns, c.expected[i].second);
    }
    EXPECT_FALSE(fake.multiple);
    EXPECT_FALSE(fake.save);
    EXPECT_EQ(fake.title, L"打开");
    EXPECT_EQ(dlg.GetPathName(), CString(L"/tmp/a.exe"));
    EXPECT_EQ(dlg.GetFileName(), CString(L"a.exe"));
    EXPECT_EQ(dlg.GetFileExt(), CString(L"exe"));
  }
}

TEST_F(Seam, FileDialogMultipleSelectionIsWalkedWithGetNextPathName) {
  std::vector<WCHAR> buffer(2562, L'\0');
  struct Case {
    std::vector<std::wstring> chosen;
    std::wstring pathName;
  };
  const Case cases[] = {
      {{L"/home/u/文档/a.txt", L"/home/u/文档/b c.txt", L"/home/u/文档/c"}, L"/home/u/文档"},
      {{L"/home/u/只有一个.txt"}, L"/home/u/只有一个.txt"},
      {{L"/a/b/x.txt", L"/a/c/y.txt"}, L"/a"},  // different folders: their common folder
      {{L"/x.txt", L"/y.txt"}, L"/"},
  };
  for (const Case& c : cases) {
    fake.answer = c.chosen;
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_NODEREFERENCELINKS, L"所有文件(*.*)|*.*||");
    // Replaces the dialog's own buffer with the caller's, which must outlive the dialog. The size
    // on the next line is in characters, not bytes.
    dlg.m_ofn.lpstrFile = buffer.data();
    dlg.m_ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    dlg.m_ofn.lpstrInitialDir = L"/home/u/上次";
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(fake.multiple);
    EXPECT_EQ(fake.initialFolder, L"/home/u/上次");
    // With several files the path name is their common folder; with a single file it is that
    // file's full path.
    EXPECT_EQ(dlg.GetPathName(), CString(c.pathName));
    std::vector<std::wstring> walked;
    // GetNextPathName advances `pos` and makes it null after the last file, so the loop needs no
    // step of its own.
    for (POSITION pos = dlg.GetStartPosition(); pos;) walked.push_back(dlg.GetNextPathName(pos).GetString());
    EXPECT_EQ(walked, c.chosen);
  }
}

TEST_F(Seam, FileDialogReportsCancelAndASelectionThatDoesNotFitItsBuffer) {
  fake.answer = {};
  CFileDialog cancelled(TRUE);
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  // Zero means the user cancelled. The oversized selection below also returns IDCANCEL, so only
  // this code tells the two apart.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(cancelled.GetStartPosition(), nullptr);

  // Each file name has 16 or 17 characters, so the 40 names alone need 670, well over MAX_PATH
  // (260).
  for (int i = 0; i < 40; ++i)
    fake.answer.push_back(L"/home/u/下载/一个相当长的文件名称_" + std::to_wstring(i) + L".zip");
  CFileDialog small(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT);  // the default MAX_PATH buffer
  EXPECT_EQ(small.DoModal(), IDCANCEL);
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  EXPECT_GT(small.m_ofn.lpstrFile[0], static_cast<WCHAR>(MAX_PATH));  // the size it needs
}

TEST_F(Seam, SaveDialogAddsTheDefaultExtension) {
  struct Case {
    std::wstring chosen, path, ext, title;
  };
  // The extension is added only when the name has none. In the third row the dot belongs to the
  // folder "v1.2", so the file still gets ".txt".
  const Case cases[] = {
      {L"/tmp/报告", L"/tmp/报告.txt", L"txt", L"报告"},
      {L"/tmp/报告.log", L"/tmp/报告.log", L"log", L"报告"},
      {L"/tmp/v1.2/说明", L"/tmp/v1.2/说明.txt", L"txt", L"说明"},
  };
  for (const Case& c : cases) {
    fake.answer = {c.chosen};
    CFileDialog dlg(FALSE, L"txt", L"报告");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(fake.save);
    EXPECT_EQ(fake.title, L"另存为");
    EXPECT_EQ(dlg.GetPathName(), CString(c.path));
    EXPECT_EQ(dlg.GetFileExt(), CString(c.ext));
    EXPECT_EQ(dlg.GetFileTitle(), CString(c.title));
  }
}

// --- OLE drag and drop -------------------------------------------------------------------------

namespace {

// One logged callback. Fields that a callback doesn't supply keep their defaults; for "dropex",
// `effect` is the proposed default and `allowed` the list of effects the source permits.
struct Event {
  std::string kind;
  CPoint point;
  DWORD keyState = 0;
  DROPEFFECT effect = 0;
  DROPEFFECT allowed = 0;
  std::string ansiText;
  std::vector<std::wstring> files;
};

// Reads the data the way the desktop's drop handlers do: CF_TEXT through a locked global block,
// the file list through DragQueryFileW on the locked CF_HDROP.
class RecordingTarget : public COleDropTarget {
 public:
  std::vector<Event> events;
  CWnd* wndSeen = nullptr;
  DROPEFFECT overAnswer = DROPEFFECT_COPY;
  // -1 means that OnDropEx didn't handle the drop, which makes the framework go on to OnDrop.
  DROPEFFECT dropExAnswer = static_cast<DROPEFFECT>(-1);
  // Kept to check later that the blocks were released; the target never frees them itself.
  std::vector<HGLOBAL> handedOut;

  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override {
    wndSeen = wnd;
    Record("enter", data, point, keyState);
    // Refuses on entry on purpose: the drop can still succeed, because the later answers of
    // OnDragOver decide.
    return DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD keyState, CPoint point) override {
    Record("over", data, point, keyState);
    return overAnswer;
  }
  DROPEFFECT OnDropEx(CWnd*, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT list, CPoint point) override {
    Record("dropex", data, point, 0, dropDefault, list);
    return dropExAnswer;
  }
  BOOL OnDrop(CWnd*, COleDataObject* data, DROPEFFECT effect, CPoint point) override {
    Record("drop", data, point, 0, effect);
    return TRUE;
  }
  void OnDragLeave(CWnd*) override {
    Event e;
    e.kind = "leave";
    events.push_back(e);
  }

 private:
  // Reads the data during the callback and copies it into the event, since the data object and its
  // blocks don't outlive the callback.
  void Record(const char* kind, COleDataObject* data, CPoint point, DWORD keyState, DROPEFFECT effect = 0,
              DROPEFFECT allowed = 0) {
    Event e;
    e.kind = kind;
    e.point = point;
    e.keyState = keyState;
    e.effect = effect;
    e.allowed = allowed;
    if (data->IsDataAvailable(CF_TEXT)) {
      HGLOBAL h = data->GetGlobalData(CF_TEXT);
      // Copies up to the terminating null, so the block must contain one and must stay locked
      // during the copy.
      e.ansiText = static_cast<const char*>(GlobalLock(h));
      GlobalUnlock(h);
      handedOut.push_back(h);
    }
    if (data->IsDataAvailable(CF_HDROP)) {
      HGLOBAL h = data->GetGlobalData(CF_HDROP);
      auto drop = static_cast<HDROP>(GlobalLock(h));
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        WCHAR name[MAX_PATH];
        DragQueryFileW(drop, i, name, MAX_PATH);
        e.files.push_back(name);
      }
      GlobalUnlock(h);
      handedOut.push_back(h);
    }
    events.push_back(e);
  }
};

class DragWindow : public CWnd {};

class OleDragDrop : public Seam {
 protected:
  void SetUp() override {
    Seam::SetUp();
    // The top left corner at (100, 200) is the offset between the screen points of the fake and
    // the client points seen by the target.
    ASSERT_TRUE(host.CreateEx(0, nullptr, L"主窗口", WS_POPUP, CRect(100, 200, 500, 600), nullptr, 0));
    fake.dropOn = host.GetSafeHwnd();
  }
  void TearDown() override {
    // The window goes first, while the desktop service is still installed.
    host.DestroyWindow();
    Seam::TearDown();
  }
  // Returns a movable block holding the text and its terminating null; the extra byte matters
  // because readers treat CF_TEXT as a C string. The block is returned unlocked.
  HGLOBAL AnsiBlock(const std::string& text) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    return h;
  }
  DragWindow host;
};

}  // namespace

TEST_F(OleDragDrop, OwnTileDragReachesTheTargetInClientPointsAndDropsThroughOnDrop) {
  RecordingTarget target;
  ASSERT_TRUE(target.Register(&host));
  // Screen points. Less the window origin (100, 200) they become (50, 60) and (80, 90), the client
  // points expected below.
  fake.path = {POINT{150, 260}, POINT{180, 290}};

  COleDataSource source;
  HGLOBAL text = AnsiBlock("111||4660||111");
  source.CacheGlobalData(CF_TEXT, text);
  EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), DROPEFFECT_COPY);
  GlobalFree(text);  // the page frees its block after the drag; the data source must not free it again

  std::vector<std::string> kinds;
  for (const Event& e : target.events) kinds.push_back(e.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"enter", "over", "over", "dropex", "drop"}));
  EXPECT_EQ(target.wndSeen, &host);
  EXPECT_EQ(target.events[0].point, CPoint(50, 60));
  EXPECT_EQ(target.events[0].keyState, static_cast<DWORD>(MK_LBUTTON));
  EXPECT_EQ(target.events[4].point, CPoint(80, 90));
  EXPECT_EQ(target.events[3].effect, DROPEFFECT_COPY);   // drop default = the last answer of OnDragOver
  EXPECT_EQ(target.events[3].allowed, DROPEFFECT_COPY);  // what the source allows
  EXPECT_EQ(target.events[4].effect, DROPEFFECT_COPY);
  for (const Event& e : target.events) EXPECT_EQ(e.ansiText, "111||4660||111") << e.kind;
  EXPECT_TRUE(fake.dragged.files.empty());
  // Blocks handed to the handlers were freed when each event's data object went away.
  for (HGLOBAL h : target.handedOut) EXPECT_EQ(win32::GlobalHandleSerial(h), 0u);
}

TEST_F(OleDragDrop, DropRuleFollowsOnDropExAndTheLastOverAnswer) {
  struct Case {
    DROPEFFECT over;
    DROPEFFECT dropEx;
    DROPEFFECT result;
    bool onDropCalled;
  };
  // With -1 from OnDropEx, the last over answer decides, provided the source allows it, and OnDrop
  // runs only if an effect remains. Any other value from OnDropEx is the final result, and OnDrop
  // is skipped even when that value is a copy.
  const Case cases[] = {
      {DROPEFFECT_COPY, static_cast<DROPEFFECT>(-1), DROPEFFECT_COPY, true},
      {DROPEFFECT_NONE, static_cast<DROPEFFECT>(-1), DROPEFFECT_NONE, false},
      {DROPEFFECT_MOVE, static_cast<DROPEFFECT>(-1), DROPEFFECT_NONE, false},  // the source allows copy only
      {DROPEFFECT_COPY, DROPEFFECT_COPY, DROPEFFECT_COPY, false},
      {DROPEFFECT_COPY, DROPEFFECT_NONE, DROPEFFECT_NONE, false},
  };
  fake.path = {POINT{120, 220}};
  for (const Case& c : cases) {
    // A new target each round: its destructor ends the registration, and a window accepts only one
    // target at a time.
    RecordingTarget target;
    target.overAnswer = c.over;
    target.dropExAnswer = c.dropEx;
    ASSERT_TRUE(target.Register(&host));
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, AnsiBlock("x"));
    EXPECT_EQ(source.DoDragDrop(DROPEFFECT_COPY), c.result);
    bool dropped = false;
    for (const Event& e : target.events) dropped |= e.kind == "drop";
    EXPECT_EQ(dropped, c.onDropCalled);
  }
}

TEST_F(OleDragDrop, ShellFilesArriveAsALockedDropListAndPrivateDataRoundTrips) {
  RecordingTarget target;
  ASSERT_TRUE(target.Register(&host));
  fake.path = {POINT{110, 210}};
  UINT format = RegisterClipboardFormatW(L"QXDeskhive.Item");
  // Format names ignore case, so both spellings share one number, from 0xC000 upwards as for
  // registered formats.
  EXPECT_EQ(format, RegisterClipboardFormatW(L"qxdeskhive.item"));
  EXPECT_GE(format, 0xC000u);

  COleDataSource source;
  source.CacheGlobalData(CF_HDROP, win32::CreateDropList({L"/home/u/桌面/游戏.exe", L"/tmp/b.lnk", L"/tmp/c.txt"}));
  HGLOBAL blob = GlobalAlloc(GMEM_MOVEABLE, 3);
  // The middle byte is zero, so the length 3 is passed explicitly here and in the comparisons;
  // string handling would stop after one byte.
  std::memcpy(GlobalLock(blob), "\x01\x00\x02", 3);
  source.CacheGlobalData(static_cast<CLIPFORMAT>(format), blob);
  source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

  ASSERT_FALSE(target.events.empty());
  EXPECT_EQ(target.events[0].files,
            (std::vector<std::wstring>{L"/home/u/桌面/游戏.exe", L"/tmp/b.lnk", L"/tmp/c.txt"}));
  EXPECT_EQ(fake.dragged.privateFormatName, L"QXDeskhive.Item");
  EXPECT_EQ(fake.dragged.privateFormat, std::string("\x01\x00\x02", 3));

  COleDataObject object;
  // Feeds the data captured by the fake into a new object, which completes the round trip from
  // block to drag data and back to a block.
  object.Attach(fake.dragged);
  EXPECT_TRUE(object.IsDataAvailable(static_cast<CLIPFORMAT>(format)));
  EXPECT_FALSE(object.IsDataAvailable(CF_TEXT));
  HGLOBAL back = object.GetGlobalData(static_cast<CLIPFORMAT>(format));
  ASSERT_EQ(GlobalSize(back), 3u);
  EXPECT_EQ(std::memcmp(GlobalLock(back), "\x01\x00\x02", 3), 0);
  // Succeeds without a real clipboard because the fake answers ClipboardText with a fixed string.
  EXPECT_TRUE(object.AttachClipboard());
  EXPECT_TRUE(object.IsDataAvailable(CF_UNICODETEXT));
  EXPECT_EQ(win32::GlobalHandleSerial(back), 0u);  // attaching other data released the old blocks
}

// The source must recognise that a handle it cached is dead, even if a new block now has the same
// address. The serial number tells such blocks apart, and it reads 0 once a block is freed.
TEST_F(OleDragDrop, CachedBlockFreedByItsOwnerIsNeitherOfferedNorFreedAgain) {
  COleDataSource source;
  HGLOBAL early = AnsiBlock("early");
  source.CacheGlobalData(CF_TEXT, early);
  GlobalFree(early);
  HGLOBAL other = AnsiBlock("other");  // may well reuse the freed block's address
  EXPECT_TRUE(source.Collect().text.empty());
  // If the source compared addresses alone, this could free `other`; the checks below show that it
  // is still alive and readable.
  source.Empty();
  EXPECT_NE(win32::GlobalHandleSerial(other), 0u);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(other)), "other");
  GlobalFree(other);
}

TEST_F(OleDragDrop, RegistrationNeedsALiveWindowOnceAndEndsWithTheTarget) {
  HWND hwnd = host.GetSafeHwnd();
  {
    RecordingTarget target;
    // Never created, so it has no window handle to register.
    DragWindow never;
    EXPECT_FALSE(target.Register(&never));
    EXPECT_FALSE(target.Register(nullptr));
    ASSERT_TRUE(target.Register(&host));
    EXPECT_FALSE(target.Register(&host));
    EXPECT_EQ(fake.targets.count(hwnd), 1u);
  }
  EXPECT_EQ(fake.targets.count(hwnd), 0u);
  // Exactly one revocation: the failed attempts leave nothing behind to be revoked.
  EXPECT_EQ(fake.revoked, std::vector<HWND>{hwnd});

  // From here no desktop service exists. The window is still alive, so the failure can only come
  // from the missing service.
  win32::SetDesktopServices(nullptr);
  RecordingTarget target;
  EXPECT_FALSE(target.Register(&host));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  COleDataSource source;
  EXPECT_EQ(source.DoDragDrop(), DROPEFFECT_NONE);
}

TEST(MessageBox, FrameworkBoxCarriesTheProgramTitleAndOwner) {
  struct BoxDesktop : FakeDesktop {
    std::wstring caption, text;
    UINT type = 0;
    // The service receives the text before the caption, the order of the Win32 call.
    int MessageBox(HWND, const std::wstring& t, const std::wstring& c, UINT ty) override {
      text = t;
      caption = c;
      type = ty;
      return IDYES;
    }
  } desktop;
  // This test doesn't use the fixture, so it installs the fake itself and must remove it before
  // `desktop` goes out of scope.
  win32::SetDesktopServices(&desktop);
  // Constructing the application object is enough to supply the caption; AfxMessageBox is given
  // only the text.
  CWinApp app(L"Corvane盒子");
  EXPECT_EQ(AfxMessageBox(L"文件版本获取出错!"), IDYES);
  EXPECT_EQ(desktop.text, L"文件版本获取出错!");
  EXPECT_EQ(desktop.caption, L"Corvane盒子");
  EXPECT_EQ(desktop.type, static_cast<UINT>(MB_OK));
  win32::SetDesktopServices(nullptr);
}
