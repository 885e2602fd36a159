/*
 * Translates drags in both directions between Qt's MIME data and actions and the Win32-style drag
 * data, key flags and drop effects. DropRouter filters a widget's drag events, converts the
 * payload, keys, allowed effects and position of each one, calls the drop target, and turns the
 * returned effect into the Qt action set on the event. Drag-leave carries none of these and is
 * simply passed on. The target pointer can be cleared during a call, so the router checks Live()
 * first and afterwards works from the event alone.
 */
#include "gui/qt_drag_drop.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "gui/host_widget.h"
#include "gui/qt_canvas.h"
#include "win32/ole.h"
#include "win32/window.h"

namespace gui {
namespace {

const QString kPrivatePrefix = QStringLiteral("application/x-qx-format-");

DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  DWORD k = 0;
  if (buttons & Qt::LeftButton) k |= MK_LBUTTON;
  if (buttons & Qt::RightButton) k |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) k |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) k |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) k |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) k |= 0x20;  // MK_ALT
  return k;
}

}  // namespace

// Percent-encoding keeps the name within Latin-1 and free of spaces, so "My Format" ends as
// "My%20Format" after the prefix. FromMimeData reverses it.
QString PrivateMimeType(const std::wstring& formatName) {
  return kPrivatePrefix + QString::fromLatin1(QUrl::toPercentEncoding(ToQString(formatName)));
}

QMimeData* ToMimeData(const win32::DragData& data) {
  auto* mime = new QMimeData;
  if (!data.files.empty()) {
    QList<QUrl> urls;
    for (const auto& f : data.files) urls.push_back(QUrl::fromLocalFile(ToQString(f)));
    mime->setUrls(urls);
  }
  if (!data.text.empty()) mime->setText(ToQString(data.text));
  // The name, not the payload, decides whether the format is offered, so a named format with no
  // bytes still travels. The explicit size keeps embedded zero bytes.
  if (!data.privateFormatName.empty())
    mime->setData(PrivateMimeType(data.privateFormatName),
                  QByteArray(data.privateFormat.data(), static_cast<qsizetype>(data.privateFormat.size())));
  return mime;
}

win32::DragData FromMimeData(const QMimeData* mime) {
  win32::DragData data;
  if (!mime) return data;
  // URLs that are not local files are skipped, because the files list holds paths.
  if (mime->hasUrls())
    for (const QUrl& url : mime->urls())
      if (url.isLocalFile()) data.files.push_back(FromQString(url.toLocalFile()));
  if (mime->hasText()) data.text = FromQString(mime->text());
  for (const QString& format : mime->formats()) {
    if (!format.startsWith(kPrivatePrefix)) continue;
    data.privateFormatName = FromQString(QUrl::fromPercentEncoding(format.mid(kPrivatePrefix.size()).toLatin1()));
    QByteArray bytes = mime->data(format);
    data.privateFormat.assign(bytes.constData(), static_cast<size_t>(bytes.size()));
    // DragData has room for one private format, so the first match wins.
    break;
  }
  return data;
}

Qt::DropActions ToDropActions(DWORD effects) {
  Qt::DropActions actions;
  if (effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

DWORD ToDropEffects(Qt::DropActions actions) {
  DWORD effects = DROPEFFECT_NONE;
  if (actions & Qt::CopyAction) effects |= DROPEFFECT_COPY;
  if (actions & Qt::MoveAction) effects |= DROPEFFECT_MOVE;
  if (actions & Qt::LinkAction) effects |= DROPEFFECT_LINK;
  return effects;
}

DropRouter::DropRouter(HWND hwnd, win32::DropTarget* target, HostWidget* widget)
    : QObject(widget), hwnd_(hwnd), target_(target), widget_(widget) {}

// The QPointer turns null when the widget is destroyed, and the handle comparison catches a widget
// that now belongs to another window.
bool DropRouter::Live() const { return target_ && widget_ && widget_->hwnd() == hwnd_; }

Qt::DropAction DropRouter::ActionFor(DWORD effect, const QDropEvent& event) {
  // If the target answers copy while the source offers copy and move and proposes move, wanted is
  // copy alone. The proposal then fails the test and the loop returns copy.
  Qt::DropActions wanted = ToDropActions(effect) & event.possibleActions();
  if (wanted & event.proposedAction()) return event.proposedAction();
  for (Qt::DropAction a : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction})
    if (wanted & a) return a;
  return Qt::IgnoreAction;
}

POINT DropRouter::ScreenPoint(const QDropEvent& event) const {
  // Widget coordinates are the window's client coordinates: the window layer maps them.
  QPoint local = event.position().toPoint();
  POINT p{local.x(), local.y()};
  ClientToScreen(hwnd_, &p);
  return p;
}

bool DropRouter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::DragLeave: break;
    default: return QObject::eventFilter(watched, event);
  }
  // Returning false lets the widget handle the event itself when there is no live target.
  if (watched != widget_ || !Live()) return false;
  // The target may revoke itself (and so disarm this router) from inside any of these calls.
  win32::DropTarget* target = target_;
  // Must come before the cast below: QDragLeaveEvent does not derive from QDropEvent, while the
  // enter and move events do.
  if (event->type() == QEvent::DragLeave) {
    target->DragLeave();
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  win32::DragData data = FromMimeData(drop->mimeData());
  DWORD keyState = KeyState(drop->buttons(), drop->modifiers());
  DWORD allowed = ToDropEffects(drop->possibleActions());
  POINT screen = ScreenPoint(*drop);
  DWORD effect = DROPEFFECT_NONE;
  switch (event->type()) {
    case QEvent::DragEnter: effect = target->DragEnter(data, keyState, allowed, screen); break;
    case QEvent::DragMove: effect = target->DragOver(data, keyState, allowed, screen); break;
    // Only Drop can get here, since the other event types have been dealt with.
    default: effect = target->Drop(data, keyState, allowed, screen); break;
  }
  // ActionFor is static and reads no member, so it does not matter if the target disarmed the
  // router during the call.
  Qt::DropAction action = ActionFor(effect, *drop);
  if (event->type() == QEvent::DragEnter) {
    // Accepted whatever the answer, so that the moves that follow reach the target: over
    // another point of the window it may answer differently.
    drop->setDropAction(action);
    drop->accept();
    return true;
  }
  if (action == Qt::IgnoreAction) {
    drop->ignore();
  } else {
    // The action is set explicitly and confirmed with accept(), as acceptProposedAction() would
    // put the proposed action back.
    drop->setDropAction(action);
    drop->accept();
  }
  return true;
}

}  // namespace gui
