/*
 * Draws the window layer's canvas calls with a QPainter and supplies its pictures, text fields,
 * browser views, text measuring and screen grabs. Drawing is immediate until a picture is met
 * whose pixels are still being decoded; from then on calls are queued in recorded_ so that their
 * order holds, and Finish plays them, waiting for pixels where needed. The painter must therefore
 * outlive Finish, and the queued closures own copies of their arguments. Rectangles arrive with
 * exclusive right and bottom edges and pass through ToQRect.
 */
#include "gui/qt_canvas.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QPainterPath>
#include <QTextOption>

#include "gui/fonts.h"
#include "gui/host_widget.h"
#include "gui/picture_files.h"
#include "gui/qt_backend.h"
#include "gui/qt_browser_view.h"
#include "gui/qt_text_field.h"
#include "win32/codepage.h"

namespace gui {

// The view need not end in a null character, so its length is passed along.
QString ToQString(std::wstring_view text) {
  return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::wstring FromQString(const QString& text) { return text.toStdWString(); }

// QRect's own right() and bottom() are inclusive: {10, 20, 110, 70} becomes 100 by 50 with right()
// 109, hence the + 1 wherever an edge is computed in this code.
QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

QFont ToQFont(const win32::FontSpec& fontSpec) {
  QFont font;
  if (!fontSpec.face.empty()) font.setFamilies(InstalledFamiliesFor(ToQString(fontSpec.face)));
  // Sizes are pixels, not points; zero or a negative size falls back to 12. An empty face leaves
  // Qt's default family.
  font.setPixelSize(fontSpec.size > 0 ? fontSpec.size : 12);
  font.setBold(fontSpec.bold);
  font.setUnderline(fontSpec.underline);
  font.setItalic(fontSpec.italic);
  return font;
}

namespace {

// fromRgba keeps the alpha byte, which QColor's constructor from a QRgb would ignore.
QColor ToQColor(DWORD argb) { return QColor::fromRgba(static_cast<QRgb>(argb)); }

// Center wins over right and bottom when both bits are set, and DT_SINGLELINE switches wrapping
// off. Unless DT_NOPREFIX is given, an ampersand underlines the next character.
int AlignmentOf(UINT format) {
  int flags = 0;
  if (format & DT_CENTER) flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT) flags |= Qt::AlignRight;
  else flags |= Qt::AlignLeft;
  if (format & DT_VCENTER) flags |= Qt::AlignVCenter;
  else if (format & DT_BOTTOM) flags |= Qt::AlignBottom;
  else flags |= Qt::AlignTop;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) flags |= Qt::TextWordWrap;
  if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
  return flags;
}

void DrawPatch(QPainter& p, const QImage& image, const QRect& dest, const QRect& source, bool tiledX, bool tiledY) {
  if (dest.isEmpty() || source.isEmpty()) return;
  if (!tiledX && !tiledY) {
    p.drawImage(dest, image, source);
    return;
  }
  // An axis that is not tiled takes one step over the whole destination and scales the source. A
  // tiled one repeats at source size and cuts the last tile: a 10 pixel source over 25 pixels
  // draws 10, 10 and 5, the last from the source's first 5 columns.
  int stepX = tiledX ? source.width() : dest.width();
  int stepY = tiledY ? source.height() : dest.height();
  for (int y = dest.top(); y <= dest.bottom(); y += stepY) {
    for (int x = dest.left(); x <= dest.right(); x += stepX) {
      int w = std::min(stepX, dest.right() + 1 - x);
      int h = std::min(stepY, dest.bottom() + 1 - y);
      QRect src(source.left(), source.top(), tiledX ? w : source.width(), tiledY ? h : source.height());
      p.drawImage(QRect(x, y, w, h), image, src);
    }
  }
}

}  // namespace

QtImage::QtImage(QImage image) : size_(image.size()) {
  std::promise<QImage> ready;
  // A future that is ready from the start lets DrawImage treat decoded and still decoding pictures
  // alike.
  ready.set_value(std::move(image));
  pixels_ = ready.get_future().share();
}

// Once something is queued, everything after it must queue too, or it would be painted beneath the
// picture still waiting.
template <typename Draw>
void QtCanvas::Do(Draw&& draw) {
  if (recorded_.empty()) draw();
  else recorded_.emplace_back(std::forward<Draw>(draw));
}

void QtCanvas::Finish() {
  // Moved out first: what is played draws now and records nothing.
  std::vector<std::function<void()>> recorded = std::move(recorded_);
  recorded_.clear();
  for (auto& draw : recorded) draw();
}

void QtCanvas::FillRect(const RECT& rect, DWORD argb) {
  Do([this, rect, argb] { painter_.fillRect(ToQRect(rect), ToQColor(argb)); });
}

