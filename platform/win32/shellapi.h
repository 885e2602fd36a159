#pragma once
// The shell calls of the program over the desktop services: notification-area icon, folder
// picker, file-type icons, the plain message box, the clipboard and dropped-file lists.

#include <cstdint>
#include <string>
#include <vector>

#include "win32/desktop_services.h"
#include "win32/types.h"

// Shell_NotifyIconW
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_INFO 0x00000010

struct NOTIFYICONDATAW {
  DWORD cbSize = 956;
  HWND hWnd = nullptr;
  UINT uID = 0;
  UINT uFlags = 0;
  UINT uCallbackMessage = 0;
  HICON hIcon = nullptr;
  WCHAR szTip[128] = {};
  DWORD dwState = 0;
  DWORD dwStateMask = 0;
  WCHAR szInfo[256] = {};
  UINT uTimeout = 0;
  WCHAR szInfoTitle[64] = {};
  DWORD dwInfoFlags = 0;
};
using PNOTIFYICONDATAW = NOTIFYICONDATAW*;
BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data);

// SHBrowseForFolderW: the picked folder travels in an item list that SHGetPathFromIDListW reads.
using LPITEMIDLIST = struct ITEMIDLIST__*;
using PIDLIST_ABSOLUTE = LPITEMIDLIST;
using LPCITEMIDLIST = const ITEMIDLIST__*;
using BFFCALLBACK = int (*)(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data);
#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_EDITBOX 0x00000010
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_SETSELECTIONW (0x0400 + 103)
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
struct BROWSEINFOW {
  HWND hwndOwner = nullptr;
  LPCITEMIDLIST pidlRoot = nullptr;
  LPWSTR pszDisplayName = nullptr;  // MAX_PATH characters
  LPCWSTR lpszTitle = nullptr;
  UINT ulFlags = 0;
  BFFCALLBACK lpfn = nullptr;
  LPARAM lParam = 0;
  int iImage = 0;
};
PIDLIST_ABSOLUTE SHBrowseForFolderW(BROWSEINFOW* info);
BOOL SHGetPathFromIDListW(LPCITEMIDLIST list, LPWSTR path);  // path holds MAX_PATH characters
void CoTaskMemFree(void* memory);                            // frees an item list

// SHGetFileInfoW
#define SHGFI_ICON 0x000000100
#define SHGFI_LARGEICON 0x000000000
#define SHGFI_SMALLICON 0x000000001
#define SHGFI_USEFILEATTRIBUTES 0x000000010
#define SHGFI_TYPENAME 0x000000400
#define FILE_ATTRIBUTE_NORMAL_FOR_ICON 0x00000080
struct SHFILEINFOW {
  HICON hIcon = nullptr;
  int iIcon = 0;
  DWORD dwAttributes = 0;
  WCHAR szDisplayName[MAX_PATH] = {};
  WCHAR szTypeName[80] = {};
};
DWORD_PTR SHGetFileInfoW(LPCWSTR path, DWORD fileAttributes, SHFILEINFOW* info, UINT size, UINT flags);

// MessageBoxW
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONSTOP MB_ICONERROR
#define MB_ICONEXCLAMATION MB_ICONWARNING
#define MB_ICONASTERISK MB_ICONINFORMATION
#define MB_ICONMASK 0x000000F0L
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFMASK 0x00000F00L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

// Clipboard: data handed over in global memory blocks.
#define CF_TEXT 1
#define CF_UNICODETEXT 13
#define CF_HDROP 15
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
LPVOID GlobalLock(HGLOBAL memory);
BOOL GlobalUnlock(HGLOBAL memory);
SIZE_T GlobalSize(HGLOBAL memory);
HGLOBAL GlobalFree(HGLOBAL memory);
#define GMEM_DDESHARE 0x2000
namespace win32 {
// A number that identifies one live global block (or dropped-file list) for its whole life and
// is never given to another; 0 for a handle that is not live.
std::uint64_t GlobalHandleSerial(HGLOBAL memory);
}  // namespace win32
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
// CF_TEXT is ANSI (GBK) text; CF_UNICODETEXT wide text. The clipboard owns the block afterwards.
HANDLE SetClipboardData(UINT format, HANDLE memory);
HANDLE GetClipboardData(UINT format);  // owned by the clipboard until it is next emptied
BOOL IsClipboardFormatAvailable(UINT format);
BOOL CloseClipboard();

// Dropped files (CF_HDROP): a list the receiver reads with DragQueryFileW, also when it reaches
// the receiver as the global memory of CF_HDROP (GlobalLock gives the list back).
namespace win32 {
HDROP CreateDropList(const std::vector<std::wstring>& files);
}
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size);  // index 0xFFFFFFFF: the count
void DragFinish(HDROP drop);
