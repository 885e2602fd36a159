/*
 * Builds DuiLib skins from inline XML or from files and checks what comes out: layout, option
 * groups, timers, tabs, links, resource lookup and clean-up. Many of the tests create a
 * SkinWindow, whose WM_CREATE handler builds the skin into the window's own paint manager, so
 * controls can be found by name as soon as Create returns. Click and the rectangle checks read
 * control positions, which is why ReSize_AllControl runs before them. Work that the library puts
 * off, such as delayed deletion and timer ticks, happens when a test runs the message queue. The
 * resource folder and the log sink are static, shared by the whole process, so a test that depends
 * on one sets it first.
 */
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

using namespace DuiLib;

namespace {

// A window with a paint manager that records the notifications it receives.
class SkinWindow : public CWindowWnd, public INotifyUI {
 public:
  // The XML is kept until WM_CREATE, when the skin is built. The callback is held as a plain
  // pointer, so it has to live at least until Create has returned.
  explicit SkinWindow(std::wstring xml, IDialogBuilderCallback* callback = nullptr)
      : xml_(std::move(xml)), callback_(callback) {}
  LPCTSTR GetWindowClassName() const override { return L"SkinTestWnd"; }
  // Flattens each notification to "type:sender:wParam", so that tests can compare whole sequences
  // as text. Selecting option b gives "selectchanged:b:1"; a notification without a sender leaves
  // the middle part empty.
  void Notify(TNotifyUI& msg) override {
    seen.push_back(msg.sType.str() + L":" + (msg.pSender ? msg.pSender->GetName().str() : L"") + L":" +
                   std::to_wstring(msg.wParam));
  }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      // The manager needs the window handle first, because the builder is given this manager while
      // it creates the controls. The notifier is added last, so notifications sent directly during
      // the build do not reach it.
      pm.Init(m_hWnd);
      CDialogBuilder builder;
      root = builder.Create(xml_.c_str(), nullptr, callback_, &pm);
      // A skin that fails to build leaves root null, yet the window is still created; a test that
      // cares has to check root as well as the handle.
      if (root) pm.AttachDialog(root);
      pm.AddNotifier(this);
      return 0;
    }
    LRESULT lRes = 0;
    // The manager is asked first, and its result is final when it returns true. Messages it leaves
    // alone go on to the base class.
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  CPaintManagerUI pm;
  CControlUI* root = nullptr;
  std::vector<std::wstring> seen;

 private:
  std::wstring xml_;
  IDialogBuilderCallback* callback_;
};

// A missing control gives a rectangle of -1 on every side, which equals none of the expected ones,
// so a wrong name shows up as a failed comparison instead of a null access.
RECT Pos(CPaintManagerUI& pm, LPCTSTR name) {
  CControlUI* c = pm.FindControl(name);
  return c ? c->GetPos() : RECT{-1, -1, -1, -1};
}

// Presses and releases the left button at the middle of the control. For option b, laid out at
// 50..100 by 0..100, that is the point (75, 50). SendMessage returns after the handler has run, so
// the effects are there when Click returns. The point is worked out once, before the press, and
// the control is not touched again, so a handler may remove it.
void Click(HWND hwnd, CControlUI* c) {
  const RECT& r = c->GetPos();
  LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

// Empties the thread's queue and returns at once when nothing is left. It does not wait for a
// timer that is not due yet.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A string that starts with markup is taken as the skin itself, whereas the same argument
// elsewhere holds a file name. The quotes inside the Default value have to be escaped, because
// that value is an attribute list of its own.
const wchar_t* kLayoutSkin =
    LR"(<?xml version="1.0" encoding="utf-8"?>
<Window size="400,300" caption="0,0,0,30" roundcorner="5,5">
  <Font name="宋体" size="12" default="true" />
  <Default name="Button" value="height=&quot;20&quot;" />
  <VerticalLayout name="root" inset="10,10,10,10" childpadding="5">
    <HorizontalLayout name="top" height="40">
      <Button name="fixed" width="100" />
      <Control name="fill" />
      <Label name="right" width="50" padding="5,0,5,0" />
    </HorizontalLayout>
    <Container name="middle">
      <Button name="floating" float="true" pos="20,15,70,35" />
    </Container>
    <Button name="defaulted" width="60" />
    <Unknown name="skipped"><Button name="insideSkipped" /></Unknown>
  </VerticalLayout>
</Window>)";

}  // namespace

