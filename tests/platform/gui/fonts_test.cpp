/*
 * Checks how a font family named by a skin maps to installed families, first by name and then by
 * comparing rendered pixels with Qt's own fallback.
 */
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "gui/fonts.h"
#include "gui/qt_canvas.h"
#include "tests/platform/gui/start_test_gui.h"

namespace {

const QString kChinese = QStringLiteral("WenQuanYi Micro Hei");

// Renders on a fixed white image, so two fonts can be compared pixel by pixel with ==.
QImage Drawn(const QFont& font, const QString& text) {
  QImage image(160, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setFont(font);
  p.setPen(Qt::black);
  p.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, text);
  return image;
}

class Fonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { qxtest::StartTestGui(); }
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running.
    if (!QFontDatabase::hasFamily(kChinese)) GTEST_SKIP() << "the Chinese font is not installed";
  }
};

TEST_F(Fonts, MissingSkinFamilyResolvesToTheInstalledChineseFamily) {
  // The mapping is only exercised while the skin's family is absent; if it is installed, the test
  // stops here.
  ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("微软雅黑")));
  EXPECT_EQ(gui::InstalledFamiliesFor(QStringLiteral("微软雅黑")), QStringList{kChinese});
  EXPECT_EQ(gui::InstalledFamiliesFor(kChinese), QStringList{kChinese});
  if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) {
    // An installed family stays first, and the Chinese one follows for characters it lacks.
    EXPECT_EQ(gui::InstalledFamiliesFor(QStringLiteral("DejaVu Sans")), (QStringList{"DejaVu Sans", kChinese}));
  }
}

// The resolved family draws exactly what Qt's own fallback drew for the missing family.
TEST_F(Fonts, SkinTextLooksAsWithQtsFallback) {
  for (int size : {11, 12, 13, 17}) {
    win32::FontSpec skinFont;
    skinFont.face = L"微软雅黑";
    skinFont.size = size;
    // Of the four sizes, only 17 is drawn bold, so both weights are compared.
    skinFont.bold = size == 17;
    QFont fallback;
    fallback.setFamilies({QStringLiteral("微软雅黑"), kChinese});
    fallback.setPixelSize(size);
    fallback.setBold(skinFont.bold);
    const QString text = QStringLiteral("Corvane盒子 登录 | 注册 400-800");
    EXPECT_EQ(Drawn(gui::ToQFont(skinFont), text), Drawn(fallback, text)) << "size " << size;
  }
}

}  // namespace
