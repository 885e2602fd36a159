/*
 * Emulates a group of Windows shell, clipboard and global-memory calls on top of one registered
 * DesktopServices object, which does the actual desktop work. Item lists, drop lists and memory
 * blocks are heap objects handed out as raw pointers, and registries of live addresses decide
 * whether an incoming handle is accepted. Clipboard text goes through the services object, while
 * the blocks behind clipboard handles belong to one process-wide state that the calling thread
 * must open first. SetDesktopServices has to run before the tray, folder and clipboard data calls;
 * until then they fail and message boxes answer as dismissed.
 */
#include "win32/shellapi.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>
#include <mutex>

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/sync.h"
#include "win32/icon.h"
#include "win32/window.h"

struct ITEMIDLIST__ {
  std::wstring path;
};

struct HDROP__ {
  std::vector<std::wstring> files;
};

namespace win32 {
namespace {
// Borrowed: nothing here deletes it, so the object must outlive its use. Null means that no
// desktop is available.
DesktopServices* g_services = nullptr;
}
void SetDesktopServices(DesktopServices* services) { g_services = services; }
DesktopServices* GetDesktopServices() { return g_services; }
}  // namespace win32

namespace {

// N comes from the array type, so the limit follows the destination. Longer text is cut to N - 1
// characters: an 80-character field takes 79 and the terminator.
template <size_t N>
void CopyOut(WCHAR (&dst)[N], const std::wstring& src) {
  size_t n = std::min(src.size(), N - 1);
  std::copy(src.begin(), src.begin() + static_cast<std::ptrdiff_t>(n), dst);
  dst[n] = L'\0';
}

// Stops at max, so a text that fills its field without a terminator is still read within bounds.
std::wstring Bounded(const WCHAR* text, size_t max) {
  size_t n = 0;
  while (n < max && text[n]) ++n;
  return std::wstring(text, n);
}

// Objects handed out as handles, so that a foreign or freed pointer is refused. Each object
// also gets a serial number that is never reused, which tells a live handle from a new object
// that happens to sit at the address of a freed one.
std::atomic<std::uint64_t> g_nextSerial{1};

template <class T>
class Registry {
 public:
  T* Add(T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    live_[object] = g_nextSerial++;
    return object;
  }
  // Succeeds once per registration, so a caller that deletes on true cannot free the same object
  // twice.
  bool Remove(T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_.erase(object) != 0;
  }
  bool Has(const T* object) { return Serial(object) != 0; }
  // Looks up the address without dereferencing it, so a stale or foreign pointer can be tested.
  // Serials start at 1, which leaves 0 to mean "not live".
  std::uint64_t Serial(const T* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = live_.find(const_cast<T*>(object));
    return it == live_.end() ? 0 : it->second;
  }