TEST(Skin, LaysOutFixedSharedPaddedAndFloatingControlsLikeTheLibrary) {
  SkinWindow w(kLayoutSkin);
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 400, 300);
  ASSERT_NE(hwnd, nullptr);
  ASSERT_NE(w.root, nullptr);
  // Lays the controls out now, so that the rectangles below do not depend on the hidden window
  // being painted.
  w.pm.ReSize_AllControl();
  // The inset of 10 leaves 380 by 280 for the children. In the row, 100 for "fixed" and 50 + 5 + 5
  // for "right" leave 220 for "fill", hence 110..330. Downwards, 280 less 40, 20 and two gaps of 5
  // leaves 210 for "middle", hence 55..265; the unknown tag takes neither space nor a gap.
  // "floating" adds its pos to the container's corner at (10, 55): 20 + 10 = 30 and 15 + 55 = 70.
  struct Case {
    const wchar_t* name;
    RECT want;
  } cases[] = {
      {L"root", {0, 0, 400, 300}},        {L"top", {10, 10, 390, 50}},
      {L"fixed", {10, 10, 110, 30}},    // height from the <Default> list
      {L"fill", {110, 10, 330, 50}},    // the rest of the row
      {L"right", {335, 10, 385, 50}},   // padded on both sides
      {L"middle", {10, 55, 390, 265}},  // shares the height left over
      {L"floating", {30, 70, 80, 90}},  // relative to its container
      {L"defaulted", {10, 270, 70, 290}},
  };
  for (const auto& c : cases) {
    RECT got = Pos(w.pm, c.name);
    // Copying wide characters one by one into a narrow string works here because the control names
    // are plain ASCII.
    EXPECT_TRUE(EqualRect(&got, &c.want)) << "control " << std::string(c.name, c.name + wcslen(c.name)) << " at "
                                          << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
  // An unknown tag is dropped with everything below it: the inner Button has a known tag, but no
  // control is made for it either.
  EXPECT_EQ(w.pm.FindControl(L"skipped"), nullptr);
  EXPECT_EQ(w.pm.FindControl(L"insideSkipped"), nullptr);
  RECT caption = w.pm.GetCaptionRect();
  EXPECT_EQ(caption.bottom, 30);
  EXPECT_EQ(w.pm.GetRoundCorner().cx, 5);
  // The point lies inside the root, "middle" and "floating" at once, so the lookup has to return
  // the innermost control.
  POINT inFloating{50, 80};
  EXPECT_EQ(w.pm.FindControl(inFloating), w.pm.FindControl(L"floating"));
  DestroyWindow(hwnd);
}

TEST(Skin, OptionGroupDeselectsBeforeSelectingAndButtonsClick) {
  SkinWindow w(
      LR"(<Window size="300,100"><HorizontalLayout>
      <Option name="a" group="tabs" selected="true" width="50" />
      <Option name="b" group="tabs" width="50" />
      <Button name="go" width="50" />
    </HorizontalLayout></Window>)");
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 300, 100);
  w.pm.ReSize_AllControl();
  // Forgets whatever was notified while the window was set up, so the list holds just the effects
  // of the two clicks.
  w.seen.clear();
  Click(hwnd, w.pm.FindControl(L"b"));
  Click(hwnd, w.pm.FindControl(L"go"));
  std::vector<std::wstring> changes;
  // rfind with position 0 tests only the start of the string. Other notification types may arrive
  // between these two, and the comparison below must not depend on them.
  for (auto& s : w.seen)
    if (s.rfind(L"selectchanged", 0) == 0 || s.rfind(L"click", 0) == 0) changes.push_back(s);
  // The order matters to handlers that switch pages: the old option reports 0 before the new one
  // reports 1, and the click itself follows the selection change. The plain button adds a click
  // and nothing else.
  EXPECT_EQ(changes,
            (std::vector<std::wstring>{L"selectchanged:a:0", L"selectchanged:b:1", L"click:b:0", L"click:go:0"}));
  DestroyWindow(hwnd);
}

