#include <QImage>
#include <QPainter>
#include <fstream>
#include <gtest/gtest.h>

#include "gui/picture_files.h"
#include "gui/qt_backend.h"
#include "gui/qt_canvas.h"
#include "tests/platform/gui/start_test_gui.h"
#include "tests/support/temp_home.h"
#include "win32/windows.h"

namespace {

class PictureFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qxtest::StartTestGui(); }

  // A large picture, so that it is still decoding when the paint reaches it.
  std::string SavePicture(const char* name, QRgb color, int side = 1600) {
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    image.setPixel(0, 0, 0xFFFF00FF);  // the mask colour
    std::string path = (dir_.path() / name).string();
    EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
    return path;
  }

  qxtest::TempDir dir_;
};

// What is drawn after a picture that is still decoding lands over it, in the order drawn.
TEST_F(PictureFiles, DrawingAfterADecodingPictureKeepsItsOrder) {
  auto picture = gui::LoadPictureFile(SavePicture("big.png", 0xFF2060C0), 0xFFFF00FF);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 1600);
  EXPECT_EQ(picture->Height(), 1600);
  QImage target(100, 100, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    gui::QtCanvas canvas(painter);
    canvas.DrawImage(*picture, RECT{0, 0, 100, 100}, RECT{0, 0, 1600, 1600}, RECT{}, 255, false, false);
    canvas.PushClip(RECT{0, 0, 50, 100}, 0, 0);
    canvas.FillRect(RECT{0, 0, 100, 50}, 0xFF00FF00);
    canvas.PopClip();
    canvas.FillRect(RECT{90, 90, 100, 100}, 0xFFFF0000);
    canvas.Finish();
  }
  EXPECT_EQ(target.pixel(10, 10), 0xFF00FF00u);  // the clipped fill, over the picture
  EXPECT_EQ(target.pixel(70, 10), 0xFF2060C0u);  // outside the clip: the picture
  EXPECT_EQ(target.pixel(40, 70), 0xFF2060C0u);
  EXPECT_EQ(target.pixel(95, 95), 0xFFFF0000u);        // the last fill
  EXPECT_EQ(qAlpha(picture->image().pixel(0, 0)), 0);  // the mask applied on the worker
}

// A window's paint is drawn in full when EndPaint returns, pictures still decoding included:
// what the window does after EndPaint (such as announcing its first paint) sees it all.
struct PaintProbe {
  static inline std::shared_ptr<gui::QtImage> picture;
  static inline QImage* target = nullptr;
  static inline QRgb seenAfterEndPaint = 0;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, w, l);
    PAINTSTRUCT ps;
    win32::Canvas* canvas = win32::CanvasFromHdc(BeginPaint(hwnd, &ps));
    if (canvas) {
      canvas->DrawImage(*picture, RECT{0, 0, 40, 40}, RECT{0, 0, 1600, 1600}, RECT{}, 255, false, false);
      canvas->FillRect(RECT{0, 0, 10, 10}, 0xFF00FF00);
    }
    EndPaint(hwnd, &ps);
    seenAfterEndPaint = target->pixel(20, 20);
    return 0;
  }
};

TEST_F(PictureFiles, APaintIsCompleteWhenEndPaintReturns) {
  WNDCLASSEXW wc{};
  wc.lpfnWndProc = &PaintProbe::Proc;
  wc.lpszClassName = L"PicturePaintProbe";
  RegisterClassExW(&wc);
  HWND hwnd = CreateWindowExW(0, L"PicturePaintProbe", L"", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  PaintProbe::picture = gui::LoadPictureFile(SavePicture("paint.png", 0xFF2060C0), 0);
  ASSERT_TRUE(PaintProbe::picture);
  QImage target(40, 40, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  PaintProbe::target = &target;
  {
    QPainter painter(&target);
    gui::QtBackend::Instance().Paint(hwnd, painter, QRect(0, 0, 40, 40));
  }
  EXPECT_EQ(PaintProbe::seenAfterEndPaint, 0xFF2060C0u);
  EXPECT_EQ(target.pixel(5, 5), 0xFF00FF00u);
  DestroyWindow(hwnd);
  PaintProbe::picture.reset();
}

TEST_F(PictureFiles, FilesThatAreNoPictureGiveNone) {
  const std::string truncated = (dir_.path() / "cut.png").string();
  {
    // A PNG header that promises a picture, then nothing.
    std::ofstream out(truncated, std::ios::binary);
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    0,    64,   0, 0, 0, 64};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
  }
  std::ofstream((dir_.path() / "text.png").string()) << "not a picture";
  EXPECT_FALSE(gui::LoadPictureFile((dir_.path() / "text.png").string(), 0));
  EXPECT_FALSE(gui::LoadPictureFile((dir_.path() / "missing.png").string(), 0));

  auto cut = gui::LoadPictureFile(truncated, 0);
  ASSERT_TRUE(cut);  // the size comes from the header; the pixels never come
  EXPECT_TRUE(cut->image().isNull());
  QImage target(20, 20, QImage::Format_ARGB32_Premultiplied);
  target.fill(Qt::white);
  {
    QPainter painter(&target);
    gui::QtCanvas canvas(painter);
    canvas.DrawImage(*cut, RECT{0, 0, 20, 20}, RECT{0, 0, 64, 64}, RECT{}, 255, false, false);
  }
  EXPECT_EQ(target.pixel(5, 5), 0xFFFFFFFFu);  // nothing drawn, nothing broken
}

}  // namespace
