#include "gui/qt_desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "gui/qt_canvas.h"
#include "gui/qt_drag_drop.h"
#include "win32/codepage.h"
#include "win32/ole.h"
#include "win32/shellapi.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace gui {
namespace {

constexpr int kDragPumpMs = 10;       // window messages and timers keep running during a drag
constexpr int kMessagesPerPump = 64;  // at most this many per tick, so Qt's drag stays live

bool OnGuiThread() { return qApp && QThread::currentThread() == qApp->thread(); }

// Runs a box modally the way the system's own modal boxes do: the thread's message loop goes on
// while the box is up, so what workers post or send to the program's windows is still handled
// (a worker inside SendMessage never waits for the user to close a box). A quit request ends the
// box and is posted again for the loop that runs around it.
int RunModal(QDialog& dialog) {
  bool finished = false;
  QObject::connect(&dialog, &QDialog::finished, [&finished] {
    finished = true;
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);  // wakes the loop below
  });
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  while (!finished) {
    MSG msg;
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      dialog.reject();
      break;
    }
    if (got < 0) break;
    DispatchMessageW(&msg);
  }
  return dialog.result();
}

// The top-level widget of a window, as the parent of a dialog; null for none.
QWidget* DialogParent(HWND owner) {
  HostWidget* w = owner ? QtBackend::Instance().WidgetOf(owner) : nullptr;
  return w ? w->window() : nullptr;
}

QString SystemPath(const std::wstring& path) { return QString::fromStdString(win32::ToSystemPath(path)); }

// Where a file picker opens: the folder asked for, else the user's home (never the folder the
// process happened to be started in).
QString PickerFolder(const std::wstring& folder) { return folder.empty() ? QDir::homePath() : SystemPath(folder); }

QIcon IconOfPicture(const std::shared_ptr<win32::Image>& picture) {
  if (auto* q = dynamic_cast<const QtImage*>(picture.get()); q && !q->image().isNull())
    return QIcon(QPixmap::fromImage(q->image()));
  return QtDesktopServices::ProgramIcon();
}

// The box the program's icon falls back to: a blue rounded square with a white lid line.
QIcon DrawnProgramIcon() {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x2D, 0x7B, 0xE5));
  p.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
  p.setPen(QPen(Qt::white, 3));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(9, 13, 14, 11));
  p.drawLine(QPointF(7, 10), QPointF(25, 10));
  return QIcon(pixmap);
}

// The document a file type's icon falls back to when the desktop's icon theme has none: a white
// page with a folded corner, as the system shows a file of a type it does not know.
QImage DrawnDocumentIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal unit = size / 16.0;
  const qreal left = 3 * unit, right = 13 * unit, top = 1 * unit, bottom = 15 * unit, fold = 4 * unit;
  QPainterPath page;
  page.moveTo(left, top);
  page.lineTo(right - fold, top);
  page.lineTo(right, top + fold);
  page.lineTo(right, bottom);
  page.lineTo(left, bottom);
  page.closeSubpath();
  p.setPen(QPen(QColor(0x8A, 0x94, 0xA6), qMax<qreal>(1.0, unit * 0.75)));
  p.setBrush(Qt::white);
  p.drawPath(page);
  p.drawPolyline(
      QPolygonF({QPointF(right - fold, top), QPointF(right - fold, top + fold), QPointF(right, top + fold)}));
  p.setPen(QPen(QColor(0xB8, 0xC0, 0xCC), qMax<qreal>(1.0, unit * 0.75)));
  for (int line = 0; line < 3; ++line) {
    const qreal y = (7 + 2.5 * line) * unit;
    p.drawLine(QPointF(left + 2 * unit, y), QPointF(right - 2 * unit, y));
  }
  return image;
}

QMessageBox::StandardButtons ButtonsOf(UINT type, std::vector<QMessageBox::StandardButton>* order) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: *order = {QMessageBox::Ok, QMessageBox::Cancel}; break;
    case MB_ABORTRETRYIGNORE: *order = {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}; break;
    case MB_YESNOCANCEL: *order = {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}; break;
    case MB_YESNO: *order = {QMessageBox::Yes, QMessageBox::No}; break;
    case MB_RETRYCANCEL: *order = {QMessageBox::Retry, QMessageBox::Cancel}; break;
    default: *order = {QMessageBox::Ok}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (auto b : *order) buttons |= b;
  return buttons;
}