TEST(Skin, ADestroyedOptionLeavesOnlyItsOwnGroup) {
  SkinWindow w(
      LR"(<Window size="300,100"><HorizontalLayout name="row">
      <Option name="a" group="tabs" selected="true" width="50" />
      <Option name="b" group="tabs" width="50" />
      <Option name="c" group="other" width="50" />
    </HorizontalLayout></Window>)");
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 300, 100);
  auto* row = static_cast<CContainerUI*>(w.pm.FindControl(L"row"));
  CControlUI* b = w.pm.FindControl(L"b");
  CControlUI* c = w.pm.FindControl(L"c");
  // Without this, Remove would put the deletion off until later, and the groups checked next could
  // still be waiting for the destructor of "a" to run.
  row->SetDelayedDestroy(false);
  ASSERT_TRUE(row->Remove(w.pm.FindControl(L"a")));
  // The group must hold exactly the surviving member, and the removal must leave the other group
  // as it was.
  EXPECT_EQ(*w.pm.GetOptionGroup(L"tabs"), std::vector<CControlUI*>{b});
  EXPECT_EQ(*w.pm.GetOptionGroup(L"other"), std::vector<CControlUI*>{c});
  static_cast<COptionUI*>(b)->Selected(true);  // walks the group: nothing destroyed is left in it
  EXPECT_TRUE(static_cast<COptionUI*>(b)->IsSelected());
  // This deletes c, so the pointer must not be used from here on. The group itself stays
  // registered as an empty list, which is why the next line can dereference the result.
  ASSERT_TRUE(row->Remove(c));
  EXPECT_TRUE(w.pm.GetOptionGroup(L"other")->empty());
  DestroyWindow(hwnd);
}

namespace {
// A control that asks its manager about groups and timers while it is being deleted.
struct ProbeUI : CControlUI {
  // Runs while the manager may already be taking its tree apart. The manager has to keep its
  // groups and timers usable until the last control is gone.
  ~ProbeUI() override {
    if (!GetManager()) return;
    if (auto* group = GetManager()->GetOptionGroup(L"tabs"))
      for (CControlUI* member : *group) member->GetName();
    // No timer id is passed here, unlike the call that kills one particular timer of a control.
    GetManager()->KillTimer(this);
  }
};
struct ProbeCallback : IDialogBuilderCallback {
  // Returning null leaves a tag to the builder, which still creates the Option and Edit controls
  // of the same skin. The new control belongs to the tree it is put into.
  CControlUI* CreateControl(LPCTSTR tag) override { return CDuiString(tag) == L"Probe" ? new ProbeUI : nullptr; }
};
}  // namespace

TEST(Skin, AManagerGoesWithTheFocusTimersGroupsAndQueuedNotificationsOfItsControls) {
  SkinWindow host(LR"(<Window size="300,100"><Control /></Window>)");
  HWND hwnd = host.Create(nullptr, L"t", WS_POPUP | WS_VISIBLE, 0, 0, 0, 300, 100);
  ProbeCallback callback;
  // A second manager on the same window, held by pointer, so that it can be destroyed while the
  // window and the host's own manager live on.
  auto pm = std::make_unique<CPaintManagerUI>();
  pm->Init(hwnd);
  CDialogBuilder builder;
  // The probe stands between the two options of one group, so whichever end the deletion starts
  // from, one option is already gone and the other still there when the probe's destructor walks
  // the group.
  pm->AttachDialog(
      builder.Create(LR"(<Window size="300,100"><HorizontalLayout>
      <Option name="a" group="tabs" width="50" /><Probe name="probe" width="50" />
      <Option name="b" group="tabs" width="50" /><Edit name="edit" width="100" />
    </HorizontalLayout></Window>)",
                     nullptr, &callback, pm.get()));
  pm->ReSize_AllControl();
  CControlUI* probe = pm->FindControl(L"probe");
  pm->SetFocus(pm->FindControl(L"edit"));
  ASSERT_TRUE(pm->SetTimer(probe, 7, 10));
  pm->AddPostPaint(probe);
  // The last argument queues the notification instead of sending it at once, so it is still
  // pending when the manager goes.
  pm->SendNotify(pm->FindControl(L"b"), L"later", 0, 0, true);
  pm.reset();  // the window stays; the manager and every control of it go
  // Delivers what is left in the queue. There is nothing to compare: the test holds if neither the
  // queued notification nor the timer leads back to the deleted manager or its controls.
  Pump();
  DestroyWindow(hwnd);
}

