#include "duilib/ui_manager.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

#include "duilib/ui_container.h"
#include "win32/codepage.h"
#include "win32/files.h"

namespace DuiLib {
namespace {

constexpr UINT kAsyncMessage = WM_APP + 1;
constexpr UINT_PTR kTimerBase = 0x40000000;

HINSTANCE g_instance = nullptr;
CDuiString& ResourcePath() {
  static auto* path = new CDuiString;
  return *path;
}
std::function<void(const CDuiString&)>& LogSink() {
  static auto* sink = new std::function<void(const CDuiString&)>;
  return *sink;
}
std::vector<CPaintManagerUI*>& Managers() {
  static auto* managers = new std::vector<CPaintManagerUI*>;
  return *managers;
}
UINT_PTR g_nextTimer = kTimerBase;

bool IsAbsolute(const CDuiString& name) {
  return name.GetLength() > 0 && (name[0] == L'/' || name[0] == L'\\' || (name.GetLength() > 1 && name[1] == L':'));
}

// A file name folded for a comparison without regard to case: through the layer's own UTF-8
// decoder, never the locale's (which throws on bytes it does not know). A name that is not valid
// UTF-8 has no folded form and only ever matches itself exactly.
std::optional<std::wstring> FoldedName(const std::string& name) {
  std::wstring wide = win32::FromSystemPath(name);
  if (win32::WideToUtf8(wide) != name) return std::nullopt;
  for (auto& c : wide) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return wide;
}

// Finds `relative` under `base` with every path step matched without regard to case.
std::filesystem::path FindNoCase(const std::filesystem::path& base, const std::filesystem::path& relative) {
  std::filesystem::path current = base;
  for (const auto& step : relative) {
    std::filesystem::path exact = current / step;
    std::error_code ec;
    if (std::filesystem::exists(exact, ec)) {
      current = exact;
      continue;
    }
    const std::optional<std::wstring> want = FoldedName(step.string());
    if (!want) return {};
    bool found = false;
    for (const auto& entry : std::filesystem::directory_iterator(current, ec)) {
      if (FoldedName(entry.path().filename().string()) == want) {
        current = entry.path();
        found = true;
        break;
      }
    }
    if (!found) return {};
  }
  return current;
}

CControlUI* FindByName(CControlUI* c, LPVOID data) { return c->GetName() == static_cast<LPCTSTR>(data) ? c : nullptr; }
CControlUI* FindByPoint(CControlUI* c, LPVOID) { return c; }

// Registration lists hold each entry once.
template <class T>
bool AddOnce(std::vector<T*>& list, T* item) {
  if (!item || std::find(list.begin(), list.end(), item) != list.end()) return false;
  list.push_back(item);
  return true;
}

template <class T>
bool RemoveOnce(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

// Offers a message to each filter until one handles it.
bool RunFilters(const std::vector<IMessageFilterUI*>& registered, UINT uMsg, WPARAM wParam, LPARAM lParam,
                LRESULT& lRes) {
  std::vector<IMessageFilterUI*> filters = registered;
  for (IMessageFilterUI* f : filters) {
    bool handled = false;
    LRESULT r = f->MessageHandler(uMsg, wParam, lParam, handled);
    if (handled) {
      lRes = r;
      return true;
    }
  }
  return false;
}

// Tells each notifier, also when one of them removes itself or others while being told.
void TellNotifiers(const std::vector<INotifyUI*>& registered, TNotifyUI& msg) {
  std::vector<INotifyUI*> notifiers = registered;
  for (INotifyUI* n : notifiers)
    if (std::find(registered.begin(), registered.end(), n) != registered.end()) n->Notify(msg);
}

}  // namespace

CPaintManagerUI::CPaintManagerUI() {
  m_defaultFont.sFontName = L"";
  m_defaultFont.iSize = 12;
}

CPaintManagerUI::~CPaintManagerUI() {
  auto& all = Managers();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  // Every control goes with the manager, so its references to them are dropped at once and no
  // control has to be searched for in the lists as it is deleted.
  ForgetAllControls();
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  delete root;
  // Controls may hand others to the clean-up while the tree goes: free until none is left.
  while (!m_delayedCleanup.empty()) {
    std::vector<CControlUI*> cleanup;
    cleanup.swap(m_delayedCleanup);
    for (CControlUI* c : cleanup) delete c;
  }
}

void CPaintManagerUI::SetInstance(HINSTANCE instance) { g_instance = instance; }
HINSTANCE CPaintManagerUI::GetInstance() { return g_instance; }

CDuiString CPaintManagerUI::GetInstancePath() {
  wchar_t path[MAX_PATH * 4] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  CDuiString s(path);
  int cut = std::max(s.ReverseFind(L'/'), s.ReverseFind(L'\\'));
  return cut >= 0 ? s.Left(cut + 1) : CDuiString();
}

void CPaintManagerUI::SetResourcePath(LPCTSTR path) {
  CDuiString p(path);
  if (!p.IsEmpty() && p[p.GetLength() - 1] != L'\\' && p[p.GetLength() - 1] != L'/') p += L'\\';
  ResourcePath() = p;
}

const CDuiString& CPaintManagerUI::GetResourcePath() { return ResourcePath(); }

void CPaintManagerUI::SetLogSink(std::function<void(const CDuiString&)> sink) { LogSink() = std::move(sink); }

CDuiString CPaintManagerUI::ResolveResourceFile(LPCTSTR name) {
  CDuiString n(name);
  if (n.IsEmpty()) return n;
  std::filesystem::path base;
  std::filesystem::path relative;
  if (IsAbsolute(n)) {
    std::filesystem::path full(win32::ToSystemPath(n.GetString()));
    std::error_code ec;
    if (std::filesystem::exists(full, ec)) return n;
    base = full.root_path();
    relative = full.relative_path();
  } else {
    base = std::filesystem::path(win32::ToSystemPath(ResourcePath().GetString()));
    relative = std::filesystem::path(win32::ToSystemPath(n.GetString()));
  }
  std::filesystem::path found = FindNoCase(base, relative);
  return found.empty() ? CDuiString() : CDuiString(win32::FromSystemPath(found.string()));
}

void CPaintManagerUI::MessageLoop() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0)) {
    if (!TranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

bool CPaintManagerUI::TranslateMessage(const LPMSG msg) {
  if (!msg || !msg->hwnd) return false;
  // Pre-message filters of the window's own manager, then of the managers of its parents.
  for (HWND h = msg->hwnd; h; h = (GetWindowLongW(h, GWL_STYLE) & WS_CHILD) ? GetParent(h) : nullptr) {
    for (CPaintManagerUI* m : Managers()) {
      if (m->GetPaintWindow() != h) continue;
      LRESULT lRes = 0;
      if (m->PreMessageHandler(msg->message, msg->wParam, msg->lParam, lRes)) return true;
    }
  }
  return false;
}

void CPaintManagerUI::Init(HWND hwnd) {
  m_hWndPaint = hwnd;
  if (std::find(Managers().begin(), Managers().end(), this) == Managers().end()) Managers().push_back(this);
}

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root) return false;
  SetFocus(nullptr);
  m_pEventKey = m_pEventHover = m_pEventClick = nullptr;
  if (m_pRoot && m_pRoot != root) AddDelayedCleanup(m_pRoot);
  m_pRoot = root;
  m_bUpdateNeeded = true;
  m_bFirstLayout = true;
  m_bFocusNeeded = true;
  return InitControls(root);
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  return true;
}