 private:
  std::mutex mutex_;
  std::map<T*, std::uint64_t> live_;
};

// Allocated once and never destroyed, so the registry is still usable by code that runs during
// process exit.
Registry<ITEMIDLIST__>& ItemLists() {
  static auto* r = new Registry<ITEMIDLIST__>;
  return *r;
}
Registry<HDROP__>& DropLists() {
  static auto* r = new Registry<HDROP__>;
  return *r;
}

struct GlobalBlock {
  std::vector<char> bytes;
};
Registry<GlobalBlock>& GlobalBlocks() {
  static auto* r = new Registry<GlobalBlock>;
  return *r;
}
// The cast proves nothing about the handle; the registry check is what turns an unknown one, such
// as an HDROP, into null.
GlobalBlock* BlockOf(HGLOBAL h) {
  auto* b = static_cast<GlobalBlock*>(h);
  return b && GlobalBlocks().Has(b) ? b : nullptr;
}

// The folder picker's initial selection comes from its callback, which sends
// BFFM_SETSELECTIONW to the picker's window: a hidden window records it.
std::wstring* g_pickerSelection = nullptr;
// A non-zero wParam marks lParam as a path string rather than an item list, so the other form is
// not recorded.
LRESULT CALLBACK PickerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == BFFM_SETSELECTIONW && wParam && lParam && g_pickerSelection)
    *g_pickerSelection = reinterpret_cast<LPCWSTR>(lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::wstring InitialSelection(const BROWSEINFOW& info) {
  if (!info.lpfn) return {};
  // Registration is tried on the first call and its outcome kept: after a failure, later calls
  // return an empty selection at once.
  static bool registered = [] {
    WNDCLASSEXW wc;
    wc.lpfnWndProc = &PickerProc;
    wc.lpszClassName = L"FolderPickerSeam";
    return RegisterClassExW(&wc) != 0;
  }();
  if (!registered) return {};
  HWND picker = CreateWindowExW(0, L"FolderPickerSeam", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (!picker) return {};
  std::wstring selection;
  // The target is a local string, so the pointer is set just around the callback and cleared
  // before the string goes away. The callback must send its message during this call to have an
  // effect.
  g_pickerSelection = &selection;
  info.lpfn(picker, BFFM_INITIALIZED, 0, info.lParam);
  g_pickerSelection = nullptr;
  DestroyWindow(picker);
  return selection;
}

// The mutex is held for one call at a time, while open and ownerThread carry the claim from
// OpenClipboard to CloseClipboard. There is at most one block per format.
struct Clipboard {
  std::mutex mutex;
  bool open = false;
  DWORD ownerThread = 0;
  std::map<UINT, HGLOBAL> blocks;  // owned

  void FreeBlocks() {
    for (auto& [format, h] : blocks) GlobalFree(h);
    blocks.clear();
  }
};
Clipboard& TheClipboard() {
  static auto* c = new Clipboard;
  return *c;
}

// The caller must already hold the clipboard's mutex, as the fields are read here without locking.
bool ClipboardOpenedHere() {
  Clipboard& c = TheClipboard();
  return c.open && c.ownerThread == GetCurrentThreadId();
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
  win32::DesktopServices* s = win32::GetDesktopServices();
  if (!data || !s) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  win32::TrayIcon icon;
  icon.owner = data->hWnd;
  icon.id = data->uID;
  // uFlags tells which fields of data are filled in; a field without its flag is not read.
  icon.callbackMessage = (data->uFlags & NIF_MESSAGE) ? data->uCallbackMessage : 0;
  if (data->uFlags & NIF_TIP) icon.tip = Bounded(data->szTip, 128);
  if (data->uFlags & NIF_ICON) icon.picture = win32::ImageOfIcon(data->hIcon);
  switch (message) {
    case NIM_ADD: return s->AddTrayIcon(icon) ? TRUE : FALSE;
    case NIM_MODIFY: return s->ModifyTrayIcon(icon) ? TRUE : FALSE;
    case NIM_DELETE: return s->DeleteTrayIcon(data->hWnd, data->uID) ? TRUE : FALSE;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
  }
}

PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info) {
  win32::DesktopServices* s = win32::GetDesktopServices();
  if (!info || !s) return nullptr;
  std::wstring initial = InitialSelection(*info);
  auto chosen = s->ChooseFolder(info->hwndOwner, info->lpszTitle ? info->lpszTitle : L"", initial);
  if (!chosen || chosen->empty()) return nullptr;
  // The display name is the last path piece: "/home/me/docs/" loses its trailing slash and gives
  // "docs". Cutting it to MAX_PATH - 1 leaves room for the terminator that wcscpy writes.
  if (info->pszDisplayName) {
    std::wstring name = *chosen;
    while (name.size() > 1 && (name.back() == L'/' || name.back() == L'\\')) name.pop_back();
    size_t cut = name.find_last_of(L"/\\");
    name = cut == std::wstring::npos ? name : name.substr(cut + 1);
    name = name.substr(0, MAX_PATH - 1);
    std::wcscpy(info->pszDisplayName, name.c_str());
  }
  // The caller owns the list and releases it with CoTaskMemFree.
  return ItemLists().Add(new ITEMIDLIST__{*chosen});
}

BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path) {
  if (!list || !path || !ItemLists().Has(list)) return FALSE;
  if (list->path.size() >= MAX_PATH) {
    path[0] = L'\0';
    return FALSE;  // does not fit the caller's MAX_PATH buffer
  }
  std::wcscpy(path, list->path.c_str());
  return TRUE;
}

