// Lists, progress bars, icon buttons, fade buttons, verify codes and the web-browser control,
// without a window system.
#include <gtest/gtest.h>

#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "duilib/ui_attributes.h"
#include "win32/icon.h"

using namespace DuiLib;

namespace {

// A window whose content comes from skin XML and which writes down the notifications it gets, so a
// test can compare their exact order. Tests call Open() first, send messages to the returned
// handle and then read `seen`. The controls belong to the paint manager `pm`, so pointers from
// Find() are good only while the control is still in the window.
class ControlsWindow : public CWindowWnd, public INotifyUI {
 public:
  explicit ControlsWindow(std::wstring xml) : xml_(std::move(xml)) {}
  LPCTSTR GetWindowClassName() const override { return L"ControlsTestWnd"; }
  void Notify(TNotifyUI& msg) override {
    // Opening the window and moving the focus produce these as side effects; recorded, they would
    // get in the way of the exact sequences the tests compare.
    if (msg.sType == DUI_MSGTYPE_WINDOWINIT || msg.sType == DUI_MSGTYPE_SETFOCUS || msg.sType == DUI_MSGTYPE_KILLFOCUS)
      return;
    // Written as type, sender's name and wParam: selecting the second element of "list" gives
    // "itemselect:list:1". A sender without a name leaves the middle part empty, as in
    // "scroll::0".
    seen.push_back(msg.sType.str() + L":" + (msg.pSender ? msg.pSender->GetName().str() : L"") + L":" +
                   std::to_wstring(static_cast<long long>(msg.wParam)));
  }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      // The manager needs its window before the builder runs, because the builder is given the
      // manager while it creates the controls.
      pm.Init(m_hWnd);
      CDialogBuilder builder;
      pm.AttachDialog(builder.Create(xml_.c_str(), nullptr, nullptr, &pm));
      pm.AddNotifier(this);
      return 0;
    }
    LRESULT lRes = 0;
    // The manager sees each message first; only what it does not handle goes on to the base class.
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  // Create() delivers WM_CREATE before it returns, so the skin is already built when the size is
  // set.
  HWND Open(int cx, int cy) {
    HWND hwnd = Create(nullptr, L"t", WS_POPUP, 0, 0, 0, cx, cy);
    SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER);  // over the skin's own size
    // Lays the controls out now instead of at the first paint, so that Centre() and GetPos() give
    // usable positions.
    pm.ReSize_AllControl();
    // Drops what opening and sizing reported, so a test sees only the effect of its own messages.
    seen.clear();
    return hwnd;
  }
  // The cast is unchecked: T must be the control's real class or a base of it. An unknown name
  // gives null.
  template <class T>
  T* Find(LPCTSTR name) {
    return static_cast<T*>(pm.FindControl(name));
  }
  CPaintManagerUI pm;
  std::vector<std::wstring> seen;

 private:
  std::wstring xml_;
};

// Packs the middle of the control's rectangle as mouse messages carry it, x in the low word and y
// in the high word. The control must have been laid out.
LPARAM Centre(CControlUI* c) {
  const RECT& r = c->GetPos();
  return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Empties the message queue without waiting for more, which is enough for work put off to the next
// turn of the loop, such as deleting removed elements.
void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// Six elements of 30 pixels under a header of 20 add up to 200: they fit the 200-pixel window and
// must scroll in the 120-pixel one. The container element "row" has index 2, which is why there is
// no "e2".
const wchar_t* kListSkin =
    LR"(<Window size="300,200"><VerticalLayout>
  <List name="list" vscrollbar="true" itemselectedbkcolor="#FFBAE4FF" itemhotbkcolor="#FFE8F4FF" itemfont="0"
        itemalign="center" itemtextcolor="#FF333333" itemlinecolor="#FFDDDDDD" itemaltbk="true">
    <ListHeader height="20"><ListHeaderItem name="col0" text="名称" width="120" /><ListHeaderItem name="col1" text="大小" /></ListHeader>
    <ListLabelElement name="e0" text="第一" height="30" />
    <ListLabelElement name="e1" text="第二" height="30" />
    <ListContainerElement name="row" height="30"><Label name="inner" text="内部" /></ListContainerElement>
    <ListLabelElement name="e3" text="第四" height="30" />
    <ListLabelElement name="e4" text="第五" height="30" />
    <ListLabelElement name="e5" text="第六" height="30" />
  </List>
</VerticalLayout></Window>)";

}  // namespace

