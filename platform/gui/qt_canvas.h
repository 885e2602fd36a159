#pragma once
// Drawing and pictures over QPainter and QImage.

#include <QImage>
#include <QPainter>
#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "win32/canvas.h"

namespace gui {

// A picture whose pixels are there, or still decoding on a worker (see picture_files.h); its size
// is known either way.
class QtImage : public win32::Image {
 public:
  explicit QtImage(QImage image);
  QtImage(QSize size, std::shared_future<QImage> pixels) : size_(size), pixels_(std::move(pixels)) {}
  int Width() const override { return size_.width(); }
  int Height() const override { return size_.height(); }
  // The pixels, waiting for the worker while it decodes them.
  const QImage& image() const { return pixels_.get(); }
  bool decoded() const { return pixels_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  const std::shared_future<QImage>& pixels() const { return pixels_; }

 private:
  QSize size_;
  std::shared_future<QImage> pixels_;
};

// Draws on the painter of one paint. Once the paint reaches a picture that is still decoding,
// it records the rest of the drawing and plays it in order at Finish, so that the pictures of
// one paint decode side by side while the paint goes on.
class QtCanvas : public win32::Canvas {
 public:
  explicit QtCanvas(QPainter& painter) : painter_(painter) {}
  ~QtCanvas() override { Finish(); }
  // Plays what was recorded, waiting for its pictures. The paint ends after it.
  void Finish();
  void FillRect(const RECT& rect, DWORD argb) override;
  void FrameRect(const RECT& rect, int penWidth, DWORD argb) override;
  void FillRoundRect(const RECT& rect, int radiusX, int radiusY, DWORD argb) override;
  void FrameRoundRect(const RECT& rect, int radiusX, int radiusY, int penWidth, DWORD argb) override;
  void DrawLine(POINT from, POINT to, int penWidth, DWORD argb) override;
  void DrawImage(const win32::Image& image, const RECT& dest, const RECT& source, const RECT& corners, BYTE fade,
                 bool tiledX, bool tiledY) override;
  void DrawText(std::wstring_view text, const RECT& rect, const win32::FontSpec& font, DWORD argb,
                UINT format) override;
  void PushClip(const RECT& rect, int roundX, int roundY) override;
  void PopClip() override;

 private:
  // Runs `draw` now, or records it while earlier drawing waits for a picture.
  template <typename Draw>
  void Do(Draw&& draw);

  QPainter& painter_;
  int clipDepth_ = 0;
  std::vector<std::function<void()>> recorded_;
};

class QtGraphics : public win32::Graphics {
 public:
  std::unique_ptr<win32::TextField> CreateTextField(HWND parent, win32::TextField::Callbacks callbacks) override;
  std::unique_ptr<win32::BrowserView> CreateBrowserView(HWND parent, win32::BrowserView::Callbacks callbacks) override;
  std::shared_ptr<win32::Image> LoadImage(const std::wstring& path, DWORD maskColor) override;
  std::shared_ptr<win32::Image> LoadImageData(const std::string& bytes, DWORD maskColor) override;
  SIZE MeasureText(std::wstring_view text, const win32::FontSpec& font, int maxWidth, UINT format) override;
  bool GrabPrimaryScreen(win32::Pixels& pixels) override;
};

QFont ToQFont(const win32::FontSpec& fontSpec);
QString ToQString(std::wstring_view text);
std::wstring FromQString(const QString& text);
QRect ToQRect(const RECT& r);

}  // namespace gui