TEST(Skin, ControlTimersArriveAsTimerNotificationsUntilKilled) {
  SkinWindow w(LR"(<Window size="100,100"><Control name="anim" /></Window>)");
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 100, 100);
  CControlUI* anim = w.pm.FindControl(L"anim");
  ASSERT_TRUE(w.pm.SetTimer(anim, 123144, 10));
  w.seen.clear();
  MSG msg;
  int ticks = 0;
  // GetMessageW sleeps until a message comes, which gives the timer time to fire; Pump would
  // return too early. The count is taken afresh from the whole list after each message, and the
  // timer's id arrives as the wParam part of the text.
  while (ticks < 2 && GetMessageW(&msg, nullptr, 0, 0)) {
    DispatchMessageW(&msg);
    ticks = static_cast<int>(std::count(w.seen.begin(), w.seen.end(), L"timer:anim:123144"));
  }
  EXPECT_EQ(ticks, 2);
  EXPECT_TRUE(w.pm.KillTimer(anim, 123144));
  // A second call finds nothing to stop and says so, which shows that the first one really removed
  // the timer.
  EXPECT_FALSE(w.pm.KillTimer(anim, 123144));
  DestroyWindow(hwnd);
}

namespace {
struct PageCallback : IDialogBuilderCallback {
  CControlUI* CreateControl(LPCTSTR tag) override {
    // The custom tag becomes an ordinary vertical layout, so it can hold the Label nested in it.
    if (CDuiString(tag) == L"PageStyleMode") return new CVerticalLayoutUI;
    return nullptr;
  }
};
}  // namespace

TEST(Skin, CustomTagsComeFromTheCallbackAndTabsShowOneItem) {
  PageCallback callback;
  SkinWindow w(
      LR"(<Window size="200,200"><TabLayout name="switch">
      <PageStyleMode name="p0"><Label name="inside" /></PageStyleMode>
      <Control name="p1" />
    </TabLayout></Window>)",
      &callback);
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 200, 200);
  auto* tabs = static_cast<CTabLayoutUI*>(w.pm.FindControl(L"switch"));
  ASSERT_NE(tabs, nullptr);
  ASSERT_NE(w.pm.FindControl(L"inside"), nullptr);
  // The skin selects no page, so the first item added is the current one.
  EXPECT_EQ(tabs->GetCurSel(), 0);
  EXPECT_TRUE(w.pm.FindControl(L"p0")->IsVisible());
  EXPECT_FALSE(w.pm.FindControl(L"p1")->IsVisible());
  tabs->SelectItem(1);
  // The label was never hidden itself; it counts as invisible because the page around it is.
  EXPECT_FALSE(w.pm.FindControl(L"inside")->IsVisible());
  EXPECT_TRUE(w.pm.FindControl(L"p1")->IsVisible());
  DestroyWindow(hwnd);
}

