#pragma once
// Drags between Qt and the desktop services: what a drag carries as MIME data, and the event
// filter that hands a host widget's drag events to the drop target registered on its window.

#include <QObject>
#include <QPointer>

#include "win32/desktop_services.h"

class QDropEvent;
class QMimeData;

namespace gui {

class HostWidget;

// The MIME type that carries the program's private format of that name.
QString PrivateMimeType(const std::wstring& formatName);
QMimeData* ToMimeData(const win32::DragData& data);  // the caller owns the result
win32::DragData FromMimeData(const QMimeData* mime);

Qt::DropActions ToDropActions(DWORD effects);
DWORD ToDropEffects(Qt::DropActions actions);

class DropRouter : public QObject {
 public:
  DropRouter(HWND hwnd, win32::DropTarget* target, HostWidget* widget);
  HWND hwnd() const { return hwnd_; }
  // True while the window it was registered for still owns the widget.
  bool Live() const;
  // Stops calling the target (the router is then deleted later).
  void Disarm() { target_ = nullptr; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The one action to report for the target's answer: the proposed action when the answer
  // allows it, else copy, move, link in that order; IgnoreAction for none.
  static Qt::DropAction ActionFor(DWORD effect, const QDropEvent& event);
  POINT ScreenPoint(const QDropEvent& event) const;

  HWND hwnd_;
  win32::DropTarget* target_;
  QPointer<HostWidget> widget_;
};

}  // namespace gui