void CPaintManagerUI::ForgetAllControls() {
  m_pEventKey = m_pEventHover = m_pEventClick = m_pFocus = nullptr;
  RemoveAllTimers();
  m_postPaint.clear();
  m_optionGroups.clear();
  m_optionGroupsOf.clear();
  m_asyncNotify.clear();
}

void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (control == m_pEventKey) m_pEventKey = nullptr;
  if (control == m_pEventHover) m_pEventHover = nullptr;
  if (control == m_pEventClick) m_pEventClick = nullptr;
  if (control == m_pFocus) m_pFocus = nullptr;
  KillTimer(control);
  RemovePostPaint(control);
  // Only the groups the control joined are searched, so a window's teardown stays linear in its
  // controls however many groups it has.
  auto [joined, joinedEnd] = m_optionGroupsOf.equal_range(control);
  for (auto it = joined; it != joinedEnd; ++it) {
    std::vector<CControlUI*>& group = *it->second;
    group.erase(std::remove(group.begin(), group.end(), control), group.end());
  }
  m_optionGroupsOf.erase(joined, joinedEnd);
  m_asyncNotify.erase(std::remove_if(m_asyncNotify.begin(), m_asyncNotify.end(),
                                     [control](const TNotifyUI& n) { return n.pSender == control; }),
                      m_asyncNotify.end());
}