void QtCanvas::FrameRect(const RECT& rect, int penWidth, DWORD argb) {
  if (penWidth <= 0) return;
  Do([this, rect, penWidth, argb] {
    QRect r = ToQRect(rect);
    QColor c = ToQColor(argb);
    painter_.fillRect(QRect(r.left(), r.top(), r.width(), penWidth), c);
    // The frame lies inside the rectangle: with bottom edge 20 and a pen of 2 this bar covers rows
    // 18 and 19.
    painter_.fillRect(QRect(r.left(), r.bottom() + 1 - penWidth, r.width(), penWidth), c);
    painter_.fillRect(QRect(r.left(), r.top(), penWidth, r.height()), c);
    painter_.fillRect(QRect(r.right() + 1 - penWidth, r.top(), penWidth, r.height()), c);
  });
}

void QtCanvas::FillRoundRect(const RECT& rect, int radiusX, int radiusY, DWORD argb) {
  Do([this, rect, radiusX, radiusY, argb] {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(ToQColor(argb));
    // The values passed in are full corner diameters, so 12 gives Qt a radius of 6.
    painter_.drawRoundedRect(ToQRect(rect), radiusX / 2.0, radiusY / 2.0);
    painter_.restore();
  });
}

void QtCanvas::FrameRoundRect(const RECT& rect, int radiusX, int radiusY, int penWidth, DWORD argb) {
  Do([this, rect, radiusX, radiusY, penWidth, argb] {
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setPen(QPen(ToQColor(argb), penWidth));
    painter_.setBrush(Qt::NoBrush);
    // A pen is centred on its path; moving the path in by half the pen width keeps the outer edge
    // of the stroke on the rectangle.
    QRectF r = QRectF(ToQRect(rect)).adjusted(penWidth / 2.0, penWidth / 2.0, -penWidth / 2.0, -penWidth / 2.0);
    painter_.drawRoundedRect(r, radiusX / 2.0, radiusY / 2.0);
    painter_.restore();
  });
}

void QtCanvas::DrawLine(POINT from, POINT to, int penWidth, DWORD argb) {
  Do([this, from, to, penWidth, argb] {
    painter_.save();
    painter_.setPen(QPen(ToQColor(argb), penWidth));
    painter_.drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
    painter_.restore();
  });
}

void QtCanvas::DrawImage(const win32::Image& image, const RECT& dest, const RECT& source, const RECT& corners,
                         BYTE fade, bool tiledX, bool tiledY) {
  const auto& picture = static_cast<const QtImage&>(image);
  // The closure holds its own handle on the pixels, because the caller's image may be released
  // before Finish plays it.
  auto draw = [this, pixels = picture.pixels(), dest, source, corners, fade, tiledX, tiledY] {
    // Blocks until the decoding is done. A picture that failed to decode is null, so the clipped
    // source below is empty and nothing is drawn.
    const QImage& img = pixels.get();
    QRect d = ToQRect(dest);
    QRect s = ToQRect(source).intersected(img.rect());
    if (d.isEmpty() || s.isEmpty()) return;
    painter_.save();
    painter_.setOpacity(fade / 255.0);
    int l = corners.left, t = corners.top, r = corners.right, b = corners.bottom;
    // Corners that do not fit into the source or the destination would overlap, so the picture is
    // then drawn as a single patch.
    if (l + r > s.width() || t + b > s.height() || l + r > d.width() || t + b > d.height()) l = t = r = b = 0;
    if (l == 0 && t == 0 && r == 0 && b == 0) {
      DrawPatch(painter_, img, d, s, tiledX, tiledY);
    } else {
      // Nine patches: corners keep their size, edges stretch along one axis, the middle both.
      int dx[4] = {d.left(), d.left() + l, d.right() + 1 - r, d.right() + 1};
      int dy[4] = {d.top(), d.top() + t, d.bottom() + 1 - b, d.bottom() + 1};
      int sx[4] = {s.left(), s.left() + l, s.right() + 1 - r, s.right() + 1};
      int sy[4] = {s.top(), s.top() + t, s.bottom() + 1 - b, s.bottom() + 1};
      // Neighbouring cuts bound each patch: from 0 to 100 with corners of 10 the cuts are 0, 10,
      // 90 and 100, giving pixels 0 to 9, 10 to 89 and 90 to 99. A zero corner makes an empty
      // patch, which DrawPatch skips.
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
          DrawPatch(painter_, img, QRect(QPoint(dx[col], dy[row]), QPoint(dx[col + 1] - 1, dy[row + 1] - 1)),
                    QRect(QPoint(sx[col], sy[row]), QPoint(sx[col + 1] - 1, sy[row + 1] - 1)), tiledX && col == 1,
                    tiledY && row == 1);
    }
    painter_.restore();
  };
  // The first undecoded picture starts the queue; a decoded one is drawn at once or joins a queue
  // that already exists.
  if (recorded_.empty() && !picture.decoded()) recorded_.emplace_back(std::move(draw));  // from here on
  else Do(std::move(draw));
}

