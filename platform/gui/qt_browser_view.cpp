#include "gui/qt_browser_view.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QOpenGLContext>
#include <QPointer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

#include "gui/qt_canvas.h"
#include "gui/web_engine_module.h"

// Qt GUI's setter of the context that every other GL context shares with. Qt exports it for its
// own modules (the web engine among them) without declaring it in a public header.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace gui {
namespace {

constexpr qint64 kMaxPlainDocument = 4 * 1024 * 1024;

QUrl ToQUrl(const std::wstring& url) { return QUrl(ToQString(url), QUrl::TolerantMode); }

// The web engine draws through a GL context that all contexts share. The application object would
// make it at start when asked to, but on an X server that loads the GL driver (tens of MiB) into
// every start, so it is made here, the first time a page needs the engine, as Qt itself makes it.
void ShareGlContexts() {
  {
    // Qt warns that the attribute belongs before the application object; here it is meant. Other
    // threads' messages pass on to the handler that was there (one that comes while the filter
    // is being put in, before that handler is known, is dropped).
    static std::atomic<QtMessageHandler> passOn{nullptr};
    passOn.store(qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
      if (text.contains(QLatin1String("AA_ShareOpenGLContexts"))) return;
      if (QtMessageHandler next = passOn.load()) next(type, context, text);
    }));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(passOn.load());
  }
  if (QOpenGLContext::globalShareContext()) return;
  auto* shared = new QOpenGLContext;  // lives as long as the process, as the application object's would
  if (!shared->create()) std::fprintf(stderr, "web views: no shared GL context; the engine draws without one\n");
  qt_gl_set_global_share_context(shared);
}

// The web-engine module, loaded once on first use: beside the program, else where the build
// put it. Null when it is not there or cannot load.
QxCreateWebEngineViewFn WebEngineFactory() {
  static QxCreateWebEngineViewFn factory = []() -> QxCreateWebEngineViewFn {
    ShareGlContexts();
    std::string candidates[] = {QCoreApplication::applicationDirPath().toStdString() + "/libqx_webengine.so",
#ifdef QX_WEBENGINE_MODULE_PATH
                                QX_WEBENGINE_MODULE_PATH
#endif
    };
    for (const std::string& path : candidates) {
      if (path.empty()) continue;
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) continue;
      if (auto* entry = reinterpret_cast<QxCreateWebEngineViewFn>(dlsym(module, QX_WEB_ENGINE_ENTRY))) return entry;
    }
    std::fprintf(stderr, "web views: the web-engine module is not available; addresses are shown as text\n");
    return nullptr;
  }();
  return factory;
}

// Without the web engine: the address in a panel; file documents are read as UTF-8 text.
class PlainBrowserView : public win32::BrowserView {
 public:
  PlainBrowserView(QWidget* parent, Callbacks callbacks)
      : label_(new QLabel(parent)), callbacks_(std::move(callbacks)) {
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
  if (WebEngineUsable()) {
    if (QxCreateWebEngineViewFn create = WebEngineFactory()) view.reset(create(parent, &callbacks));
  }
  if (!view) view = std::make_unique<PlainBrowserView>(parent, std::move(callbacks));
  view->Show(true);
  return view;
}

}  // namespace gui