TEST(List, PressSelectsWithItemClickFirstAndDoubleClickReportsItsSecondPress) {
  ControlsWindow w(kListSkin);
  HWND hwnd = w.Open(300, 200);
  auto* list = w.Find<CListUI>(L"list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetCount(), 6);  // the header is not an element
  EXPECT_EQ(list->GetHeader()->GetCount(), 2);

  LPARAM at = Centre(w.Find<CControlUI>(L"e1"));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  // The first press reports the click and then the selection, with the index as wParam; the
  // releases add nothing. The second press comes as a double click and brings no further
  // itemselect, as e1 is already selected.
  EXPECT_EQ(w.seen, (std::vector<std::wstring>{L"itemclick:e1:0", L"itemselect:list:1", L"itemdbclick:e1:0",
                                               L"itemactivate:e1:0"}));
  EXPECT_EQ(list->GetCurSel(), 1);

  // A press on a child of a container element is the element's.
  w.seen.clear();
  at = Centre(w.Find<CControlUI>(L"inner"));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  // The label "inner" does not appear as a sender: the click is reported for "row", whose index 2
  // is the one selected.
  EXPECT_EQ(w.seen, (std::vector<std::wstring>{L"itemclick:row:0", L"itemselect:list:2"}));
  EXPECT_TRUE(w.Find<CListContainerElementUI>(L"row")->IsSelected());
  EXPECT_FALSE(w.Find<CListLabelElementUI>(L"e1")->IsSelected());
  DestroyWindow(hwnd);
}

TEST(List, SelectionFollowsInsertRemoveKeysAndScrollsIntoView) {
  ControlsWindow w(kListSkin);
  HWND hwnd = w.Open(300, 120);  // room for about three rows: the body scrolls
  auto* list = w.Find<CListUI>(L"list");
  ASSERT_TRUE(list->SelectItem(2));
  auto* first = new CListLabelElementUI;
  first->SetName(L"new");
  // Inserting in front moves the other elements up by one. The selection stays with the element
  // and not with the number, so "row" goes from 2 to 3. The list owns the new element from here
  // on.
  ASSERT_TRUE(list->AddAt(first, 0));
  EXPECT_EQ(list->GetCurSel(), 3);
  EXPECT_EQ(w.Find<CListContainerElementUI>(L"row")->GetIndex(), 3);
  EXPECT_EQ(first->GetIndex(), 0);

  // Key messages go to the focused control, so without this the arrow key would not reach the
  // list.
  w.pm.SetFocus(list);
  w.seen.clear();
  SendMessageW(hwnd, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(list->GetCurSel(), 4);
  EXPECT_EQ(w.seen, (std::vector<std::wstring>{L"scroll::0", L"itemselect:list:4"}));  // the body scrolls it in

  // Lays out again so that the scroll range includes the inserted element.
  w.pm.ReSize_AllControl();
  ASSERT_GT(list->GetScrollRange().cy, 0);
  // Index 6 is "e5", the last of now seven elements. Selecting it must scroll far enough for the
  // whole row to lie inside the body.
  ASSERT_TRUE(list->SelectItem(6));
  w.pm.ReSize_AllControl();
  const RECT& last = w.Find<CControlUI>(L"e5")->GetPos();
  const RECT& body = list->GetList()->GetPos();
  EXPECT_GT(list->GetScrollPos().cy, 0);
  EXPECT_LE(last.bottom, body.bottom);
  EXPECT_GE(last.top, body.top);

  ASSERT_TRUE(list->Remove(w.Find<CControlUI>(L"e5")));
  // Removing the selected element clears the selection instead of passing it to a neighbour.
  EXPECT_EQ(list->GetCurSel(), -1);
  EXPECT_EQ(list->GetCount(), 6);
  Pump();  // removed elements go at the next turn of the loop
  list->RemoveAll();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_FALSE(list->SelectItem(0));
  DestroyWindow(hwnd);
}

// The itemclick arrives while the list is still handling the press and before it selects. The
// handler takes the element out at that moment, so the list must go on without selecting it, and
// the object itself must last until the message has been handled.
TEST(List, RemovingTheClickedElementFromItsItemClickIsSafe) {
  struct Remover : INotifyUI {
    CListUI* list = nullptr;
    void Notify(TNotifyUI& msg) override {
      if (msg.sType == DUI_MSGTYPE_ITEMCLICK) list->Remove(msg.pSender);
    }
  } remover;
  ControlsWindow w(kListSkin);
  HWND hwnd = w.Open(300, 200);
  remover.list = w.Find<CListUI>(L"list");
  w.pm.AddNotifier(&remover);
  LPARAM at = Centre(w.Find<CControlUI>(L"e0"));
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(remover.list->GetCurSel(), -1);
  EXPECT_EQ(remover.list->GetCount(), 5);
  // Only now is the removed element deleted; it had already left the list's count.
  Pump();
  EXPECT_EQ(w.pm.FindControl(L"e0"), nullptr);
  w.pm.RemoveNotifier(&remover);
  DestroyWindow(hwnd);
}

// The filled part is the value's share of the range times the 200 pixels: 3 of 0..10 gives 60, and
// 0 in -50..50 gives 100. An empty range such as 10..10 counts as full. With two billion, the
// product of value and width no longer fits 32 bits, so that case needs wider arithmetic.
TEST(Progress, ValueStaysInsideItsRange) {
  struct Case {
    int min, max, value;
    int wantValue;
    int wantFilled;  // of a 200-pixel bar
  } cases[] = {
      {0, 100, 50, 50, 100},
      {0, 100, -5, 0, 0},
      {0, 100, 150, 100, 200},
      {0, 10, 3, 3, 60},
      {10, 10, 10, 10, 200},
      {-50, 50, 0, 0, 100},
      {0, 2000000000, 2000000000, 2000000000, 200},
  };
  for (const auto& c : cases) {
    CProgressUI bar;
    bar.SetMinValue(c.min);
    bar.SetMaxValue(c.max);
    // Set after both limits, because a value is cut to the range in force when it is set.
    bar.SetValue(c.value);
    bar.SetPos(RECT{0, 0, 200, 10}, false);
    EXPECT_EQ(bar.GetValue(), c.wantValue) << c.min << ".." << c.max << " given " << c.value;
    EXPECT_EQ(bar.GetFilledRect().right, c.wantFilled) << c.min << ".." << c.max << " given " << c.value;
  }
  CProgressUI bar;
  bar.SetValue(80);
  bar.SetMaxValue(10);  // a smaller maximum pulls the value down with it
  EXPECT_EQ(bar.GetValue(), 10);
  bar.SetMinValue(20);  // a minimum above the maximum moves the maximum up
  EXPECT_EQ(bar.GetMaxValue(), 20);
  EXPECT_EQ(bar.GetValue(), 20);
  bar.ApplyAttributeList(LR"(hor="false" min="0" max="4" value="1")");
  bar.SetPos(RECT{0, 0, 10, 100}, false);
  // Value 1 of 0..4 is a quarter, 25 of the 100 pixels, so the filled part begins at 75.
  EXPECT_EQ(bar.GetFilledRect().top, 75);  // vertical bars fill from the bottom
}

TEST(RandInput, ShowsFourCharactersAndANewCodeOnEachRecalculation) {
  CStatic_RandInput code;
  std::set<std::wstring> codes;
  std::wstring previous = code.GetText().str();
  for (int i = 0; i < 50; ++i) {
    std::wstring now = code.GetText().str();
    ASSERT_EQ(now.size(), 4u);
    for (wchar_t c : now) {
      EXPECT_TRUE(std::iswalnum(c)) << static_cast<int>(c);
      EXPECT_EQ(std::wstring(L"0Oo1Il").find(c), std::wstring::npos) << "look-alike " << static_cast<int>(c);
    }
    codes.insert(now);
    code.ReCal_RandInput();
    // A new code must differ from the one just shown, since a recalculation that gave the same
    // text would look as if nothing had happened.
    EXPECT_NE(code.GetText().str(), now);
  }
  // Codes are random and may repeat over 50 rounds, so the test asks for more than 40 different
  // ones, not for 50.
  EXPECT_GT(codes.size(), 40u);
  EXPECT_STREQ(code.GetClass(), L"Static_RandInputUI");
}

namespace {
// Counts the pictures that exist, so a test can tell when the last holder of one has let go.
struct CountedImage : win32::Image {
  static inline int live = 0;
  CountedImage() { ++live; }
  ~CountedImage() override { --live; }
  int Width() const override { return 16; }
  int Height() const override { return 16; }
};
}  // namespace

// The inner block destroys the button before the last check, which shows that it releases the
// picture it still holds.
TEST(ButtonEx, KeepsItsOwnIconPictureAndLetsGoOfReplacedOnes) {
  {
    CButtonExUI button;
    HICON first = win32::CreateIconFromImage(std::make_shared<CountedImage>());
    HICON second = win32::CreateIconFromImage(std::make_shared<CountedImage>());
    button.SetIconImage(first);
    EXPECT_TRUE(DestroyIcon(first));  // the caller's handle may go at once
    // Both pictures are still there: the first is held by the button alone, the second by its
    // handle.
    EXPECT_EQ(CountedImage::live, 2);
    ASSERT_NE(button.GetIconPicture(), nullptr);
    button.SetIconImage(second);
    EXPECT_EQ(CountedImage::live, 1);
    DestroyIcon(second);
    // An image given by text replaces the icon picture, so the count drops to 0 while HasIcon()
    // stays true.
    button.SetIconImage(L"file='icon.png' source='0,0,16,16'");
    EXPECT_EQ(CountedImage::live, 0);
    EXPECT_TRUE(button.HasIcon());
    // The cast chooses the overload that takes an icon handle; a null handle also clears an image
    // that was given by text.
    button.SetIconImage(static_cast<HICON>(nullptr));
    EXPECT_FALSE(button.HasIcon());

    button.SetPos(RECT{0, 0, 100, 40}, false);
    RECT def = button.GetIconPos();
    // The default is a square as high as the button less 4 pixels above and below: 40 - 8 = 32, so
    // it runs from 4 to 36 both ways.
    RECT square{4, 4, 36, 36};  // at the left edge, 4 pixels in
    EXPECT_TRUE(EqualRect(&def, &square));
    button.ApplyAttributeList(LR"(iconpos="10,5,42,37")");
    RECT set = button.GetIconPos();
    EXPECT_EQ(set.left, 10);
    EXPECT_EQ(set.bottom, 37);
    HICON third = win32::CreateIconFromImage(std::make_shared<CountedImage>());
    button.SetIconImage(third);
    DestroyIcon(third);
  }
  EXPECT_EQ(CountedImage::live, 0);  // the button's last picture went with it
}

TEST(FadeButton, FadesInAndOutAndStopsItsTimerAtEachEnd) {
  ControlsWindow w(
      LR"(<Window size="200,50"><HorizontalLayout>
      <FadeButton name="fade" width="100" normalimage="n.png" hotimage="h.png" /><Control name="away" />
    </HorizontalLayout></Window>)");
  HWND hwnd = w.Open(200, 50);
  auto* fade = w.Find<CFadeButtonUI>(L"fade");
  EXPECT_STREQ(fade->GetClass(), L"FadeButtonUI");
  // GetMessageW waits for the next timer tick, so IsFading() is asked first: once the fade has
  // stopped its timer, no message might come. The guard ends the loop after 1000 messages if the
  // fade does not finish.
  auto runFade = [&] {
    MSG msg;
    int guard = 0;
    while (fade->IsFading() && ++guard < 1000 && GetMessageW(&msg, nullptr, 0, 0)) DispatchMessageW(&msg);
  };
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Centre(fade));
  EXPECT_TRUE(fade->IsFading());
  runFade();
  EXPECT_EQ(fade->GetFadeAlpha(), 255);
  // KillTimer returns false because the fade has already removed this timer itself on reaching the
  // end.
  EXPECT_FALSE(w.pm.KillTimer(fade, CFadeButtonUI::kFadeTimerId));  // already stopped
  // Moving onto the other control makes the mouse leave the button, which starts the fade back to
  // 0.
  SendMessageW(hwnd, WM_MOUSEMOVE, 0, Centre(w.Find<CControlUI>(L"away")));
  runFade();
  EXPECT_EQ(fade->GetFadeAlpha(), 0);
  EXPECT_FALSE(w.pm.KillTimer(fade, CFadeButtonUI::kFadeTimerId));
  // rfind with position 0 matches only at the start, so this looks for any record of type "timer".
  for (const auto& s : w.seen) EXPECT_NE(s.rfind(L"timer:", 0), 0u) << "the fade's own timer is not reported";
  DestroyWindow(hwnd);
}

// The scheme is compared without regard to case, but the address is kept as given. A path from the
// root becomes a file address, with backslashes turned into slashes. Other schemes, bare file
// names, an address without a host and one with line breaks are refused.
TEST(WebBrowser, NavigatesOnlyToWebAndFileAddresses) {
  CActiveXUI browser;
  struct Case {
    const wchar_t* given;
    const wchar_t* want;  // null: refused
  } cases[] = {
      {L"https://example.test/a?b=1", L"https://example.test/a?b=1"},
      {L"HTTP://example.test/", L"HTTP://example.test/"},
      {L"/opt/盒子/PushWeb/index.html", L"file:///opt/盒子/PushWeb/index.html"},
      {L"\\PushWeb\\index.html", L"file:///PushWeb/index.html"},
      {L"file:///tmp/x.html", L"file:///tmp/x.html"},
      {L"javascript:alert(1)", nullptr},
      {L"mailto:someone@example.test", nullptr},
      {L"ms-settings:", nullptr},
      {L"calc.exe", nullptr},
      {L"http://", nullptr},
      {L"http://example.test/\r\nX: y", nullptr},
      {L"", nullptr},
  };
  for (const auto& c : cases) {
    // Cases share one browser, so a refused address must leave the location the earlier cases set.
    CDuiString before = browser.GetLocationURL();
    bool ok = browser.Navigate(c.given);
    EXPECT_EQ(ok, c.want != nullptr) << std::string(c.given, c.given + wcslen(c.given));
    EXPECT_EQ(browser.GetLocationURL(), c.want ? CDuiString(c.want) : before);
  }
  EXPECT_TRUE(browser.GetDocumentText().IsEmpty());
}

TEST(Controls, TheirAttributesAreKnownToTheSkinBuilder) {
  std::vector<std::wstring> logged;
  // Must be in place before Open(), which is where the skin is parsed and an unknown attribute
  // would be logged.
  CPaintManagerUI::SetLogSink([&](const CDuiString& line) { logged.push_back(line.str()); });
  ControlsWindow w(
      LR"(<Window size="400,300"><VerticalLayout>
    <Progress name="p" hor="true" min="0" max="10" value="3" foreimage="f.png" isstretchfore="false" text="30%" />
    <ButtonEx name="bx" iconimage="i.png" iconpos="2,2,18,18" normalimage="n.png" text="图标" />
    <FadeButton name="fb" hotimage="h.png" />
    <RandInput name="code" noiselines="4" bkcolor="#FFF0F0F0" font="0" />
    <WebBrowser name="web" clsid="{8856F961-340A-11D0-A96B-00C04FD705A2}" homepage="about:blank" autonavi="true" delaycreate="false" />
    <ActiveX name="OnlineIE" clsid="{8856F961-340A-11D0-A96B-00C04FD705A2}" modulename="" />
    <List header="hidden" headerbkimage="h.png" scrollselect="false" multiexpanding="false" itemfont="0"
          itemalign="left" itemendellipsis="true" itemtextpadding="4,0,4,0" itemshowhtml="false"
          itemtextcolor="#FF000000" itembkcolor="#FFFFFFFF" itembkimage="b.png" itemaltbk="true"
          itemselectedtextcolor="#FF000000" itemselectedbkcolor="#FFBAE4FF" itemselectedimage="s.png"
          itemhottextcolor="#FF000000" itemhotbkcolor="#FFE8F4FF" itemhotimage="h.png"
          itemdisabledtextcolor="#FF888888" itemdisabledbkcolor="#FFEEEEEE" itemdisabledimage="d.png"
          itemlinecolor="#FFDDDDDD" vscrollbar="true" childpadding="2">
      <ListHeader><ListHeaderItem text="a" normalimage="n.png" hotimage="h.png" pushedimage="p.png"
          focusedimage="f.png" sepimage="s.png" sepwidth="1" dragable="false" /></ListHeader>
      <ListTextElement text="x" /><ListElement /><ListLabelElement text="y" />
      <ListContainerElement><Label text="z" /></ListContainerElement>
    </List>
  </VerticalLayout></Window>)");
  HWND hwnd = w.Open(400, 300);
  EXPECT_TRUE(logged.empty()) << (logged.empty() ? "" : std::string(logged[0].begin(), logged[0].end()));
  EXPECT_EQ(w.Find<CProgressUI>(L"p")->GetValue(), 3);
  EXPECT_STREQ(w.Find<CControlUI>(L"OnlineIE")->GetClass(), L"ActiveXUI");
  EXPECT_EQ(w.Find<CControlUI>(L"code")->GetText().GetLength(), 4);
  DestroyWindow(hwnd);
  // The sink is shared by all paint managers and refers to the local `logged`, so it has to be
  // taken out before that goes out of scope.
  CPaintManagerUI::SetLogSink(nullptr);
}

// The default font takes index 0 like any other entry, so font="1" means B with size 15. Index -1
// falls back to the default font, size 13.
TEST(Controls, FontIndexesCountTheDefaultFontToo) {
  ControlsWindow w(
      LR"(<Window size="100,100">
    <Font name="A" size="13" default="true" /><Font name="B" size="15" bold="true" /><Font name="C" size="22" />
    <Label name="l" font="1" /></Window>)");
  HWND hwnd = w.Open(100, 100);
  ASSERT_NE(w.pm.GetFontInfo(1), nullptr);
  EXPECT_EQ(w.pm.GetFontInfo(0)->iSize, 13);
  EXPECT_EQ(w.pm.GetFontInfo(1)->iSize, 15);
  EXPECT_TRUE(w.pm.GetFontInfo(1)->bBold);
  EXPECT_EQ(w.pm.GetFontInfo(2)->iSize, 22);
  EXPECT_EQ(w.pm.GetFontSpec(-1).size, 13);
  DestroyWindow(hwnd);
}

TEST(List, ItsScrollBarPagesOnATrackPressAndFollowsADraggedThumb) {
  ControlsWindow w(kListSkin);
  HWND hwnd = w.Open(300, 120);
  auto* list = w.Find<CListUI>(L"list");
  SIZE range = list->GetScrollRange();
  ASSERT_GT(range.cy, 0);
  const RECT& body = list->GetList()->GetPos();
  // Three pixels inside the body's right edge, which is on the vertical scroll bar.
  int barX = body.right - 3;
  // Below the thumb: one page down.
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, body.bottom - 2));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(barX, body.bottom - 2));
  int paged = list->GetScrollPos().cy;
  EXPECT_GT(paged, 0);
  // The thumb, dragged far past the end, stops at the end and the rows follow.
  w.pm.ReSize_AllControl();
  // Back to the top, so that the thumb lies under the press 5 pixels below the upper edge.
  list->SetScrollPos(SIZE{0, 0});
  int thumbY = body.top + 5;
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(barX, thumbY));
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(barX, thumbY + 1000));
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(barX, thumbY + 1000));
  // The position is cut to the range, however far the mouse goes; at that point the last row ends
  // inside the body.
  EXPECT_EQ(list->GetScrollPos().cy, range.cy);
  EXPECT_LE(w.Find<CControlUI>(L"e5")->GetPos().bottom, body.bottom);
  EXPECT_EQ(list->GetCurSel(), -1);  // the bar is not an element
  DestroyWindow(hwnd);
}

