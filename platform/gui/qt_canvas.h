#pragma once
// Drawing and pictures over QPainter and QImage.

#include <QImage>
#include <QPainter>
#include <vector>

#include "win32/canvas.h"

namespace gui {

class QtImage : public win32::Image {
 public:
  explicit QtImage(QImage image) : image_(std::move(image)) {}
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  const QImage& image() const { return image_; }

 private:
  QImage image_;
};

class QtCanvas : public win32::Canvas {
 public:
  explicit QtCanvas(QPainter& painter) : painter_(painter) {}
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
  QPainter& painter_;
  int clipDepth_ = 0;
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
