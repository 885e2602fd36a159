#include "gui/qt_browser_view.h"

#include <unistd.h>

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cstdlib>

#include "gui/qt_canvas.h"

namespace gui {
namespace {

constexpr qint64 kMaxPlainDocument = 4 * 1024 * 1024;

bool AllowedScheme(const QUrl& url, bool mainFrame) {
  QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"))
    return true;
  if (scheme == QLatin1String("about")) return url.path() == QLatin1String("blank");
  // Inline content of a page stays inside the engine; a page may not become one.
  return !mainFrame && (scheme == QLatin1String("data") || scheme == QLatin1String("blob"));
}

QUrl ToQUrl(const std::wstring& url) { return QUrl(ToQString(url), QUrl::TolerantMode); }

// A page that loads only the addresses a browser view may load and opens no windows.
class GuardedPage : public QWebEnginePage {
 public:
  explicit GuardedPage(QObject* parent) : QWebEnginePage(parent) {
    QWebEngineSettings* s = settings();
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
    return AllowedScheme(url, isMainFrame);
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

// What outlives the view for the engine's late answers (the document text comes later).
struct LoadState {
  std::wstring document;
  win32::BrowserView::Callbacks callbacks;
};

class WebEngineBrowserView : public win32::BrowserView {
 public:
  WebEngineBrowserView(QWidget* parent, Callbacks callbacks)
      : view_(new QWebEngineView(parent)), state_(std::make_shared<LoadState>()) {
    state_->callbacks = std::move(callbacks);
    view_->setPage(new GuardedPage(view_));
    std::weak_ptr<LoadState> weak = state_;
    QPointer<QWebEngineView> view = view_;
    QObject::connect(view_, &QWebEngineView::loadFinished, view_, [weak, view](bool ok) {
      if (!view) return;
      QString url = view->url().toString();
      view->page()->toHtml([weak, url, ok](const QString& html) {
        auto state = weak.lock();
        if (!state) return;
        state->document = FromQString(html);
        auto finished = state->callbacks.loadFinished;
        if (finished) finished(FromQString(url), ok);
      });
    });
  }
  ~WebEngineBrowserView() override {
    if (!view_) return;
    view_->hide();
    view_->deleteLater();
  }
  void SetGeometry(const RECT& r) override {
    if (view_) view_->setGeometry(ToQRect(r));
  }
  void Show(bool show) override {
    if (view_) view_->setVisible(show);
  }
  bool Navigate(const std::wstring& url) override {
    if (!view_ || !win32::IsBrowsableUrl(url)) return false;
    view_->load(ToQUrl(url));
    return true;
  }
  std::wstring CurrentUrl() const override { return view_ ? FromQString(view_->url().toString()) : std::wstring(); }
  std::wstring DocumentText() const override { return state_->document; }

 private:
  QPointer<QWebEngineView> view_;
  std::shared_ptr<LoadState> state_;
};

// Without the web engine: the address in a panel; file documents are read as UTF-8 text.
class PlainBrowserView : public win32::BrowserView {
 public:
  PlainBrowserView(QWidget* parent, Callbacks callbacks) : label_(new QLabel(parent)), callbacks_(std::move(callbacks)) {
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    label_->setAutoFillBackground(true);
    label_->setStyleSheet(QStringLiteral("QLabel { background: #F4F6F8; color: #334; border: 1px solid #C8CED6; }"));
    label_->setText(QStringLiteral("about:blank"));
  }
  ~PlainBrowserView() override {
    if (!label_) return;
    label_->hide();
    label_->deleteLater();
  }
  void SetGeometry(const RECT& r) override {
    if (label_) label_->setGeometry(ToQRect(r));
  }
  void Show(bool show) override {
    if (label_) label_->setVisible(show);
  }
  bool Navigate(const std::wstring& url) override {
    if (!win32::IsBrowsableUrl(url)) return false;
    url_ = url;
    document_.clear();
    QUrl q = ToQUrl(url);
    bool ok = true;
    if (q.isLocalFile()) {
      QFile file(q.toLocalFile());
      ok = file.open(QIODevice::ReadOnly) && file.size() <= kMaxPlainDocument;
      if (ok) document_ = FromQString(QString::fromUtf8(file.readAll()));
    }
    if (label_) label_->setText(q.toString());
    if (callbacks_.loadFinished) callbacks_.loadFinished(url_, ok);
    return true;
  }
  std::wstring CurrentUrl() const override { return url_; }
  std::wstring DocumentText() const override { return document_; }

 private:
  QPointer<QLabel> label_;
  Callbacks callbacks_;
  std::wstring url_;
  std::wstring document_;
};

}  // namespace

bool WebEngineUsable() {
  if (std::getenv("QX_PLAIN_BROWSER")) return false;
  const char* noSandbox = std::getenv("QTWEBENGINE_DISABLE_SANDBOX");
  if (geteuid() == 0 && !(noSandbox && *noSandbox == '1')) return false;
  return true;
}

std::unique_ptr<win32::BrowserView> CreateBrowserView(QWidget* parent, win32::BrowserView::Callbacks callbacks) {
  if (!parent) return nullptr;
  std::unique_ptr<win32::BrowserView> view;
  if (WebEngineUsable()) view = std::make_unique<WebEngineBrowserView>(parent, std::move(callbacks));
  else view = std::make_unique<PlainBrowserView>(parent, std::move(callbacks));
  view->Show(true);
  return view;
}

}  // namespace gui