void QtCanvas::DrawText(std::wstring_view text, const RECT& rect, const win32::FontSpec& font, DWORD argb,
                        UINT format) {
  QRect r = ToQRect(rect);
  if (r.isEmpty() || text.empty()) return;
  // The font and the eliding are worked out now, on the main thread; only the drawing waits.
  QFont f = ToQFont(font);
  QString s = ToQString(text);
  if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
    QFontMetrics fm(f);
    if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
      // Wrap, then elide the last line that fits.
      QRect bound = fm.boundingRect(r, AlignmentOf(format), s);
      if (bound.height() > r.height()) {
        // An estimate of the room for text: a height of 40 with lines of 18 gives 2 lines, and at
        // width 100 with an average character of 7 the text is cut to 193 pixels.
        int lines = std::max(1, r.height() / std::max(1, fm.height()));
        s = fm.elidedText(s, Qt::ElideRight, r.width() * lines - fm.averageCharWidth());
      }
    } else {
      s = fm.elidedText(s, Qt::ElideRight, r.width());
    }
  }
  // Qt breaks the line at a newline even without word wrap, so a space takes its place.
  if (format & DT_SINGLELINE) s.replace(QLatin1Char('\n'), QLatin1Char(' '));
  Do([this, r, f, argb, format, s] {
    painter_.save();
    painter_.setFont(f);
    painter_.setPen(ToQColor(argb));
    painter_.drawText(r, AlignmentOf(format), s);
    painter_.restore();
  });
}

void QtCanvas::PushClip(const RECT& rect, int roundX, int roundY) {
  Do([this, rect, roundX, roundY] {
    painter_.save();
    // Counted when the clip is really applied, not when it is queued, so that the depth matches
    // the painter's saved states during playback.
    ++clipDepth_;
    if (roundX > 0 || roundY > 0) {
      QPainterPath path;
      path.addRoundedRect(QRectF(ToQRect(rect)), roundX / 2.0, roundY / 2.0);
      painter_.setClipPath(path, Qt::IntersectClip);
    } else {
      painter_.setClipRect(ToQRect(rect), Qt::IntersectClip);
    }
  });
}

void QtCanvas::PopClip() {
  Do([this] {
    // An extra pop is ignored; restoring here would undo a state that PushClip did not save.
    if (clipDepth_ == 0) return;
    --clipDepth_;
    painter_.restore();
  });
}

std::unique_ptr<win32::TextField> QtGraphics::CreateTextField(HWND parent, win32::TextField::Callbacks callbacks) {
  HostWidget* host = QtBackend::Instance().WidgetOf(parent);
  if (!host) return nullptr;
  return std::make_unique<QtTextField>(host, std::move(callbacks));
}

std::unique_ptr<win32::BrowserView> QtGraphics::CreateBrowserView(HWND parent,
                                                                  win32::BrowserView::Callbacks callbacks) {
  // An unknown parent gives a null widget, for which the called function returns null.
  return gui::CreateBrowserView(QtBackend::Instance().WidgetOf(parent), std::move(callbacks));
}

std::shared_ptr<win32::Image> QtGraphics::LoadImage(const std::wstring& path, DWORD maskColor) {
  return LoadPictureFile(win32::ToSystemPath(path), maskColor);
}

std::shared_ptr<win32::Image> QtGraphics::LoadImageData(const std::string& bytes, DWORD maskColor) {
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return nullptr;
  return std::make_shared<QtImage>(WithMask(std::move(image), maskColor));
}

SIZE QtGraphics::MeasureText(std::wstring_view text, const win32::FontSpec& font, int maxWidth, UINT format) {
  QFontMetrics fm(ToQFont(font));
  QString s = ToQString(text);
  QRect bound;
  if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && maxWidth > 0) {
    // The height is merely large enough not to limit the wrapped text; the rectangle that comes
    // back is the space used.
    bound = fm.boundingRect(QRect(0, 0, maxWidth, 100000), AlignmentOf(format), s);
  } else {
    bound = QRect(0, 0, fm.horizontalAdvance(s), fm.height());
  }
  return SIZE{bound.width(), bound.height()};
}

}  // namespace gui

namespace gui {

bool QtGraphics::GrabPrimaryScreen(win32::Pixels& pixels) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  QImage image = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return false;
  pixels.width = image.width();
  pixels.height = image.height();
  pixels.argb.resize(static_cast<size_t>(pixels.width) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    // Rows are packed without gaps: pixel (x, y) ends up at index y * width + x.
    std::copy(row, row + pixels.width, pixels.argb.begin() + static_cast<ptrdiff_t>(y) * pixels.width);
  }
  return true;
}

}  // namespace gui