SIZE CPaintManagerUI::GetClientSize() const {
  RECT rc;
  if (!GetClientRect(m_hWndPaint, &rc)) return SIZE{};
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  if (!m_pRoot && m_hWndPaint)
    SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

void CPaintManagerUI::SetWinSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  if (m_hWndPaint) SetWindowPos(m_hWndPaint, nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  NeedUpdate();
  Invalidate();
}

void CPaintManagerUI::Invalidate() {
  if (m_hWndPaint) InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (m_hWndPaint) InvalidateRect(m_hWndPaint, &rc, FALSE);
}

void CPaintManagerUI::Layout() {
  if (!m_pRoot || m_bLayingOut) return;
  m_bLayingOut = true;
  m_bUpdateNeeded = false;
  RECT rc;
  GetClientRect(m_hWndPaint, &rc);
  if (!IsRectEmpty(&rc)) m_pRoot->SetPos(rc, false);
  m_bLayingOut = false;
  if (m_bFirstLayout) {
    m_bFirstLayout = false;
    SendNotify(m_pRoot, DUI_MSGTYPE_WINDOWINIT, 0, 0, false);
  }
  if (m_bFocusNeeded) SetNextTabControl();
}

void CPaintManagerUI::ReSize_AllControl() { Layout(); }

void CPaintManagerUI::ReDraw_AllControl() {
  Layout();
  Invalidate();
  if (m_hWndPaint) UpdateWindow(m_hWndPaint);
}

int CPaintManagerUI::AddFont(LPCTSTR name, int size, bool bold, bool underline, bool italic) {
  TFontInfo f;
  f.sFontName = name;
  f.iSize = size;
  f.bBold = bold;
  f.bUnderline = underline;
  f.bItalic = italic;
  m_fonts.push_back(f);
  return static_cast<int>(m_fonts.size()) - 1;
}

void CPaintManagerUI::SetDefaultFont(LPCTSTR name, int size, bool bold, bool underline, bool italic) {
  m_defaultFont.sFontName = name;
  m_defaultFont.iSize = size;
  m_defaultFont.bBold = bold;
  m_defaultFont.bUnderline = underline;
  m_defaultFont.bItalic = italic;
}

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) const {
  if (id < 0 || id >= static_cast<int>(m_fonts.size())) return &m_defaultFont;
  return &m_fonts[static_cast<size_t>(id)];
}

win32::FontSpec CPaintManagerUI::GetFontSpec(int id) const {
  const TFontInfo* f = GetFontInfo(id);
  win32::FontSpec fontSpec;
  fontSpec.face = f->sFontName.str();
  fontSpec.size = f->iSize;
  fontSpec.bold = f->bBold;
  fontSpec.underline = f->bUnderline;
  fontSpec.italic = f->bItalic;
  return fontSpec;
}

const TImageInfo* CPaintManagerUI::GetImage(LPCTSTR name) {
  auto it = m_images.find(name ? name : L"");
  return it == m_images.end() ? nullptr : &it->second;
}

