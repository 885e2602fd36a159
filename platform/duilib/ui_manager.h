#pragma once
// The paint manager of one window: it owns the control tree attached to the window, lays it
// out and paints it, turns window messages into control events, keeps focus, hover, capture and
// control timers, and delivers notifications to the window's notifiers.

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <memory>
#include <vector>

#include "duilib/ui_control.h"
#include "duilib/ui_defs.h"
#include "win32/canvas.h"

namespace DuiLib {

struct TImageInfo {
  std::shared_ptr<win32::Image> image;
  int nX = 0;
  int nY = 0;
  DWORD dwMask = 0;
};

struct TFontInfo {
  CDuiString sFontName;
  int iSize = 12;
  bool bBold = false;
  bool bUnderline = false;
  bool bItalic = false;
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;
  ~CPaintManagerUI();

  // Process-wide settings
  static void SetInstance(HINSTANCE instance);
  static HINSTANCE GetInstance();
  static CDuiString GetInstancePath();  // the program folder, ending in a separator
  static void SetResourcePath(LPCTSTR path);
  static const CDuiString& GetResourcePath();
  static void MessageLoop();
  static bool TranslateMessage(const LPMSG msg);
  // Where problems with skins are reported (unknown tags and attributes, missing pictures).
  static void SetLogSink(std::function<void(const CDuiString&)> sink);
  // The file a skin name or picture name refers to (resource folder, names matched without case).
  static CDuiString ResolveResourceFile(LPCTSTR name);

  void Init(HWND hwnd);
  HWND GetPaintWindow() const { return m_hWndPaint; }
  HDC GetPaintDC() const { return m_hDcPaint; }
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return m_pRoot; }
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  void ReapObjects(CControlUI* control);

