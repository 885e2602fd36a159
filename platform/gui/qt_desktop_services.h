#pragma once
// The desktop services over Qt: tray icon, clipboard, file and folder pickers, message box,
// file-type icons, drop targets on host widgets and drags. Every call belongs to the GUI thread;
// from another thread each one declines (false, nothing chosen, the box counted as dismissed).

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <map>
#include <unordered_map>
#include <utility>

#include "win32/desktop_services.h"

class QSystemTrayIcon;
class QWidget;

namespace gui {

class DropRouter;

class QtDesktopServices : public win32::DesktopServices {
 public:
  static QtDesktopServices& Instance();

  bool AddTrayIcon(const win32::TrayIcon& icon) override;
  bool ModifyTrayIcon(const win32::TrayIcon& icon) override;
  bool DeleteTrayIcon(HWND owner, UINT id) override;
  bool SetClipboardText(const std::wstring& text) override;
  std::optional<std::wstring> ClipboardText() override;
  std::optional<std::wstring> ChooseFolder(HWND owner, const std::wstring& title,
                                           const std::wstring& initialFolder) override;
  std::vector<std::wstring> ChooseFiles(HWND owner, const std::wstring& title,
                                        const std::vector<win32::FileFilter>& filters,
                                        const std::wstring& initialFolder, bool multiple, bool save) override;
  int MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) override;
  std::shared_ptr<win32::Image> FileTypeIcon(const std::wstring& extension, bool small) override;
  bool RegisterDropTarget(HWND hwnd, win32::DropTarget* target) override;
  void RevokeDropTarget(HWND hwnd) override;
  DWORD DoDragDrop(HWND source, const win32::DragData& data, DWORD allowedEffects) override;

  // The tray icon of (owner, id), for tests; null when there is none.
  QSystemTrayIcon* TrayIconOf(HWND owner, UINT id) const;
  // The icon the tray shows for a record without a picture.
  static QIcon ProgramIcon();

 private:
  QtDesktopServices() = default;
  struct Tray {
    QSystemTrayIcon* icon = nullptr;  // owned
    UINT callbackMessage = 0;
  };
  void PumpWindowMessages();
  static std::shared_ptr<win32::Image> LoadFileTypeIcon(const std::wstring& extension, bool small);

  std::map<std::pair<HWND, UINT>, Tray> trays_;
  // The pictures of the file types asked for so far, by extension and size: a listing asks for
  // the same few types thousands of times, and the pictures never change.
  std::map<std::wstring, std::shared_ptr<win32::Image>, std::less<>> fileTypeIcons_[2];  // large, small
  std::unordered_map<HWND, QPointer<DropRouter>> routers_;
  bool dragging_ = false;
  bool pumping_ = false;
  bool quitDuringDrag_ = false;
  int quitCode_ = 0;
};

// Filters in Qt's form: "Label (*.a *.b)"; Windows' "*.*" (every file) becomes "*".
QStringList ToQtNameFilters(const std::vector<win32::FileFilter>& filters);

}  // namespace gui