void CoTaskMemFree(void* memory) {
  auto* list = static_cast<ITEMIDLIST__*>(memory);
  if (list && ItemLists().Remove(list)) delete list;
}

DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT, UINT flags) {
  if (!path || !info) return 0;
  *info = SHFILEINFOW{};
  std::wstring p(path);
  size_t slash = p.find_last_of(L"/\\");
  size_t dot = p.rfind(L'.');
  // A dot before the last separator belongs to a folder name: in "a.b/c" the dot is at 1 and the
  // slash at 3, so there is no extension.
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return 0;
  std::wstring ext = p.substr(dot);
  // "photo.JPG" thus asks for the icon of ".jpg" and gets the type name "jpg file".
  for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
  if (flags & SHGFI_TYPENAME) CopyOut(info->szTypeName, ext.substr(1) + L" file");
  if (!(flags & SHGFI_ICON)) return 1;
  win32::DesktopServices* s = win32::GetDesktopServices();
  auto picture = s ? s->FileTypeIcon(ext, (flags & SHGFI_SMALLICON) != 0) : nullptr;
  if (!picture) return 0;
  info->hIcon = win32::CreateIconFromImage(picture);
  return info->hIcon ? 1 : 0;
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (win32::DesktopServices* s = win32::GetDesktopServices())
    return s->MessageBox(owner, text ? text : L"", caption ? caption : L"", type);
  // Nobody to ask: the box counts as dismissed.
  switch (type & 0xF) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
  }
}

// The flags are ignored: the memory is always zeroed and does not move, so a pointer from
// GlobalLock holds until GlobalFree.
HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  auto* block = new GlobalBlock;
  block->bytes.assign(bytes, '\0');
  return GlobalBlocks().Add(block);
}

// A dropped-file list travels as global memory too (CF_HDROP): locking it gives the HDROP that
// DragQueryFileW reads, and freeing it is DragFinish.
HDROP DropListOf(HGLOBAL h) {
  auto* d = static_cast<HDROP>(h);
  return d && DropLists().Has(d) ? d : nullptr;
}

LPVOID GlobalLock(HGLOBAL memory) {
  if (GlobalBlock* b = BlockOf(memory)) return b->bytes.data();
  return DropListOf(memory);
}

BOOL GlobalUnlock(HGLOBAL memory) { return BlockOf(memory) || DropListOf(memory) ? TRUE : FALSE; }

SIZE_T GlobalSize(HGLOBAL memory) {
  if (GlobalBlock* b = BlockOf(memory)) return b->bytes.size();
  HDROP d = DropListOf(memory);
  if (!d) return 0;
  SIZE_T chars = 1;  // the size of the same list as a Windows DROPFILES block
  for (const auto& f : d->files) chars += f.size() + 1;
  // For one path of 4 characters, chars is 1 + 5 = 6 and the result 20 + 12 = 32.
  return 20 + chars * 2;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (HDROP d = DropListOf(memory)) {
    DragFinish(d);
    return nullptr;
  }
  auto* b = static_cast<GlobalBlock*>(memory);
  if (!b || !GlobalBlocks().Remove(b)) return memory;  // Windows returns the handle on failure
  delete b;
  return nullptr;
}

namespace win32 {
// Both registries draw from one counter, so a block and a drop list never share a number.
std::uint64_t GlobalHandleSerial(HGLOBAL memory) {
  if (!memory) return 0;
  if (std::uint64_t s = GlobalBlocks().Serial(static_cast<GlobalBlock*>(memory))) return s;
  return DropLists().Serial(static_cast<HDROP>(memory));
}
}  // namespace win32

