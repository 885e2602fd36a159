// The browser view over Qt WebEngine, built as a module that the window system loads on first
// use. It loads only http(s), file and about:blank addresses and opens no windows.

#include <QPointer>
#include <QRect>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>
#include <string>

#include "gui/web_engine_module.h"
#include "win32/canvas.h"

namespace {

QString ToQString(const std::wstring& text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}
std::wstring FromQString(const QString& text) { return text.toStdWString(); }
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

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
    if (!view_ || !AllowedScheme(ToQUrl(url), true)) return false;
    view_->load(ToQUrl(url));
    return true;
  }
  std::wstring CurrentUrl() const override { return view_ ? FromQString(view_->url().toString()) : std::wstring(); }
  std::wstring DocumentText() const override { return state_->document; }

 private:
  QPointer<QWebEngineView> view_;
  std::shared_ptr<LoadState> state_;
};

}  // namespace

extern "C" QX_WEB_ENGINE_EXPORT win32::BrowserView* QxCreateWebEngineView(QWidget* parent,
                                                                          win32::BrowserView::Callbacks* callbacks) {
  if (!parent || !callbacks) return nullptr;
  return new WebEngineBrowserView(parent, std::move(*callbacks));
}
