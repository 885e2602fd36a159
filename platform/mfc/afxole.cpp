/*
 * Provides MFC's drag-and-drop and clipboard classes on top of the desktop services. A
 * COleDataSource gathers global memory blocks and flattens them into one DragData for an outgoing
 * drag. For an incoming one, the Receiver registered by COleDropTarget wraps the DragData in a
 * short-lived COleDataObject and calls the target's virtual handlers, which can ask for it as
 * memory blocks again. Both data classes keep a serial beside each handle, so that they free a
 * block only while the handle still refers to the same allocation.
 */
#include "mfc/afxole.h"

#include <cstring>
#include <cwchar>
#include <cwctype>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/window.h"

namespace {

constexpr CLIPFORMAT kFirstRegisteredFormat = 0xC000;
// Lies outside the real effect combinations, so it can't be confused with DROPEFFECT_NONE, which
// is a genuine refusal.
constexpr DROPEFFECT kNotHandled = static_cast<DROPEFFECT>(-1);

// The effect the target asked for, as far as the source allows it.
DROPEFFECT Allowed(DROPEFFECT wanted, DROPEFFECT allowed) {
  // Bits other than copy, move and link are dropped too. A target wanting copy or move from a
  // source that allows only copy gets copy.
  return wanted & allowed & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

// Windows treats registered format names as case-insensitive, so "MyData" and "mydata" must match.
bool SameFormatName(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
  return true;
}

HGLOBAL BlockWith(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (size) std::memcpy(GlobalLock(h), bytes, size);
  GlobalUnlock(h);
  return h;
}

// Copies the full block size, embedded zeros included; text callers cut at the terminator
// themselves.
std::string BlockBytes(HGLOBAL h) {
  const auto* p = static_cast<const char*>(GlobalLock(h));
  std::string bytes = p ? std::string(p, GlobalSize(h)) : std::string();
  GlobalUnlock(h);
  return bytes;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(win32::DragData data) {
  Release();
  data_ = std::move(data);
  attached_ = true;
}

// Only text is taken from the clipboard. The call succeeds even when there is none, and
// IsDataAvailable then answers FALSE.
BOOL COleDataObject::AttachClipboard() {
  Release();
  win32::DesktopServices* services = win32::GetDesktopServices();
  if (!services) return FALSE;
  data_.text = services->ClipboardText().value_or(L"");
  attached_ = true;
  return TRUE;
}

void COleDataObject::Release() {
  // The receiver of a block may have freed it already, and its handle value may be in use again.
  // Comparing serials avoids freeing it twice or freeing someone else's block.
  for (const Handed& h : handed_)
    if (win32::GlobalHandleSerial(h.memory) == h.serial) GlobalFree(h.memory);
  handed_.clear();
  data_ = win32::DragData{};
  attached_ = false;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC) const {
  if (!attached_) return FALSE;
  switch (format) {
    case CF_HDROP: return !data_.files.empty();
    case CF_TEXT:
    case CF_UNICODETEXT: return !data_.text.empty();
    default:
      return format >= kFirstRegisteredFormat && !data_.privateFormatName.empty() &&
             SameFormatName(win32::ClipboardFormatName(format), data_.privateFormatName);
  }
}

// The block stays owned by this object and is freed by Release. Inside a drop handler the object
// lives for that one event, so a handler that needs the data longer must copy it.
HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC) {
  if (!IsDataAvailable(format)) return nullptr;
  HGLOBAL h = nullptr;
  if (format == CF_HDROP) {
    h = win32::CreateDropList(data_.files);
  } else if (format == CF_TEXT) {
    std::string ansi = win32::WideToAnsi(data_.text);
    // The extra byte carries the terminating NUL, so "abc" takes four bytes. The private format
    // below gets no terminator.
    h = BlockWith(ansi.c_str(), ansi.size() + 1);
  } else if (format == CF_UNICODETEXT) {
    h = BlockWith(data_.text.c_str(), (data_.text.size() + 1) * sizeof(wchar_t));
  } else {
    h = BlockWith(data_.privateFormat.data(), data_.privateFormat.size());
  }
  handed_.push_back(Handed{h, win32::GlobalHandleSerial(h)});
  return h;
}

// ---------------------------------------------------------------------------------------------

COleDataSource::~COleDataSource() { Empty(); }

// Takes ownership of the block. A handle without a serial is ignored, and a format holds one block
// at a time.
void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL memory, LPFORMATETC) {
  std::uint64_t serial = win32::GlobalHandleSerial(memory);
  if (!serial) return;
  for (auto it = cached_.begin(); it != cached_.end(); ++it) {
    if (it->format != format) continue;
    // The same handle may be cached again for its format; freeing it here would destroy the block
    // about to be stored.
    if (it->memory != memory && win32::GlobalHandleSerial(it->memory) == it->serial) GlobalFree(it->memory);
    cached_.erase(it);
    break;
  }
  cached_.push_back(Cached{format, memory, serial});
}

void COleDataSource::Empty() {
  for (const Cached& c : cached_)
    if (win32::GlobalHandleSerial(c.memory) == c.serial) GlobalFree(c.memory);
  cached_.clear();
}

win32::DragData COleDataSource::Collect() const {
  win32::DragData data;
  std::wstring ansiText;
  for (const Cached& c : cached_) {
    if (win32::GlobalHandleSerial(c.memory) != c.serial) continue;  // freed by its owner meanwhile
    if (c.format == CF_HDROP) {
      auto drop = static_cast<HDROP>(GlobalLock(c.memory));
      // The index 0xFFFFFFFF asks for the number of files instead of a name.
      UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
      for (UINT i = 0; i < count; ++i) {
        // The length query leaves out the NUL, so a three-character path gets a buffer of four,
        // and the resize cuts it back to three.
        std::wstring file(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        file.resize(DragQueryFileW(drop, i, file.data(), static_cast<UINT>(file.size())));
        data.files.push_back(file);
      }
      GlobalUnlock(c.memory);
    } else if (c.format == CF_TEXT) {
      std::string bytes = BlockBytes(c.memory);
      // Stops at the first NUL or at the end of the block, since a block can be longer than its
      // text or lack a terminator.
      ansiText = win32::AnsiToWide(bytes.substr(0, strnlen(bytes.data(), bytes.size())));
    } else if (c.format == CF_UNICODETEXT) {
      std::string bytes = BlockBytes(c.memory);
      const auto* w = reinterpret_cast<const wchar_t*>(bytes.data());
      data.text.assign(w, wcsnlen(w, bytes.size() / sizeof(wchar_t)));
    } else if (c.format >= kFirstRegisteredFormat) {
      data.privateFormat = BlockBytes(c.memory);
      // DragData holds one private format, so the one cached last replaces any earlier one.
      data.privateFormatName = win32::ClipboardFormatName(c.format);
    }
  }
  if (data.text.empty()) data.text = ansiText;  // wide text wins when both are offered
  return data;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, LPCRECT, void*) {
  win32::DesktopServices* services = win32::GetDesktopServices();
  if (!services) return DROPEFFECT_NONE;
  POINT cursor{};
  GetCursorPos(&cursor);
  // Looked up before the capture is released below, because the window holding the mouse is the
  // first choice as source. Next come the window under the cursor and the active window.
  HWND source = GetCapture();
  if (!source) source = WindowFromPoint(cursor);
  if (!source) source = GetActiveWindow();
  // The drag takes the mouse over from whichever window held it.
  if (GetCapture()) ReleaseCapture();
  return services->DoDragDrop(source, Collect(), effects);
}

// ---------------------------------------------------------------------------------------------

// Turns the desktop's drag events into the handlers of the drop target: client points, a data
// object per event, and MFC's drop rule (OnDropEx first; when it declines, OnDrop with the last
// effect that OnDragEnter or OnDragOver answered).
class COleDropTarget::Receiver : public win32::DropTarget {
 public:
  Receiver(COleDropTarget* owner, HWND hwnd) : owner_(owner), hwnd_(hwnd) {}

  DWORD DragEnter(const win32::DragData& data, DWORD keyState, DWORD allowed, POINT screen) override {
    COleDataObject object;
    object.Attach(data);
    last_ = Allowed(owner_->OnDragEnter(Wnd(), &object, keyState, Client(screen)), allowed);
    return last_;
  }

  DWORD DragOver(const win32::DragData& data, DWORD keyState, DWORD allowed, POINT screen) override {
    COleDataObject object;
    object.Attach(data);
    last_ = Allowed(owner_->OnDragOver(Wnd(), &object, keyState, Client(screen)), allowed);
    return last_;
  }

  DWORD Drop(const win32::DragData& data, DWORD, DWORD allowed, POINT screen) override {
    COleDataObject object;
    object.Attach(data);
    // Saved and reset before the handlers run, so the effect of this drag cannot carry over into
    // the next.
    DROPEFFECT dropDefault = last_;
    last_ = DROPEFFECT_NONE;
    CPoint point = Client(screen);
    DROPEFFECT effect = owner_->OnDropEx(Wnd(), &object, dropDefault, allowed, point);
    // Any answer but kNotHandled is final, even DROPEFFECT_NONE; OnDrop is then not called.
    if (effect != kNotHandled) return Allowed(effect, allowed);
    // The last enter or move was refused, so OnDrop is not asked at all.
    if (dropDefault == DROPEFFECT_NONE) return DROPEFFECT_NONE;
    return owner_->OnDrop(Wnd(), &object, dropDefault, point) ? dropDefault : DROPEFFECT_NONE;
  }

  void DragLeave() override {
    last_ = DROPEFFECT_NONE;
    owner_->OnDragLeave(Wnd());
  }

 private:
  CWnd* Wnd() const { return CWnd::FromHandle(hwnd_); }
  // The point is passed by value, so converting it in place leaves the caller's screen point
  // unchanged.
  CPoint Client(POINT screen) const {
    ScreenToClient(hwnd_, &screen);
    return CPoint(screen);
  }

  COleDropTarget* owner_;
  HWND hwnd_;
  DROPEFFECT last_ = DROPEFFECT_NONE;
};

COleDropTarget::COleDropTarget() = default;

COleDropTarget::~COleDropTarget() { Revoke(); }

BOOL COleDropTarget::Register(CWnd* wnd) {
  HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  if (!hwnd || !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (hwnd_) {
    SetLastError(ERROR_INVALID_PARAMETER);  // already registered
    return FALSE;
  }
  win32::DesktopServices* services = win32::GetDesktopServices();
  if (!services) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  // Held locally until the service accepts it, so a failed registration destroys the receiver and
  // leaves this object unregistered.
  auto receiver = std::make_unique<Receiver>(this, hwnd);
  if (!services->RegisterDropTarget(hwnd, receiver.get())) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  receiver_ = std::move(receiver);
  hwnd_ = hwnd;
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!hwnd_) return;
  if (win32::DesktopServices* services = win32::GetDesktopServices()) services->RevokeDropTarget(hwnd_);
  hwnd_ = nullptr;
  // Revoke can be called from a handler, while a Receiver method is still running and about to
  // write last_. Keeping the receiver in retired_ lets that method return into a living object.
  retired_ = std::move(receiver_);
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
// Declining by default lets a derived class override OnDrop alone and still receive drops.
DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return kNotHandled; }
void COleDropTarget::OnDragLeave(CWnd*) {}