  // Window attributes of the skin
  SIZE GetClientSize() const;
  SIZE GetInitSize() const { return m_szInitWindowSize; }
  void SetInitSize(int cx, int cy);
  void SetWinSize(int cx, int cy);  // resizes the window and keeps it as the initial size
  RECT GetSizeBox() const { return m_rcSizeBox; }
  void SetSizeBox(const RECT& box) { m_rcSizeBox = box; }
  RECT GetCaptionRect() const { return m_rcCaption; }
  void SetCaptionRect(const RECT& caption) { m_rcCaption = caption; }
  SIZE GetRoundCorner() const { return m_szRoundCorner; }
  void SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
  SIZE GetMinInfo() const { return m_szMinWindow; }
  void SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }
  SIZE GetMaxInfo() const { return m_szMaxWindow; }
  void SetMaxInfo(int cx, int cy) { m_szMaxWindow = SIZE{cx, cy}; }
  void SetTransparent(int alpha) { m_nAlpha = alpha; }
  void SetBackgroundTransparent(bool transparent) { m_bAlphaBackground = transparent; }

  // Layout and painting
  void NeedUpdate() { m_bUpdateNeeded = true; }
  void Invalidate();
  void Invalidate(const RECT& rc);
  void ReSize_AllControl();  // lays every control out now
  void ReDraw_AllControl();  // lays out and repaints the whole window now

  // Fonts, colours, pictures, defaults
  int AddFont(LPCTSTR name, int size, bool bold, bool underline, bool italic);
  void SetDefaultFont(LPCTSTR name, int size, bool bold, bool underline, bool italic);
  win32::FontSpec GetFontSpec(int id) const;  // -1 or unknown: the default font
  const TFontInfo* GetFontInfo(int id) const;
  DWORD GetDefaultFontColor() const { return m_dwDefaultFontColor; }
  void SetDefaultFontColor(DWORD c) { m_dwDefaultFontColor = c; }
  DWORD GetDefaultDisabledColor() const { return m_dwDefaultDisabledColor; }
  void SetDefaultDisabledColor(DWORD c) { m_dwDefaultDisabledColor = c; }
  DWORD GetDefaultLinkFontColor() const { return m_dwDefaultLinkFontColor; }
  void SetDefaultLinkFontColor(DWORD c) { m_dwDefaultLinkFontColor = c; }
  DWORD GetDefaultLinkHoverFontColor() const { return m_dwDefaultLinkHoverFontColor; }
  void SetDefaultLinkHoverFontColor(DWORD c) { m_dwDefaultLinkHoverFontColor = c; }
  DWORD GetDefaultSelectedBkColor() const { return m_dwDefaultSelectedBkColor; }
  void SetDefaultSelectedBkColor(DWORD c) { m_dwDefaultSelectedBkColor = c; }
  const TImageInfo* GetImage(LPCTSTR name);
  const TImageInfo* GetImageEx(LPCTSTR name, DWORD mask = 0);
  const TImageInfo* AddImage(LPCTSTR name, std::shared_ptr<win32::Image> image);
  void RemoveImage(LPCTSTR name);
  void AddDefaultAttributeList(LPCTSTR controlName, LPCTSTR attributes);
  LPCTSTR GetDefaultAttributeList(LPCTSTR controlName) const;

  // Option groups
  bool AddOptionGroup(LPCTSTR group, CControlUI* control);
  std::vector<CControlUI*>* GetOptionGroup(LPCTSTR group);
  void RemoveOptionGroup(LPCTSTR group, CControlUI* control);

  // Focus, capture
  CControlUI* GetFocus() const { return m_pFocus; }
  void SetFocus(CControlUI* control);
  void SetFocusNeeded(CControlUI* control);
  bool SetNextTabControl(bool forward = true);
  bool SetCurTabControl();  // focus goes to the first control that takes the tab key
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const { return m_bMouseCapture; }

  // Control timers: delivered to the control as UIEVENT_TIMER, by default a "timer" notification.
  bool SetTimer(CControlUI* control, UINT timerId, UINT elapse);
  bool KillTimer(CControlUI* control, UINT timerId);
  void KillTimer(CControlUI* control);
  void RemoveAllTimers();

  // Notifications and filters
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, LPCTSTR type, WPARAM wParam = 0, LPARAM lParam = 0, bool async = false);
  bool AddMessageFilter(IMessageFilterUI* filter);
  bool RemoveMessageFilter(IMessageFilterUI* filter);
  bool AddPreMessageFilter(IMessageFilterUI* filter);
  bool RemovePreMessageFilter(IMessageFilterUI* filter);
  bool AddPostPaint(CControlUI* control);
  bool RemovePostPaint(CControlUI* control);
  void AddDelayedCleanup(CControlUI* control);

  // Lookups
  CControlUI* FindControl(POINT pt) const;
  CControlUI* FindControl(LPCTSTR name) const;
  CControlUI* FindSubControlByPoint(CControlUI* parent, POINT pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, LPCTSTR name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, LPCTSTR className, int index = 0);

  bool MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);
  bool PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes);

  void LogSkinProblem(LPCTSTR what, LPCTSTR name, LPCTSTR where);

 private:
  struct TimerInfo {
    CControlUI* sender = nullptr;
    UINT localId = 0;
    UINT_PTR winId = 0;
  };
  void Layout();
  void DispatchPending();
  void SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam = 0, LPARAM lParam = 0, wchar_t key = 0);
  void SetHover(CControlUI* control, POINT pt);
  void ForgetAllControls();  // drops every reference to a control, before the whole tree goes

  HWND m_hWndPaint = nullptr;
  HDC m_hDcPaint = nullptr;
  CControlUI* m_pRoot = nullptr;
  CControlUI* m_pFocus = nullptr;
  CControlUI* m_pEventHover = nullptr;
  CControlUI* m_pEventClick = nullptr;
  CControlUI* m_pEventKey = nullptr;
  POINT m_ptLastMousePos;
  bool m_bUpdateNeeded = false;
  bool m_bFirstLayout = true;
  bool m_bFocusNeeded = false;
  bool m_bMouseCapture = false;
  bool m_bAsyncPosted = false;
  bool m_bLayingOut = false;
  int m_nAlpha = 255;
  bool m_bAlphaBackground = false;

  SIZE m_szInitWindowSize;
  SIZE m_szMinWindow;
  SIZE m_szMaxWindow;
  SIZE m_szRoundCorner;
  RECT m_rcSizeBox;
  RECT m_rcCaption;

  std::vector<INotifyUI*> m_notifiers;
  std::vector<IMessageFilterUI*> m_messageFilters;
  std::vector<IMessageFilterUI*> m_preMessageFilters;
  std::vector<CControlUI*> m_postPaint;
  std::vector<CControlUI*> m_delayedCleanup;
  std::vector<TNotifyUI> m_asyncNotify;
  std::vector<TimerInfo> m_timers;
  std::map<std::wstring, std::vector<CControlUI*>, std::less<>> m_optionGroups;
  // The groups each member joined, one entry per membership (a group's list stays in place until
  // every group goes at once).
  std::unordered_multimap<CControlUI*, std::vector<CControlUI*>*> m_optionGroupsOf;
  std::map<std::wstring, TImageInfo> m_images;
  std::vector<TFontInfo> m_fonts;
  TFontInfo m_defaultFont;
  std::map<std::wstring, std::wstring> m_defaultAttributes;
  DWORD m_dwDefaultFontColor = 0xFF000000;
  DWORD m_dwDefaultDisabledColor = 0xFFA7A6AA;
  DWORD m_dwDefaultLinkFontColor = 0xFF0000FF;
  DWORD m_dwDefaultLinkHoverFontColor = 0xFFD3215F;
  DWORD m_dwDefaultSelectedBkColor = 0xFFBAE4FF;
};

}  // namespace DuiLib
