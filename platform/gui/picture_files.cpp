#include "gui/picture_files.h"

#include <QImageReader>
#include <QThreadPool>
#include <algorithm>
#include <fstream>
#include <future>
#include <new>

#include "gui/qt_canvas.h"

namespace gui {
namespace {

// The size a PNG file states in its header, read without a decoder; empty when it is no PNG.
QSize PngHeaderSize(const std::string& sysPath) {
  unsigned char header[24] = {};
  std::ifstream file(sysPath, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {};
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                             0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (!std::equal(std::begin(kSignature), std::end(kSignature), header)) return {};
  auto be32 = [&](int at) {
    return (unsigned{header[at]} << 24) | (unsigned{header[at + 1]} << 16) | (unsigned{header[at + 2]} << 8) |
           unsigned{header[at + 3]};
  };
  const unsigned width = be32(16), height = be32(20);
  if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return {};
  return QSize(static_cast<int>(width), static_cast<int>(height));
}

QImage Decode(const std::string& sysPath, DWORD maskColor) {
  return WithMask(QImage(QString::fromStdString(sysPath)), maskColor);
}

// The workers that decode: Qt's own pool, in which Qt converts large pictures without starting
// more threads, held to two: a first paint's pictures decode beside the UI thread's own work, and
// every further worker would keep a malloc arena of its own with what its decoding freed.
QThreadPool& Decoders() {
  static QThreadPool* pool = [] {
    QThreadPool* p = QThreadPool::globalInstance();
    p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 2));
    return p;
  }();
  return *pool;
}

}  // namespace

QImage WithMask(QImage image, DWORD maskColor) {
  if (image.isNull()) return image;
  image = image.convertToFormat(QImage::Format_ARGB32);
  if (maskColor == 0) return image;
  QRgb mask = static_cast<QRgb>(maskColor) | 0xFF000000u;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if ((line[x] | 0xFF000000u) == mask) line[x] = 0;
  }
  return image;
}

std::shared_ptr<QtImage> LoadPictureFile(const std::string& sysPath, DWORD maskColor) {
  const QSize size = PngHeaderSize(sysPath);
  if (size.isEmpty()) {  // another format: decoded here and now
    QImage image = Decode(sysPath, maskColor);
    return image.isNull() ? nullptr : std::make_shared<QtImage>(std::move(image));
  }
  auto decoded = std::make_shared<std::promise<QImage>>();
  std::shared_future<QImage> pixels = decoded->get_future().share();
  Decoders().start([decoded, sysPath, maskColor] {
    QImage image;
    try {
      image = Decode(sysPath, maskColor);
    } catch (const std::bad_alloc&) {  // a picture too large to hold: drawn as none
    }
    decoded->set_value(std::move(image));
  });
  return std::make_shared<QtImage>(size, std::move(pixels));
}

}  // namespace gui