BOOL OpenClipboard(HWND) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  // The owning thread may open again. Opens are not counted, so a single CloseClipboard ends the
  // claim.
  if (c.open && c.ownerThread != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  c.open = true;
  c.ownerThread = GetCurrentThreadId();
  return TRUE;
}

BOOL EmptyClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!ClipboardOpenedHere()) return FALSE;
  c.FreeBlocks();
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE memory) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  GlobalBlock* b = BlockOf(memory);
  if (!ClipboardOpenedHere() || !b) return nullptr;
  std::wstring text;
  if (format == CF_TEXT) {
    text = win32::AnsiToWide(std::string(b->bytes.data(), strnlen(b->bytes.data(), b->bytes.size())));
  } else if (format == CF_UNICODETEXT) {
    const auto* w = reinterpret_cast<const wchar_t*>(b->bytes.data());
    text = Bounded(w, b->bytes.size() / sizeof(wchar_t));
  } else {
    return nullptr;
  }
  win32::DesktopServices* s = win32::GetDesktopServices();
  // The desktop takes the text before ownership changes: on a refusal the caller still owns the
  // memory.
  if (!s || !s->SetClipboardText(text)) return nullptr;
  // Setting the same handle again must not free it, hence the comparison.
  if (auto it = c.blocks.find(format); it != c.blocks.end() && it->second != memory) GlobalFree(it->second);
  c.blocks[format] = memory;
  return memory;
}

// Builds a new block from the desktop's current text on each successful request. The clipboard
// keeps it in place of its earlier block for that format, which is freed, so the caller must not
// free the result.
HANDLE GetClipboardData(UINT format) {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  win32::DesktopServices* s = win32::GetDesktopServices();
  if (!ClipboardOpenedHere() || !s || (format != CF_TEXT && format != CF_UNICODETEXT)) return nullptr;
  auto text = s->ClipboardText();
  if (!text) return nullptr;
  HGLOBAL h;
  if (format == CF_TEXT) {
    std::string ansi = win32::WideToAnsi(*text);
    h = GlobalAlloc(GHND, ansi.size() + 1);
    std::memcpy(GlobalLock(h), ansi.c_str(), ansi.size() + 1);
  } else {
    h = GlobalAlloc(GHND, (text->size() + 1) * sizeof(wchar_t));
    std::wmemcpy(static_cast<wchar_t*>(GlobalLock(h)), text->c_str(), text->size() + 1);
  }
  if (auto it = c.blocks.find(format); it != c.blocks.end()) GlobalFree(it->second);
  c.blocks[format] = h;
  return h;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  win32::DesktopServices* s = win32::GetDesktopServices();
  if (!s || (format != CF_TEXT && format != CF_UNICODETEXT)) return FALSE;
  return s->ClipboardText().has_value() ? TRUE : FALSE;
}

BOOL CloseClipboard() {
  Clipboard& c = TheClipboard();
  std::lock_guard<std::mutex> lock(c.mutex);
  if (!ClipboardOpenedHere()) return FALSE;
  // The blocks stay, so a handle from GetClipboardData outlives the close.
  c.open = false;
  c.ownerThread = 0;
  return TRUE;
}

namespace win32 {
HDROP CreateDropList(const std::vector<std::wstring>& files) { return DropLists().Add(new HDROP__{files}); }
}  // namespace win32

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
  if (!drop || !DropLists().Has(drop)) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(drop->files.size());
  if (index >= drop->files.size()) return 0;
  const std::wstring& name = drop->files[index];
  // The length leaves out the terminator, so the caller needs a buffer one larger. With size 5,
  // "report" is copied as "repo" and 4 is returned.
  if (!file || size == 0) return static_cast<UINT>(name.size());
  size_t n = std::min<size_t>(name.size(), size - 1);
  std::wmemcpy(file, name.c_str(), n);
  file[n] = L'\0';
  return static_cast<UINT>(n);
}

void DragFinish(HDROP drop) {
  if (drop && DropLists().Remove(drop)) delete drop;
}