TEST(Skin, MissingOrBrokenSkinsBuildNothingAndSayWhy) {
  qxtest::TempDir dir;
  CPaintManagerUI::SetResourcePath(dir.path().wstring().c_str());
  std::vector<std::wstring> logged;
  // The sink captures a local list by reference but is stored for the whole process, so it has to
  // be taken out again before this test returns.
  CPaintManagerUI::SetLogSink([&](const CDuiString& line) { logged.push_back(line.str()); });
  CDialogBuilder builder;
  CPaintManagerUI pm;
  EXPECT_EQ(builder.Create(L"nothing_here.xml", nullptr, nullptr, &pm), nullptr);
  qxtest::WriteFileBytes(dir.path() / "Broken.xml", "<Window><VerticalLayout></Window>");
  EXPECT_EQ(builder.Create(L"broken.xml", nullptr, nullptr, &pm), nullptr);  // names match without case
  // One line for each failed Create: the file that is not there, and the one whose VerticalLayout
  // is not closed.
  EXPECT_EQ(logged.size(), 2u);
  CPaintManagerUI::SetLogSink(nullptr);
}

TEST(Skin, RemovingAControlDuringItsOwnClickIsSafe) {
  struct Remover : INotifyUI {
    CPaintManagerUI* pm = nullptr;
    void Notify(TNotifyUI& msg) override {
      if (msg.sType == L"click") {
        auto* box = static_cast<CContainerUI*>(pm->FindControl(L"box"));
        // The button is still in the middle of handling its own click here, so it may leave the
        // tree now but must not be freed until that call has unwound.
        box->Remove(msg.pSender);
      }
    }
  } remover;
  SkinWindow w(LR"(<Window size="100,100"><VerticalLayout name="box"><Button name="bye" /></VerticalLayout></Window>)");
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 100, 100);
  // Set before the notifier is added, because Notify uses the pointer without testing it.
  remover.pm = &w.pm;
  w.pm.AddNotifier(&remover);
  w.pm.ReSize_AllControl();
  Click(hwnd, w.pm.FindControl(L"bye"));
  Pump();  // the delayed clean-up runs here
  EXPECT_EQ(w.pm.FindControl(L"bye"), nullptr);
  w.pm.RemoveNotifier(&remover);
  DestroyWindow(hwnd);
}

TEST(Skin, HtmlTextTakesBraceAndAngleTagsAndReportsItsLinks) {
  // The second text uses entities because the XML parser turns them into angle brackets before the
  // control sees them. Both notations have to yield one link each, at index 0.
  SkinWindow w(
      LR"(<Window size="300,60"><VerticalLayout>
      <Text name="braces" showhtml="true" text="看{a http://www.example.com/help}{u}说明{/u}{/a}" />
      <Text name="angles" showhtml="true" text="&lt;b&gt;粗&lt;/b&gt;&lt;a mailto:x&gt;联系&lt;/a&gt;" />
    </VerticalLayout></Window>)");
  HWND hwnd = w.Create(nullptr, L"t", WS_POPUP, 0, 0, 0, 300, 60);
  w.pm.ReSize_AllControl();
  for (const wchar_t* name : {L"braces", L"angles"}) {
    auto* text = static_cast<CTextUI*>(w.pm.FindControl(name));
    text->DoPaint(nullptr, text->GetPos());  // links are found while the text is laid out
    ASSERT_NE(text->GetLinkContent(0), nullptr) << "no link in " << text->GetName().GetLength();
    EXPECT_EQ(text->GetLinkContent(1), nullptr);
  }
  EXPECT_EQ(*static_cast<CTextUI*>(w.pm.FindControl(L"braces"))->GetLinkContent(0), L"http://www.example.com/help");
  DestroyWindow(hwnd);
}

namespace {
// A modal box that deletes itself when its window goes, as the program's boxes do.
class SelfDeletingBox : public CWindowWnd {
 public:
  // The flag is written from the destructor, so it must outlive the box.
  explicit SelfDeletingBox(bool* deleted) : deleted_(deleted) {}
  ~SelfDeletingBox() override { *deleted_ = true; }
  LPCTSTR GetWindowClassName() const override { return L"SelfDeletingBox"; }
  // Called once the window is gone. Since it deletes the object, a box of this class has to be
  // created with new, and nothing may use it afterwards.
  void OnFinalMessage(HWND) override { delete this; }

 private:
  bool* deleted_;
};
}  // namespace