const TImageInfo* CPaintManagerUI::GetImageEx(LPCTSTR name, DWORD mask) {
  if (!name || !*name) return nullptr;
  if (const TImageInfo* cached = GetImage(name); cached && cached->dwMask == mask) return cached;
  win32::Graphics* g = win32::GetGraphics();
  if (!g) return nullptr;
  CDuiString file = ResolveResourceFile(name);
  std::shared_ptr<win32::Image> image = file.IsEmpty() ? nullptr : g->LoadImage(file.str(), mask);
  if (!image) {
    LogSkinProblem(L"missing picture", name, L"");
    return nullptr;
  }
  TImageInfo info;
  info.image = image;
  info.nX = image->Width();
  info.nY = image->Height();
  info.dwMask = mask;
  return &(m_images[name] = info);
}

const TImageInfo* CPaintManagerUI::AddImage(LPCTSTR name, std::shared_ptr<win32::Image> image) {
  if (!name || !image) return nullptr;
  TImageInfo info;
  info.image = image;
  info.nX = image->Width();
  info.nY = image->Height();
  return &(m_images[name] = info);
}

void CPaintManagerUI::RemoveImage(LPCTSTR name) { m_images.erase(name ? name : L""); }

void CPaintManagerUI::AddDefaultAttributeList(LPCTSTR controlName, LPCTSTR attributes) {
  if (controlName) m_defaultAttributes[controlName] = attributes ? attributes : L"";
}

LPCTSTR CPaintManagerUI::GetDefaultAttributeList(LPCTSTR controlName) const {
  auto it = m_defaultAttributes.find(controlName ? controlName : L"");
  return it == m_defaultAttributes.end() ? nullptr : it->second.c_str();
}

bool CPaintManagerUI::AddOptionGroup(LPCTSTR group, CControlUI* control) {
  if (!group || !control) return false;
  auto& members = m_optionGroups[group];
  if (std::find(members.begin(), members.end(), control) == members.end()) {
    members.push_back(control);
    m_optionGroupsOf.emplace(control, &members);
  }
  return true;
}

std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(LPCTSTR group) {
  auto it = m_optionGroups.find(std::wstring_view(group ? group : L""));
  return it == m_optionGroups.end() ? nullptr : &it->second;
}

void CPaintManagerUI::RemoveOptionGroup(LPCTSTR group, CControlUI* control) {
  auto it = m_optionGroups.find(std::wstring_view(group ? group : L""));
  if (it == m_optionGroups.end()) return;
  auto& v = it->second;
  v.erase(std::remove(v.begin(), v.end(), control), v.end());
  auto [joined, joinedEnd] = m_optionGroupsOf.equal_range(control);
  for (auto j = joined; j != joinedEnd;) j = j->second == &v ? m_optionGroupsOf.erase(j) : std::next(j);
}

