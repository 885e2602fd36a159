#pragma once
// Shared vocabulary of the control library: events, notifications, find flags, interfaces.

#include "mfc/cstring.h"
#include "win32/windows.h"

namespace DuiLib {

using CDuiString = CString;
class CControlUI;
class CPaintManagerUI;

// Events a control receives from its paint manager.
enum EVENTTYPE_UI {
  UIEVENT__FIRST = 1,
  UIEVENT__KEYBEGIN,
  UIEVENT_KEYDOWN,
  UIEVENT_KEYUP,
  UIEVENT_CHAR,
  UIEVENT_SYSKEY,
  UIEVENT__KEYEND,
  UIEVENT__MOUSEBEGIN,
  UIEVENT_MOUSEMOVE,
  UIEVENT_MOUSELEAVE,
  UIEVENT_MOUSEENTER,
  UIEVENT_MOUSEHOVER,
  UIEVENT_BUTTONDOWN,
  UIEVENT_BUTTONUP,
  UIEVENT_RBUTTONDOWN,
  UIEVENT_DBLCLICK,
  UIEVENT_CONTEXTMENU,
  UIEVENT_SCROLLWHEEL,
  UIEVENT__MOUSEEND,
  UIEVENT_KILLFOCUS,
  UIEVENT_SETFOCUS,
  UIEVENT_WINDOWSIZE,
  UIEVENT_SETCURSOR,
  UIEVENT_TIMER,
  UIEVENT_NOTIFY,
  UIEVENT_COMMAND,
  UIEVENT__LAST,
  UIEVENT_RBUTTONUP,  // beyond the classic range, so the classic numbers stay as they are
};
static_assert(UIEVENT_SETFOCUS == 21, "event numbers are part of the interface");
static_assert(UIEVENT_TIMER == 24, "event numbers are part of the interface");

// FindControl flags
#define UIFIND_ALL 0x00000000
#define UIFIND_VISIBLE 0x00000001
#define UIFIND_ENABLED 0x00000002
#define UIFIND_HITTEST 0x00000004
#define UIFIND_UPDATETEST 0x00000008
#define UIFIND_TOP_FIRST 0x00000010
#define UIFIND_ME_FIRST 0x80000000

// Control flags
#define UIFLAG_TABSTOP 0x00000001
#define UIFLAG_SETCURSOR 0x00000002
#define UIFLAG_WANTRETURN 0x00000004

// Control states
#define UISTATE_FOCUSED 0x00000001
#define UISTATE_SELECTED 0x00000002
#define UISTATE_DISABLED 0x00000004
#define UISTATE_HOT 0x00000008
#define UISTATE_PUSHED 0x00000010
#define UISTATE_READONLY 0x00000020
#define UISTATE_CAPTURED 0x00000040

// Window styles of the library's windows
#define UI_WNDSTYLE_CONTAINER (0)
#define UI_WNDSTYLE_FRAME (WS_VISIBLE | WS_OVERLAPPEDWINDOW)
#define UI_WNDSTYLE_CHILD (WS_VISIBLE | WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)
#define UI_WNDSTYLE_DIALOG (WS_VISIBLE | WS_POPUPWINDOW | WS_CAPTION | WS_DLGFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)
#define UI_WNDSTYLE_EX_FRAME (WS_EX_WINDOWEDGE)
#define UI_WNDSTYLE_EX_DIALOG (WS_EX_TOOLWINDOW)
#define UI_CLASSSTYLE_CONTAINER (0)
#define UI_CLASSSTYLE_FRAME (CS_VREDRAW | CS_HREDRAW)
#define UI_CLASSSTYLE_CHILD (CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS)
#define UI_CLASSSTYLE_DIALOG (CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS)

// Notification types
#define DUI_MSGTYPE_CLICK L"click"
#define DUI_MSGTYPE_SELECTCHANGED L"selectchanged"
#define DUI_MSGTYPE_TIMER L"timer"
#define DUI_MSGTYPE_RETURN L"return"
#define DUI_MSGTYPE_TEXTCHANGED L"textchanged"
#define DUI_MSGTYPE_KILLFOCUS L"killfocus"
#define DUI_MSGTYPE_SETFOCUS L"setfocus"
#define DUI_MSGTYPE_ITEMCLICK L"itemclick"
#define DUI_MSGTYPE_ITEMDBCLICK L"itemdbclick"
#define DUI_MSGTYPE_ITEMSELECT L"itemselect"
#define DUI_MSGTYPE_LINK L"link"
#define DUI_MSGTYPE_MENU L"menu"
#define DUI_MSGTYPE_WINDOWINIT L"windowinit"
#define DUI_MSGTYPE_VALUECHANGED L"valuechanged"
#define DUI_MSGTYPE_SCROLL L"scroll"
#define DUI_MSGTYPE_SHOWACTIVEX L"showactivex"
#define DUI_MSGTYPE_ITEMACTIVATE L"itemactivate"
#define DUI_MSGTYPE_HEADERCLICK L"headerclick"

struct TEventUI {
  int Type = 0;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  wchar_t chKey = 0;
  WORD wKeyState = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

struct TNotifyUI {
  CDuiString sType;
  CDuiString sVirtualWnd;
  CControlUI* pSender = nullptr;
  DWORD dwTimestamp = 0;
  POINT ptMouse;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

class INotifyUI {
 public:
  virtual ~INotifyUI() = default;
  virtual void Notify(TNotifyUI& msg) = 0;
};

class IMessageFilterUI {
 public:
  virtual ~IMessageFilterUI() = default;
  virtual LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool& bHandled) = 0;
};

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  virtual CControlUI* CreateControl(LPCTSTR pstrClass) = 0;
};

// Interface names for GetInterface
#define DUI_CTR_CONTROL L"Control"
#define DUI_CTR_CONTAINER L"Container"
#define DUI_CTR_ICONTAINER L"IContainer"
#define DUI_CTR_VERTICALLAYOUT L"VerticalLayout"
#define DUI_CTR_HORIZONTALLAYOUT L"HorizontalLayout"
#define DUI_CTR_TILELAYOUT L"TileLayout"
#define DUI_CTR_TABLAYOUT L"TabLayout"
#define DUI_CTR_LABEL L"Label"
#define DUI_CTR_TEXT L"Text"
#define DUI_CTR_BUTTON L"Button"
#define DUI_CTR_OPTION L"Option"
#define DUI_CTR_CHECKBOX L"CheckBox"
#define DUI_CTR_EDIT L"Edit"
#define DUI_CTR_PROGRESS L"Progress"
#define DUI_CTR_SCROLLBAR L"ScrollBar"
#define DUI_CTR_LIST L"List"
#define DUI_CTR_ILISTOWNER L"IListOwner"
#define DUI_CTR_LISTITEM L"ListItem"
#define DUI_CTR_LISTHEADER L"ListHeader"
#define DUI_CTR_LISTHEADERITEM L"ListHeaderItem"
#define DUI_CTR_LISTELEMENT L"ListElement"
#define DUI_CTR_LISTLABELELEMENT L"ListLabelElement"
#define DUI_CTR_LISTTEXTELEMENT L"ListTextElement"
#define DUI_CTR_LISTCONTAINERELEMENT L"ListContainerElement"
#define DUI_CTR_BUTTONEX L"ButtonEx"
#define DUI_CTR_FADEBUTTON L"FadeButton"
#define DUI_CTR_RANDINPUT L"RandInput"
#define DUI_CTR_ACTIVEX L"ActiveX"
#define DUI_CTR_WEBBROWSER L"WebBrowser"

}  // namespace DuiLib

#ifndef SB_LINEUP
#define SB_LINEUP 0
#define SB_LINEDOWN 1
#endif