TEST(Attributes, NumbersReadAsTheCLibraryReadsThem) {
  // Each value is read as wcstol reads it in base 10, then cut to the field's width.
  const wchar_t* const numbers[] = {L"0",         L"42",         L"-7",          L"+15",         L"  12",
                                    L"123456789", L"1234567890", L"99999999999", L"-2147483649", L"x5",
                                    L"",          L"-",          L"5px",         L"0012",        L"\t-3"};
  for (const wchar_t* text : numbers) {
    // Out-of-range numbers depend on the width of long. With 64 bits, 99999999999 is read in full
    // and the cast keeps the low 32 bits, 1215752191; with 32 bits, wcstol stops at the largest
    // long.
    const int want = static_cast<int>(std::wcstol(text, nullptr, 10));
    EXPECT_EQ(ParseInt(text), want) << std::wstring(text).size();
    const std::wstring pair = std::wstring(text) + L"," + text;
    SIZE size = ParseSize(pair.c_str());
    EXPECT_EQ(size.cx, want);
    // The end pointer tells whether the number used up the whole text. "42,42" gives 42 twice, but
    // in "5px,5px" the first number ends at "p" and not at a comma, so the second stays 0.
    wchar_t* end = nullptr;
    std::wcstol(text, &end, 10);
    EXPECT_EQ(size.cy, *end == L'\0' ? want : 0) << "the second number only after a comma right behind the first";
  }
  // Fields that are missing stay 0, and the first one that is not a number ends the reading:
  // "3,x,5,6" keeps only the 3. Blanks around a number do no harm, as " 6 " shows.
  struct RectCase {
    const wchar_t* text;
    RECT want;
  } rects[] = {{L"1,2,3,4", {1, 2, 3, 4}},
               {L"-5, 6 ,7,8", {-5, 6, 7, 8}},
               {L"10,20", {10, 20, 0, 0}},
               {L"3,x,5,6", {3, 0, 0, 0}},
               {L"1234567890,2,3,4", {1234567890, 2, 3, 4}}};
  for (const RectCase& c : rects) {
    RECT got = ParseRect(c.text);
    EXPECT_TRUE(EqualRect(&got, &c.want)) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

// Covers names that are the beginning of one another in both directions, empty ones, and long ones
// that differ only near the end, so a comparison of just a part of the name would be caught.
TEST(Attributes, NamesMatchOnlyWhole) {
  struct Case {
    const wchar_t* name;
    const wchar_t* known;
    bool same;
  } cases[] = {{L"pos", L"pos", true},
               {L"pos", L"po", false},
               {L"po", L"pos", false},
               {L"p", L"p", true},
               {L"p", L"pos", false},
               {L"", L"", true},
               {L"", L"pos", false},
               {L"pos", L"", false},
               {L"padding", L"pushedimage", false},
               {L"textcolor", L"textcolor", true},
               {L"textcolor", L"textcolour", false}};
  for (const Case& c : cases) EXPECT_EQ(AttributeText(c.name) == c.known, c.same) << c.name << " / " << c.known;
  // A null name behaves like an empty one.
  EXPECT_TRUE(AttributeText(nullptr) == L"");
}

TEST(Container, FindsMovesAndRemovesItsItemsByPlace) {
  CContainerUI box;
  // Removed items are deleted at once, because this box has no window whose message loop could
  // delete them later.
  box.SetDelayedDestroy(false);
  std::vector<CControlUI*> items;
  for (int i = 0; i < 4; ++i) {
    items.push_back(new CControlUI);
    ASSERT_TRUE(box.Add(items.back()));
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(box.GetItemIndex(items[static_cast<size_t>(i)]), i);
  // Lives on the stack and was not added, so Remove() must refuse it and leave it undeleted.
  CControlUI stranger;
  EXPECT_EQ(box.GetItemIndex(&stranger), -1);
  EXPECT_FALSE(box.Remove(&stranger));
  EXPECT_TRUE(box.SetItemIndex(items[3], 0));  // 3 0 1 2
  EXPECT_EQ(box.GetItemIndex(items[3]), 0);
  EXPECT_EQ(box.GetItemIndex(items[2]), 3);
  // This also deletes the item, so items[0] is not used after it.
  EXPECT_TRUE(box.Remove(items[0]));  // 3 1 2
  EXPECT_EQ(box.GetItemAt(1), items[1]);
  EXPECT_EQ(box.GetItemIndex(items[2]), 2);
  // Goes from the last place to the first, so that a removal does not shift the places still to
  // come.
  for (int i = box.GetCount() - 1; i >= 0; --i) EXPECT_TRUE(box.RemoveAt(i));
  EXPECT_EQ(box.GetCount(), 0);
  EXPECT_FALSE(box.RemoveAt(0));
}