QMessageBox::Icon IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int ResultOf(QMessageBox::StandardButton b) {
  switch (b) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return 0;
  }
}

// What a box closed without a button answers: its cancel button, else its last button.
int DismissedResult(UINT type) {
  std::vector<QMessageBox::StandardButton> order;
  QMessageBox::StandardButtons buttons = ButtonsOf(type, &order);
  if (buttons & QMessageBox::Cancel) return IDCANCEL;
  return ResultOf(order.back());
}

}  // namespace

QtDesktopServices& QtDesktopServices::Instance() {
  static auto* services = new QtDesktopServices;  // lives until the process ends
  return *services;
}

QIcon QtDesktopServices::ProgramIcon() {
  static const QIcon icon = [] {
    QString file = QCoreApplication::applicationDirPath() + QStringLiteral("/skin/QXDeskhive.png");
    if (QFileInfo::exists(file)) {
      QIcon fromFile(file);
      if (!fromFile.isNull()) return fromFile;
    }
    if (!QApplication::windowIcon().isNull()) return QApplication::windowIcon();
    return DrawnProgramIcon();
  }();
  return icon;
}

// --- Notification-area icon ------------------------------------------------------------------

bool QtDesktopServices::AddTrayIcon(const win32::TrayIcon& record) {
  if (!OnGuiThread() || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
  auto key = std::make_pair(record.owner, record.id);
  if (trays_.count(key)) return false;  // NIM_ADD of an icon that exists fails
  auto* icon = new QSystemTrayIcon(IconOfPicture(record.picture));
  icon->setToolTip(ToQString(record.tip));
  trays_[key] = Tray{icon, record.callbackMessage};
  HWND owner = record.owner;
  UINT id = record.id;
  QObject::connect(icon, &QSystemTrayIcon::activated, icon, [this, owner, id](QSystemTrayIcon::ActivationReason why) {
    auto it = trays_.find(std::make_pair(owner, id));
    if (it == trays_.end() || !it->second.callbackMessage) return;
    UINT mouse = 0;
    switch (why) {
      case QSystemTrayIcon::Trigger: mouse = WM_LBUTTONDOWN; break;
      case QSystemTrayIcon::Context: mouse = WM_RBUTTONUP; break;
      case QSystemTrayIcon::DoubleClick: mouse = WM_LBUTTONDBLCLK; break;
      case QSystemTrayIcon::MiddleClick: mouse = WM_MBUTTONUP; break;
      default: return;
    }
    PostMessageW(owner, it->second.callbackMessage, id, static_cast<LPARAM>(mouse));
  });
  icon->show();
  return true;
}

bool QtDesktopServices::ModifyTrayIcon(const win32::TrayIcon& record) {
  if (!OnGuiThread()) return false;
  auto it = trays_.find(std::make_pair(record.owner, record.id));
  if (it == trays_.end()) return false;
  // Only what the record carries changes (the caller's flags left the rest empty).
  if (record.picture) it->second.icon->setIcon(IconOfPicture(record.picture));
  if (!record.tip.empty()) it->second.icon->setToolTip(ToQString(record.tip));
  if (record.callbackMessage) it->second.callbackMessage = record.callbackMessage;
  return true;
}

bool QtDesktopServices::DeleteTrayIcon(HWND owner, UINT id) {
  if (!OnGuiThread()) return false;
  auto it = trays_.find(std::make_pair(owner, id));
  if (it == trays_.end()) return false;
  it->second.icon->hide();
  it->second.icon->deleteLater();  // it may be inside its own activation
  trays_.erase(it);
  return true;
}

QSystemTrayIcon* QtDesktopServices::TrayIconOf(HWND owner, UINT id) const {
  auto it = trays_.find(std::make_pair(owner, id));
  return it == trays_.end() ? nullptr : it->second.icon;
}

// --- Clipboard -------------------------------------------------------------------------------

bool QtDesktopServices::SetClipboardText(const std::wstring& text) {
  if (!OnGuiThread()) return false;
  QGuiApplication::clipboard()->setText(ToQString(text));
  return true;
}

std::optional<std::wstring> QtDesktopServices::ClipboardText() {
  if (!OnGuiThread()) return std::nullopt;
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  if (!mime || !mime->hasText()) return std::nullopt;
  return FromQString(mime->text());
}

// --- Pickers and the message box -------------------------------------------------------------

QStringList ToQtNameFilters(const std::vector<win32::FileFilter>& filters) {
  static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QStringList out;
  for (const auto& f : filters) {
    QStringList patterns;
    for (const auto& p : f.patterns) patterns << (p == L"*.*" ? QStringLiteral("*") : ToQString(p));
    if (patterns.isEmpty()) continue;
    // Qt reads the patterns from the last parentheses of the label: put them there its way.
    QString label = ToQString(f.label).remove(trailingPatterns).trimmed();
    if (label.isEmpty()) label = patterns.join(QLatin1Char(' '));
    out << QStringLiteral("%1 (%2)").arg(label, patterns.join(QLatin1Char(' ')));
  }
  return out;
}

std::optional<std::wstring> QtDesktopServices::ChooseFolder(HWND owner, const std::wstring& title,
                                                            const std::wstring& initialFolder) {
  if (!OnGuiThread()) return std::nullopt;
  QFileDialog dialog(DialogParent(owner), ToQString(title), PickerFolder(initialFolder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  if (RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return FromQString(dialog.selectedFiles().front());
}

std::vector<std::wstring> QtDesktopServices::ChooseFiles(HWND owner, const std::wstring& title,
                                                         const std::vector<win32::FileFilter>& filters,
                                                         const std::wstring& initialFolder, bool multiple, bool save) {
  if (!OnGuiThread()) return {};
  QFileDialog dialog(DialogParent(owner), ToQString(title), PickerFolder(initialFolder));
  dialog.setOption(QFileDialog::DontResolveSymlinks);
  if (save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  }
  QStringList nameFilters = ToQtNameFilters(filters);
  if (!nameFilters.isEmpty()) dialog.setNameFilters(nameFilters);
  if (RunModal(dialog) != QDialog::Accepted) return {};
  std::vector<std::wstring> chosen;
  for (const QString& f : dialog.selectedFiles()) chosen.push_back(FromQString(f));
  return chosen;
}

int QtDesktopServices::MessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  if (!OnGuiThread()) return DismissedResult(type);
  std::vector<QMessageBox::StandardButton> order;
  QMessageBox::StandardButtons buttons = ButtonsOf(type, &order);
  QMessageBox box(IconOf(type), caption.empty() ? QStringLiteral("错误") : ToQString(caption), ToQString(text), buttons,
                  DialogParent(owner));
  size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  if (defaultIndex < order.size()) box.setDefaultButton(order[defaultIndex]);
  if (buttons & QMessageBox::Cancel) box.setEscapeButton(QMessageBox::Cancel);
  else if (order.size() == 1) box.setEscapeButton(order.front());
  if (type & (MB_TOPMOST | MB_SYSTEMMODAL)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  RunModal(box);
  QAbstractButton* clicked = box.clickedButton();
  int result = clicked ? ResultOf(box.standardButton(clicked)) : 0;
  return result ? result : DismissedResult(type);
}

// --- File-type icons -------------------------------------------------------------------------

std::shared_ptr<win32::Image> QtDesktopServices::FileTypeIcon(const std::wstring& extension, bool small) {
  if (!OnGuiThread() || extension.size() < 2 || extension[0] != L'.') return nullptr;
  // Names come from outside (a cloud listing can hold any number of made-up extensions), so the
  // cache is bounded: past its size it starts over.
  constexpr size_t kMaxCachedIcons = 256;
  auto& cached = fileTypeIcons_[small ? 1 : 0];
  if (auto it = cached.find(extension); it != cached.end()) return it->second;
  if (cached.size() >= kMaxCachedIcons) cached.clear();
  auto picture = LoadFileTypeIcon(extension, small);
  cached.emplace(extension, picture);
  return picture;
}

std::shared_ptr<win32::Image> QtDesktopServices::LoadFileTypeIcon(const std::wstring& extension, bool small) {
  const QString sample = QStringLiteral("file") + ToQString(extension);
  const int size = small ? 16 : 32;
  QIcon icon;
  QMimeType type = QMimeDatabase().mimeTypeForFile(sample, QMimeDatabase::MatchExtension);
  if (type.isValid() && !type.isDefault()) {
    icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  }
  if (icon.isNull()) icon = QFileIconProvider().icon(QFileInfo(sample));
  QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(size, size);
  if (pixmap.isNull()) return std::make_shared<QtImage>(DrawnDocumentIcon(size));
  QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.size() != QSize(size, size))
    image = image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return std::make_shared<QtImage>(std::move(image));
}

// --- Drag and drop ---------------------------------------------------------------------------

bool QtDesktopServices::RegisterDropTarget(HWND hwnd, win32::DropTarget* target) {
  if (!OnGuiThread() || !target) return false;
  HostWidget* widget = QtBackend::Instance().WidgetOf(hwnd);
  if (!widget) return false;
  auto it = routers_.find(hwnd);
  if (it != routers_.end()) {
    if (it->second && it->second->Live()) return false;  // one target per window
    if (it->second) {
      it->second->Disarm();
      it->second->deleteLater();
    }
    routers_.erase(it);
  }
  auto* router = new DropRouter(hwnd, target, widget);
  widget->installEventFilter(router);
  widget->setAcceptDrops(true);
  routers_[hwnd] = router;
  return true;
}

void QtDesktopServices::RevokeDropTarget(HWND hwnd) {
  if (!OnGuiThread()) return;
  auto it = routers_.find(hwnd);
  if (it == routers_.end()) return;
  if (DropRouter* router = it->second) {
    if (router->Live()) {
      if (HostWidget* widget = QtBackend::Instance().WidgetOf(hwnd)) {
        widget->removeEventFilter(router);
        widget->setAcceptDrops(false);
      }
    }
    router->Disarm();
    router->deleteLater();  // it may be inside its own event filter
  }
  routers_.erase(it);
}

void QtDesktopServices::PumpWindowMessages() {
  if (pumping_) return;
  pumping_ = true;
  MSG msg;
  for (int n = 0; n < kMessagesPerPump && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    if (msg.message == WM_QUIT) {
      // The program is ending: the drag is cancelled and the quit goes back for the outer loop.
      quitDuringDrag_ = true;
      quitCode_ = static_cast<int>(msg.wParam);
      QDrag::cancel();
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  pumping_ = false;
}

DWORD QtDesktopServices::DoDragDrop(HWND source, const win32::DragData& data, DWORD allowedEffects) {
  Qt::DropActions actions = ToDropActions(allowedEffects);
  if (!OnGuiThread() || dragging_ || !actions) return DROPEFFECT_NONE;
  QWidget* from = QtBackend::Instance().WidgetOf(source);
  if (!from) from = QApplication::activeWindow();
  if (!from && !QApplication::topLevelWidgets().isEmpty()) from = QApplication::topLevelWidgets().front();
  if (!from) return DROPEFFECT_NONE;

  QPointer<QDrag> drag = new QDrag(from);
  drag->setMimeData(ToMimeData(data));
  Qt::DropAction preferred = (actions & Qt::CopyAction)   ? Qt::CopyAction
                             : (actions & Qt::MoveAction) ? Qt::MoveAction
                                                          : Qt::LinkAction;
  QTimer pump;
  pump.setInterval(kDragPumpMs);
  QObject::connect(&pump, &QTimer::timeout, [this] { PumpWindowMessages(); });
  dragging_ = true;
  quitDuringDrag_ = false;
  pump.start();
  Qt::DropAction taken = drag->exec(actions, preferred);
  pump.stop();
  dragging_ = false;
  if (drag) drag->deleteLater();
  if (quitDuringDrag_) PostQuitMessage(quitCode_);
  return ToDropEffects(taken) & allowedEffects;
}

}  // namespace gui