TEST(Skin, AModalWindowMayDeleteItselfWhenItCloses) {
  bool deleted = false;
  auto* box = new SelfDeletingBox(&deleted);
  ASSERT_NE(box->Create(nullptr, L"box", WS_POPUP, 0, 0, 0, 100, 100), nullptr);
  // The close is requested before the modal loop starts, so it has to wait in the queue: ShowModal
  // is still called on a living object, then picks the request up and returns its code, 7.
  box->Close(7);
  EXPECT_EQ(box->ShowModal(), 7u);  // the loop ends on the window, never touching the freed object
  EXPECT_TRUE(deleted);
}

TEST(Skin, ResourceFilesWithNonAsciiNamesAreFoundWithoutRegardToCase) {
  qxtest::TempDir dir;
  qxtest::WriteFileBytes(dir.path() / "图标.png", "a");
  qxtest::WriteFileBytes(dir.path() / "Logo.PNG", "b");
  // This file lies in the folder during every lookup below, so the search has to get past a name
  // that does not convert from UTF-8.
  qxtest::WriteFileBytes(dir.path() / "\xcd\xbc\xb1\xea.png", "c");  // a GBK name: not UTF-8
  const std::wstring folder = win32::FromSystemPath(dir.path().string());
  CPaintManagerUI::SetResourcePath((folder + L"/").c_str());
  // A hit returns the spelling on disk, not the one asked for, and a miss returns an empty string.
  // The third name differs from an existing file in one character and must not match.
  struct Case {
    const wchar_t* asked;
    std::wstring found;
  } cases[] = {
      {L"图标.PNG", folder + L"/图标.png"},
      {L"logo.png", folder + L"/Logo.PNG"},
      {L"图表.png", L""},
      {L"missing.png", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(CPaintManagerUI::ResolveResourceFile(c.asked).str(), c.found) << c.asked;
}

namespace {

// What the skin gave a control and its children, in one line.
std::wstring Describe(CControlUI* c) {
  RECT pad = c->GetPadding();
  RECT fl = c->GetFloatRect();
  std::wstring d = std::wstring(c->GetClass()) + L" " + c->GetName().str() + L" '" + c->GetText().str() + L"' tip '" +
                   c->GetToolTip().str() + L"' " + std::to_wstring(c->GetFixedWidth()) + L"x" +
                   std::to_wstring(c->GetFixedHeight()) + L" pad " + std::to_wstring(pad.left) + L"," +
                   std::to_wstring(pad.top) + L"," + std::to_wstring(pad.right) + L"," + std::to_wstring(pad.bottom) +
                   (c->IsFloat() ? L" float " + std::to_wstring(fl.left) + L"," + std::to_wstring(fl.bottom) : L"") +
                   (c->IsVisible() ? L"" : L" hidden") + (c->IsMouseEnabled() ? L"" : L" nomouse") + L" bk '" +
                   c->GetBkImage() + L"' custom '" + c->GetCustomAttribute(L"custom").str() + L"'";
  if (auto* label = dynamic_cast<CLabelUI*>(c))
    d += L" color " + std::to_wstring(label->GetTextColor()) + L" style " + std::to_wstring(label->GetTextStyle());
  if (auto* button = dynamic_cast<CButtonUI*>(c)) d += L" hot '" + std::wstring(button->GetHotImage()) + L"'";
  if (auto* button = dynamic_cast<CButtonExUI*>(c)) d += L" icon " + std::to_wstring(button->GetIconPos().right);
  if (auto* bar = dynamic_cast<CProgressUI*>(c))
    d += L" range " + std::to_wstring(bar->GetMinValue()) + L".." + std::to_wstring(bar->GetMaxValue()) + L" at " +
         std::to_wstring(bar->GetValue());
  if (auto* box = dynamic_cast<CContainerUI*>(c)) {
    d += L" [";
    for (int i = 0; i < box->GetCount(); ++i) d += (i ? L"; " : L"") + Describe(box->GetItemAt(i));
    d += L"]";
  }
  return d;
}

struct LabelCallback : IDialogBuilderCallback {
  // Makes a label under another tag name, so its class is LabelUI while the tag the builder sees
  // is Caption.
  CControlUI* CreateControl(LPCTSTR tag) override { return CDuiString(tag) == L"Caption" ? new CLabelUI : nullptr; }
};

}  // namespace

TEST(Skin, ABuilderBuildsItsSkinAgainWithTheSameControlsAndAttributes) {
  qxtest::TempDir dir;
  CPaintManagerUI::SetResourcePath(dir.path().wstring().c_str());
  qxtest::WriteFileBytes(dir.path() / "part.xml", R"(<Label name="inc" text="x" />)");
  // Swallows the log lines, since the skin contains an unknown tag on purpose.
  CPaintManagerUI::SetLogSink([](const CDuiString&) {});
  const wchar_t* skin =
      LR"(<Window size="300,200">
    <Default name="Label" value="textcolor=&quot;#FF102030&quot; width=&quot;40&quot;" />
    <VerticalLayout name="root">
      <Label name="a" text="名称 1" width="70" align="center" valign="bottom" />
      <Include source="part.xml" count="2" />
      <Container name="box">
        <ButtonEx name="b" iconpos="25,8,79,62" hotimage="h.png" padding="5,5,5,5" tooltip="提示" mouse="false" />
        <Progress name="p" float="true" pos="14,96,100,102" visible="false" min="0" max="10" value="3"
                  bkimage="file='back.png' corner='3,3,3,3'" />
      </Container>
      <Unknown name="skipped"><Label name="inside" /></Unknown>
      <Caption name="c" custom="kept" />
    </VerticalLayout></Window>)";
  // The colour is 0xFF102030 in decimal. Style 41 is DT_SINGLELINE 32 + DT_BOTTOM 8 + DT_CENTER 1.
  // "a" keeps its own width of 70 over the default 40, and the included label appears twice
  // because of count="2". The size of "p" comes from its pos: 100 - 14 = 86 and 102 - 96 = 6.
  const std::wstring expected =
      L"VerticalLayoutUI root '' tip '' 0x0 pad 0,0,0,0 bk '' custom '' ["
      L"LabelUI a '名称 1' tip '' 70x0 pad 0,0,0,0 bk '' custom '' color 4279246896 style 41; "
      L"LabelUI inc 'x' tip '' 40x0 pad 0,0,0,0 bk '' custom '' color 4279246896 style 36; "
      L"LabelUI inc 'x' tip '' 40x0 pad 0,0,0,0 bk '' custom '' color 4279246896 style 36; "
      L"ContainerUI box '' tip '' 0x0 pad 0,0,0,0 bk '' custom '' ["
      L"ButtonExUI b '' tip '提示' 0x0 pad 5,5,5,5 nomouse bk '' custom '' color 0 style 37 hot 'h.png' icon 79; "
      L"ProgressUI p '' tip '' 86x6 pad 0,0,0,0 float 14,102 hidden bk 'file='back.png' corner='3,3,3,3'' custom '' "
      L"color 0 style 37 range 0..10 at 3]; "
      L"LabelUI c '' tip '' 0x0 pad 0,0,0,0 bk '' custom 'kept' color 0 style 36]";  // defaults go by tag
  LabelCallback callback;
  CDialogBuilder builder;
  CPaintManagerUI first, again;
  // Neither tree is attached to its manager, so the test owns both. Being declared after the
  // managers, they are destroyed before them.
  std::unique_ptr<CControlUI> built(builder.Create(skin, nullptr, &callback, &first));
  // This overload takes no skin and reuses what the builder read in the call above, so it must
  // come second and on the same builder.
  std::unique_ptr<CControlUI> rebuilt(builder.Create(&callback, &again));
  ASSERT_NE(built, nullptr);
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_EQ(Describe(built.get()), expected);
  EXPECT_EQ(Describe(rebuilt.get()), expected);
  EXPECT_EQ(again.GetInitSize().cx, 300);  // the window's own attributes reach the second manager too
  CPaintManagerUI::SetLogSink(nullptr);
}