void CPaintManagerUI::SetFocus(CControlUI* control) {
  HWND focusWnd = ::GetFocus();
  if (m_hWndPaint && focusWnd != m_hWndPaint && !IsChild(m_hWndPaint, focusWnd) && control) ::SetFocus(m_hWndPaint);
  if (control == m_pFocus) return;
  if (m_pFocus) {
    CControlUI* old = m_pFocus;
    m_pFocus = nullptr;
    SendEvent(old, UIEVENT_KILLFOCUS, m_ptLastMousePos, reinterpret_cast<WPARAM>(control));
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  if (!control || control->GetManager() != this || !control->IsVisible() || !control->IsEnabled()) return;
  m_pFocus = control;
  SendEvent(control, UIEVENT_SETFOCUS, m_ptLastMousePos);
  if (m_pFocus == control) SendNotify(control, DUI_MSGTYPE_SETFOCUS);
}

void CPaintManagerUI::SetFocusNeeded(CControlUI* control) {
  ::SetFocus(m_hWndPaint);
  m_pFocus = control;
  m_bFocusNeeded = true;
}

bool CPaintManagerUI::SetNextTabControl(bool forward) {
  m_bFocusNeeded = false;
  if (!m_pRoot) return false;
  std::vector<CControlUI*> stops;
  auto collect = [](CControlUI* c, LPVOID data) -> CControlUI* {
    if ((c->GetControlFlags() & UIFLAG_TABSTOP) && c->IsEnabled() && c->IsKeyboardEnabled())
      static_cast<std::vector<CControlUI*>*>(data)->push_back(c);
    return nullptr;
  };
  m_pRoot->FindControl(collect, &stops, UIFIND_VISIBLE | UIFIND_ENABLED | UIFIND_ME_FIRST);
  if (stops.empty()) return false;
  auto it = std::find(stops.begin(), stops.end(), m_pFocus);
  CControlUI* next;
  if (it == stops.end()) next = forward ? stops.front() : stops.back();
  else if (forward) next = (it + 1 == stops.end()) ? stops.front() : *(it + 1);
  else next = (it == stops.begin()) ? stops.back() : *(it - 1);
  SetFocus(next);
  return true;
}

bool CPaintManagerUI::SetCurTabControl() {
  CControlUI* old = m_pFocus;
  if (old) SetFocus(nullptr);
  bool moved = SetNextTabControl(true);
  if (!moved && old) SetFocus(old);
  return moved;
}

void CPaintManagerUI::SetCapture() {
  ::SetCapture(m_hWndPaint);
  m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
  ::ReleaseCapture();
  m_bMouseCapture = false;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
  if (!control || !m_hWndPaint) return false;
  for (auto& t : m_timers) {
    if (t.sender == control && t.localId == timerId) return ::SetTimer(m_hWndPaint, t.winId, elapse, nullptr) != 0;
  }
  TimerInfo t;
  t.sender = control;
  t.localId = timerId;
  t.winId = ++g_nextTimer;
  if (!::SetTimer(m_hWndPaint, t.winId, elapse, nullptr)) return false;
  m_timers.push_back(t);
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->sender == control && it->localId == timerId) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->winId);
      m_timers.erase(it);
      return true;
    }
  }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->sender == control) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->winId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::RemoveAllTimers() {
  for (auto& t : m_timers)
    if (m_hWndPaint && IsWindow(m_hWndPaint)) ::KillTimer(m_hWndPaint, t.winId);
  m_timers.clear();
}

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) { return AddOnce(m_notifiers, notifier); }
bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) { return RemoveOnce(m_notifiers, notifier); }

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  msg.ptMouse = m_ptLastMousePos;
  msg.dwTimestamp = GetTickCount();
  if (async) {
    m_asyncNotify.push_back(msg);
    if (!m_bAsyncPosted && m_hWndPaint) m_bAsyncPosted = PostMessageW(m_hWndPaint, kAsyncMessage, 0, 0) != FALSE;
    return;
  }
  TellNotifiers(m_notifiers, msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, LPCTSTR type, WPARAM wParam, LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.pSender = control;
  msg.sType = type;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_messageFilters, filter); }
bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) { return RemoveOnce(m_messageFilters, filter); }
bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) { return AddOnce(m_preMessageFilters, filter); }
bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  return RemoveOnce(m_preMessageFilters, filter);
}
bool CPaintManagerUI::AddPostPaint(CControlUI* control) { return AddOnce(m_postPaint, control); }
bool CPaintManagerUI::RemovePostPaint(CControlUI* control) { return RemoveOnce(m_postPaint, control); }

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control) return;
  control->SetManager(this, nullptr, false);
  m_delayedCleanup.push_back(control);
  if (!m_bAsyncPosted && m_hWndPaint) m_bAsyncPosted = PostMessageW(m_hWndPaint, kAsyncMessage, 0, 0) != FALSE;
}

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(LPCTSTR name) const {
  if (!m_pRoot || !name) return nullptr;
  return m_pRoot->FindControl(FindByName, const_cast<wchar_t*>(name), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
  if (!parent) parent = m_pRoot;
  return parent ? parent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, LPCTSTR name) const {
  if (!parent) parent = m_pRoot;
  if (!parent || !name) return nullptr;
  return parent->FindControl(FindByName, const_cast<wchar_t*>(name), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, LPCTSTR className, int index) {
  if (!parent) parent = m_pRoot;
  if (!parent || !className) return nullptr;
  struct Want {
    LPCTSTR cls;
    int index;
  } want{className, index};
  auto byClass = [](CControlUI* c, LPVOID data) -> CControlUI* {
    auto* w = static_cast<Want*>(data);
    if (std::wcscmp(c->GetClass(), w->cls) != 0) return nullptr;
    return w->index-- == 0 ? c : nullptr;
  };
  return parent->FindControl(byClass, &want, UIFIND_ALL);
}

void CPaintManagerUI::SendEvent(CControlUI* control, int type, POINT pt, WPARAM wParam, LPARAM lParam, wchar_t key) {
  if (!control) return;
  TEventUI event;
  event.Type = type;
  event.pSender = control;
  event.ptMouse = pt;
  event.wParam = wParam;
  event.lParam = lParam;
  event.chKey = key;
  event.dwTimestamp = GetTickCount();
  control->Event(event);
}

void CPaintManagerUI::SetHover(CControlUI* control, POINT pt) {
  if (control == m_pEventHover) return;
  CControlUI* old = m_pEventHover;
  m_pEventHover = control;
  if (old) SendEvent(old, UIEVENT_MOUSELEAVE, pt);
  if (control && m_pEventHover == control) SendEvent(control, UIEVENT_MOUSEENTER, pt);
}

void CPaintManagerUI::DispatchPending() {
  m_bAsyncPosted = false;
  std::vector<CControlUI*> cleanup;
  cleanup.swap(m_delayedCleanup);
  for (CControlUI* c : cleanup) delete c;
  std::vector<TNotifyUI> pending;
  pending.swap(m_asyncNotify);
  for (TNotifyUI& msg : pending) TellNotifiers(m_notifiers, msg);
}

bool CPaintManagerUI::PreMessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  return RunFilters(m_preMessageFilters, uMsg, wParam, lParam, lRes);
}

bool CPaintManagerUI::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lRes) {
  if (!m_hWndPaint) return false;
  if (RunFilters(m_messageFilters, uMsg, wParam, lParam, lRes)) return true;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (uMsg) {
    case kAsyncMessage: DispatchPending(); return true;
    case WM_CLOSE:
      if (m_pEventHover) SendEvent(m_pEventHover, UIEVENT_MOUSELEAVE, m_ptLastMousePos);
      if (m_pEventClick) SendEvent(m_pEventClick, UIEVENT_BUTTONUP, m_ptLastMousePos);
      SetFocus(nullptr);
      return false;
    case WM_ERASEBKGND: lRes = 1; return true;
    case WM_PAINT: {
      if (m_bUpdateNeeded || (m_pRoot && m_pRoot->IsUpdateNeeded())) Layout();
      PAINTSTRUCT ps;
      m_hDcPaint = BeginPaint(m_hWndPaint, &ps);
      if (m_pRoot) m_pRoot->DoPaint(m_hDcPaint, ps.rcPaint);
      std::vector<CControlUI*> post = m_postPaint;
      for (CControlUI* c : post) c->DoPostPaint(m_hDcPaint, ps.rcPaint);
      EndPaint(m_hWndPaint, &ps);
      m_hDcPaint = nullptr;
      return true;
    }
    case WM_SIZE:
      if (m_pFocus) SendEvent(m_pFocus, UIEVENT_WINDOWSIZE, m_ptLastMousePos);
      if (m_pRoot) m_pRoot->NeedUpdate();
      m_bUpdateNeeded = true;
      Invalidate();
      return true;
    case WM_TIMER:
      for (const TimerInfo& t : m_timers) {
        if (t.winId == wParam) {
          SendEvent(t.sender, UIEVENT_TIMER, m_ptLastMousePos, t.localId, static_cast<LPARAM>(GetTickCount()));
          return true;
        }
      }
      return false;
    case WM_MOUSELEAVE: SetHover(nullptr, m_ptLastMousePos); return false;
    case WM_MOUSEMOVE: {
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      if (hit && hit->GetManager() != this) hit = nullptr;
      SetHover(hit, pt);
      if (m_pEventClick) SendEvent(m_pEventClick, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
      else if (hit) SendEvent(hit, UIEVENT_MOUSEMOVE, pt, wParam, lParam);
      return false;
    }
    case WM_LBUTTONDOWN: {
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      if (!hit || hit->GetManager() != this) return false;
      m_pEventClick = hit;
      hit->SetFocus();
      SetCapture();
      if (m_pEventClick == hit) SendEvent(hit, UIEVENT_BUTTONDOWN, pt, wParam, lParam);
      return false;
    }
    case WM_LBUTTONDBLCLK: {
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      if (!hit || hit->GetManager() != this) return false;
      SetCapture();
      m_pEventClick = hit;
      SendEvent(hit, UIEVENT_DBLCLICK, pt, wParam, lParam);
      return false;
    }
    case WM_LBUTTONUP: {
      m_ptLastMousePos = pt;
      if (!m_pEventClick) return false;
      ReleaseCapture();
      CControlUI* clicked = m_pEventClick;
      m_pEventClick = nullptr;
      SendEvent(clicked, UIEVENT_BUTTONUP, pt, wParam, lParam);
      return false;
    }
    case WM_RBUTTONDOWN: {
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      if (!hit || hit->GetManager() != this) return false;
      hit->SetFocus();
      SendEvent(hit, UIEVENT_RBUTTONDOWN, pt, wParam, lParam);
      return false;
    }
    case WM_RBUTTONUP: {
      m_ptLastMousePos = pt;
      CControlUI* hit = FindControl(pt);
      if (!hit || hit->GetManager() != this) return false;
      SendEvent(hit, UIEVENT_RBUTTONUP, pt, wParam, lParam);
      return false;
    }
    case WM_CONTEXTMENU: {
      POINT client = pt;
      ScreenToClient(m_hWndPaint, &client);
      m_ptLastMousePos = client;
      CControlUI* hit = FindControl(client);
      if (!hit || hit->GetManager() != this) return false;
      SendEvent(hit, UIEVENT_CONTEXTMENU, client, reinterpret_cast<WPARAM>(hit), 0);
      return false;
    }
    case WM_MOUSEWHEEL: {
      POINT client = pt;
      ScreenToClient(m_hWndPaint, &client);
      m_ptLastMousePos = client;
      CControlUI* hit = FindControl(client);
      if (!hit || hit->GetManager() != this) return false;
      auto delta = static_cast<short>(HIWORD(wParam));
      SendEvent(hit, UIEVENT_SCROLLWHEEL, client, MAKEWPARAM(delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0), lParam);
      return true;
    }
    case WM_CHAR:
      if (!m_pFocus) return false;
      SendEvent(m_pFocus, UIEVENT_CHAR, m_ptLastMousePos, wParam, lParam, static_cast<wchar_t>(wParam));
      return false;
    case WM_KEYDOWN:
      if (wParam == VK_TAB && m_pFocus && !(m_pFocus->GetControlFlags() & UIFLAG_WANTRETURN)) {
        SetNextTabControl(true);
        return true;
      }
      if (!m_pFocus) return false;
      m_pEventKey = m_pFocus;
      SendEvent(m_pFocus, UIEVENT_KEYDOWN, m_ptLastMousePos, wParam, lParam, static_cast<wchar_t>(wParam));
      return false;
    case WM_KEYUP:
      if (!m_pEventKey) return false;
      SendEvent(m_pEventKey, UIEVENT_KEYUP, m_ptLastMousePos, wParam, lParam, static_cast<wchar_t>(wParam));
      m_pEventKey = nullptr;
      return false;
    default: return false;
  }
}

void CPaintManagerUI::LogSkinProblem(LPCTSTR what, LPCTSTR name, LPCTSTR where) {
  CDuiString line;
  line.Format(L"skin: %s \"%s\"%s%s", what ? what : L"", name ? name : L"", where && *where ? L" in " : L"",
              where ? where : L"");
  if (LogSink()) LogSink()(line);
  else std::fprintf(stderr, "%s\n", win32::WideToUtf8(line.str()).c_str());
}

}  // namespace DuiLib
