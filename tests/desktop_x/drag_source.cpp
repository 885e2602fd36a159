// A second program for the desktop's real-drag test: a small window that, when the left button
// is pressed on it, starts a drag offering its arguments as a text/uri-list of local files (as
// a file manager does), and ends when the drag is over, printing the action taken.
//
//   qx_drag_source <x> <y> <file>...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <cstdio>

namespace {

class Source : public QWidget {
 public:
  explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) {
    setWindowTitle(QStringLiteral("qx-drag-source"));
    setFixedSize(120, 120);
    setStyleSheet(QStringLiteral("background: #3a7;"));
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    std::printf("drag ended: %d\n", static_cast<int>(action));
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  QList<QUrl> urls_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) {
    std::fprintf(stderr, "usage: qx_drag_source <x> <y> <file>...\n");
    return 2;
  }
  QList<QUrl> urls;
  for (int i = 3; i < argc; ++i) urls.push_back(QUrl::fromLocalFile(QString::fromLocal8Bit(argv[i])));
  Source source(urls);
  source.move(std::atoi(argv[1]), std::atoi(argv[2]));
  source.show();
  std::printf("ready\n");
  std::fflush(stdout);
  QTimer::singleShot(60000, &app, &QApplication::quit);  // never outlives a broken test
  return app.exec();
}
