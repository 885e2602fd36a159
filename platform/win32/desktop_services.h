#pragma once
// What the desktop offers a program beyond its windows: the notification-area icon, the
// clipboard, the file and folder pickers, the plain message box, file-type icons and drag and
// drop. The window backend installs an implementation; tests install their own to answer the
// pickers and boxes. Without one, pickers and boxes return "cancelled" and the tray is absent.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "win32/canvas.h"
#include "win32/types.h"

namespace win32 {

struct TrayIcon {
  HWND owner = nullptr;
  UINT id = 0;
  UINT callbackMessage = 0;  // posted to `owner` with wParam = id, lParam = the mouse message
  std::wstring tip;
  std::shared_ptr<Image> picture;  // null: the program's own icon
};

struct FileFilter {
  std::wstring label;                  // "程序文件 (*.exe)"
  std::vector<std::wstring> patterns;  // {"*.exe", "*.lnk"}
};

// What a drag carries between windows.
struct DragData {
  std::vector<std::wstring> files;  // CF_HDROP
  std::wstring text;                // CF_TEXT / CF_UNICODETEXT
  std::string privateFormat;        // the program's own format, opaque to others
  std::wstring privateFormatName;
};

// Receives drags over one window. Points are in screen coordinates; `keyState` holds MK_* bits;
// `allowed` is what the source permits and each answer the DROPEFFECT bits the target would take
// (DragEnter and DragOver) or took (Drop; 0 when it refused the data).
class DropTarget {
 public:
  virtual ~DropTarget() = default;
  virtual DWORD DragEnter(const DragData& data, DWORD keyState, DWORD allowed, POINT screen) = 0;
  virtual DWORD DragOver(const DragData& data, DWORD keyState, DWORD allowed, POINT screen) = 0;
  virtual DWORD Drop(const DragData& data, DWORD keyState, DWORD allowed, POINT screen) = 0;
  virtual void DragLeave() = 0;
};

class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  virtual bool AddTrayIcon(const TrayIcon& icon) = 0;
  virtual bool ModifyTrayIcon(const TrayIcon& icon) = 0;
  virtual bool DeleteTrayIcon(HWND owner, UINT id) = 0;
  virtual bool SetClipboardText(const std::wstring& text) = 0;
  virtual std::optional<std::wstring> ClipboardText() = 0;
  virtual std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title,
                                                   const std::wstring& initialFolder) = 0;
  virtual std::vector<std::wstring> ChooseFiles(HWND owner, const std::wstring& title,
                                                const std::vector<FileFilter>& filters,
                                                const std::wstring& initialFolder, bool multiple, bool save) = 0;
  virtual int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) = 0;
  virtual std::shared_ptr<Image> FileTypeIcon(const std::wstring& extension, bool small) = 0;
  virtual bool RegisterDropTarget(HWND hwnd, DropTarget* target) = 0;  // not owned
  virtual void RevokeDropTarget(HWND hwnd) = 0;
  // Runs a drag from the calling window until the drop or cancel; returns the effect taken.
  virtual DWORD DoDragDrop(HWND source, const DragData& data, DWORD allowedEffects) = 0;
};

void SetDesktopServices(DesktopServices* services);  // not owned
DesktopServices* GetDesktopServices();

}  // namespace win32
