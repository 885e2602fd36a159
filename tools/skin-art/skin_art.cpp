// Draws every picture of the program's skins and writes them as PNG files into the folder given
// on the command line. The drawings are plain vector shapes, so the pictures can be made again
// at any time with the same result.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <tuple>

namespace {

const QColor kBlue(0x2f, 0x7d, 0xe1);
const QColor kBlueDark(0x1c, 0x5b, 0xbf);
const QColor kWhite(255, 255, 255);
const QColor kInk(0x33, 0x3b, 0x48);

QString g_out;
int g_written = 0;

void Save(const QImage& image, const char* name) {
  QString path = g_out + "/" + name;
  if (!image.save(path, "PNG")) {
    std::fprintf(stderr, "skin_art: cannot write %s\n", qPrintable(path));
    std::exit(1);
  }
  ++g_written;
}

QImage Canvas(int w, int h) {
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void Draw(QImage& image, const std::function<void(QPainter&)>& paint) {
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  paint(p);
}

// A strip of `states` frames of w×h, each drawn by paint(painter, state).
QImage Strip(int w, int h, int states, const std::function<void(QPainter&, int)>& paint) {
  QImage image = Canvas(w * states, h);
  for (int s = 0; s < states; ++s) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(w * s, 0);
    p.setClipRect(0, 0, w, h);
    paint(p, s);
  }
  return image;
}

QPen Pen(const QColor& c, double width) {
  QPen pen(c, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

// Painter states for outlines (round-capped pen, nothing filled) and for filled shapes (no pen).
void StrokeOnly(QPainter& p, const QColor& c, double width) {
  p.setPen(Pen(c, width));
  p.setBrush(Qt::NoBrush);
}

void FillOnly(QPainter& p, const QBrush& brush) {
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
}

// ---- glyphs (drawn into a 24×24 box at the painter's origin) ----

void GlyphBox(QPainter& p, const QColor& c) {  // the product's box
  StrokeOnly(p, c, 1.8);
  QPolygonF top({{12, 3}, {21, 7.5}, {12, 12}, {3, 7.5}});
  p.drawPolygon(top);
  p.drawLine(QPointF(3, 7.5), QPointF(3, 17));
  p.drawLine(QPointF(21, 7.5), QPointF(21, 17));
  p.drawLine(QPointF(12, 12), QPointF(12, 21.5));
  p.drawLine(QPointF(3, 17), QPointF(12, 21.5));
  p.drawLine(QPointF(21, 17), QPointF(12, 21.5));
}

void GlyphGrid(QPainter& p, const QColor& c) {  // my software: four tiles
  FillOnly(p, c);
  p.drawRoundedRect(QRectF(3, 3, 8, 8), 2, 2);
  p.drawRoundedRect(QRectF(13, 3, 8, 8), 2, 2);
  p.drawRoundedRect(QRectF(3, 13, 8, 8), 2, 2);
  StrokeOnly(p, c, 1.8);
  p.drawRoundedRect(QRectF(13.9, 13.9, 6.2, 6.2), 1.5, 1.5);
}

void GlyphCloud(QPainter& p, const QColor& c) {
  QPainterPath path;
  path.moveTo(7, 19);
  path.arcTo(QRectF(2, 10, 9, 9), 270, -180);
  path.arcTo(QRectF(6, 4.5, 11, 11), 180, -160);
  path.arcTo(QRectF(13, 9.5, 9, 9.5), 90, -180);
  path.closeSubpath();
  StrokeOnly(p, c, 1.8);
  p.drawPath(path);
  p.drawLine(QPointF(12, 17), QPointF(12, 11.5));
  p.drawLine(QPointF(9.5, 14), QPointF(12, 11.5));
  p.drawLine(QPointF(14.5, 14), QPointF(12, 11.5));
}

void GlyphQuestion(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  p.drawEllipse(QRectF(3, 3, 18, 18));
  QPainterPath q;
  q.moveTo(9.2, 9.6);
  q.cubicTo(9.2, 6.2, 14.8, 6.2, 14.8, 9.6);
  q.cubicTo(14.8, 11.8, 12, 11.8, 12, 14.2);
  p.drawPath(q);
  FillOnly(p, c);
  p.drawEllipse(QPointF(12, 17.2), 1.2, 1.2);
}

void GlyphNews(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  p.drawRoundedRect(QRectF(3, 4, 18, 16), 2.5, 2.5);
  p.drawLine(QPointF(7, 9), QPointF(17, 9));
  p.drawLine(QPointF(7, 12.5), QPointF(17, 12.5));
  p.drawLine(QPointF(7, 16), QPointF(13, 16));
}

void GlyphDownload(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  p.drawLine(QPointF(12, 3.5), QPointF(12, 15));
  p.drawLine(QPointF(7.5, 10.5), QPointF(12, 15));
  p.drawLine(QPointF(16.5, 10.5), QPointF(12, 15));
  p.drawLine(QPointF(4, 16), QPointF(4, 20));
  p.drawLine(QPointF(4, 20), QPointF(20, 20));
  p.drawLine(QPointF(20, 20), QPointF(20, 16));
}

void GlyphGear(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.7);
  QPainterPath gear;
  const int teeth = 8;
  for (int i = 0; i < teeth * 2; ++i) {
    double a = i * M_PI / teeth;
    double r = (i % 2 == 0) ? 9.0 : 7.0;
    QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
    if (i == 0) gear.moveTo(pt);
    else gear.lineTo(pt);
  }
  gear.closeSubpath();
  p.drawPath(gear);
  p.drawEllipse(QPointF(12, 12), 3, 3);
}

void GlyphChat(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  QPainterPath b;
  b.addRoundedRect(QRectF(3, 4, 18, 13), 4, 4);
  p.drawPath(b);
  p.drawLine(QPointF(8, 17), QPointF(7, 21));
  p.drawLine(QPointF(7, 21), QPointF(12, 17));
  FillOnly(p, c);
  for (double x : {8.0, 12.0, 16.0}) p.drawEllipse(QPointF(x, 10.5), 1.3, 1.3);
}

void GlyphPen(QPainter& p, const QColor& c) {  // feedback
  StrokeOnly(p, c, 1.8);
  p.drawRoundedRect(QRectF(3, 5, 14, 15), 2, 2);
  p.drawLine(QPointF(10, 14), QPointF(20, 4));
  p.drawLine(QPointF(10, 14), QPointF(9, 15.5));
}

void GlyphUser(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  p.drawEllipse(QRectF(8, 3.5, 8, 8));
  QPainterPath body;
  body.moveTo(4, 21);
  body.cubicTo(4, 14, 20, 14, 20, 21);
  p.drawPath(body);
}

void GlyphExit(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  p.drawArc(QRectF(4, 5, 16, 16), 120 * 16, 300 * 16);
  p.drawLine(QPointF(12, 3), QPointF(12, 12));
}

void GlyphOpen(QPainter& p, const QColor& c) {
  StrokeOnly(p, c, 1.8);
  p.drawRoundedRect(QRectF(3, 5, 18, 15), 2, 2);
  p.drawLine(QPointF(3, 9), QPointF(21, 9));
}

QImage Glyph(int size, const QColor& c, void (*glyph)(QPainter&, const QColor&)) {
  QImage image = Canvas(size, size);
  Draw(image, [&](QPainter& p) {
    p.scale(size / 24.0, size / 24.0);
    glyph(p, c);
  });
  return image;
}

// A three-state strip of a glyph on a hover/press background (title-bar tools).
QImage ToolStrip(void (*glyph)(QPainter&, const QColor&)) {
  return Strip(28, 28, 3, [&](QPainter& p, int s) {
    if (s > 0) {
      FillOnly(p, QColor(255, 255, 255, s == 1 ? 46 : 80));
      p.drawRoundedRect(QRectF(1, 1, 26, 26), 5, 5);
    }
    p.translate(5, 5);
    p.scale(18 / 24.0, 18 / 24.0);
    glyph(p, kWhite);
  });
}

// Window buttons: minimise, maximise, restore, close.
QImage WindowButton(int kind) {
  return Strip(32, 28, 3, [&](QPainter& p, int s) {
    if (s > 0) {
      p.setPen(Qt::NoPen);
      QColor bg = kind == 3 ? QColor(0xe8, 0x4c, 0x3d, s == 1 ? 230 : 255) : QColor(255, 255, 255, s == 1 ? 46 : 80);
      p.setBrush(bg);
      p.drawRect(0, 0, 32, 28);
    }
    StrokeOnly(p, kWhite, 1.4);
    switch (kind) {
      case 0: p.drawLine(QPointF(11, 14.5), QPointF(21, 14.5)); break;
      case 1: p.drawRect(QRectF(11.5, 9.5, 9, 9)); break;
      case 2:
        p.drawRect(QRectF(11.5, 11.5, 7.5, 7.5));
        p.drawLine(QPointF(13.5, 9.5), QPointF(21, 9.5));
        p.drawLine(QPointF(21, 9.5), QPointF(21, 17));
        break;
      case 3:
        p.drawLine(QPointF(11.5, 9.5), QPointF(20.5, 18.5));
        p.drawLine(QPointF(20.5, 9.5), QPointF(11.5, 18.5));
        break;
    }
  });
}

QImage Header() {
  QImage image = Canvas(870, 92);
  Draw(image, [](QPainter& p) {
    QLinearGradient g(0, 0, 870, 92);
    g.setColorAt(0, QColor(0x1f, 0x63, 0xcc));
    g.setColorAt(0.55, QColor(0x2f, 0x7d, 0xe1));
    g.setColorAt(1, QColor(0x3a, 0x9b, 0xec));
    p.fillRect(0, 0, 870, 92, g);
    // Soft circles for depth.
    p.setPen(Qt::NoPen);
    for (auto [x, y, r, a] :
         {std::tuple{700.0, -40.0, 160.0, 18}, {820.0, 70.0, 110.0, 14}, {560.0, 120.0, 90.0, 10}}) {
      QRadialGradient rg(QPointF(x, y), r);
      rg.setColorAt(0, QColor(255, 255, 255, a));
      rg.setColorAt(1, QColor(255, 255, 255, 0));
      p.setBrush(rg);
      p.drawEllipse(QPointF(x, y), r, r);
    }
  });
  return image;
}

QImage Logo() {
  QImage image = Canvas(30, 30);
  Draw(image, [](QPainter& p) {
    FillOnly(p, kWhite);
    p.drawRoundedRect(QRectF(0, 0, 30, 30), 7, 7);
    p.translate(3, 3);
    GlyphBox(p, kBlue);
  });
  return image;
}

// The selected and hovered tab backgrounds: rounded at the top, open at the bottom.
QImage TabBack(bool selected) {
  QImage image = Canvas(100, 54);
  Draw(image, [&](QPainter& p) {
    QPainterPath path;
    path.addRoundedRect(QRectF(4, 4, 92, 60), 8, 8);
    FillOnly(p, selected ? QColor(0xf4, 0xf7, 0xfb) : QColor(255, 255, 255, 40));
    p.drawPath(path);
  });
  return image;
}

QImage Loading() {
  return Strip(85, 84, 3, [](QPainter& p, int s) {
    QPointF c(42.5, 42);
    for (int i = 0; i < 12; ++i) {
      int lag = ((i - s * 4) % 12 + 12) % 12;  // the bright dot moves a third of a turn per frame
      int alpha = 255 - lag * 18;
      double a = -M_PI / 2 + i * M_PI / 6;
      FillOnly(p, QColor(0x2f, 0x7d, 0xe1, std::max(alpha, 40)));
      p.drawEllipse(QPointF(c.x() + 24 * std::cos(a), c.y() + 24 * std::sin(a)), 4.2, 4.2);
    }
  });
}

QImage BoxIcon(int kind) {  // message-box pictures: prompt, warning, complete
  QImage image = Canvas(40, 40);
  Draw(image, [&](QPainter& p) {
    QColor c = kind == 0 ? kBlue : kind == 1 ? QColor(0xf5, 0x9a, 0x23) : QColor(0x2e, 0xb8, 0x6c);
    FillOnly(p, c);
    if (kind == 1) {
      QPainterPath t;
      t.moveTo(20, 3);
      t.lineTo(38, 35);
      t.lineTo(2, 35);
      t.closeSubpath();
      p.setPen(Pen(c, 4));
      p.drawPath(t);
    } else {
      p.drawEllipse(QRectF(2, 2, 36, 36));
    }
    p.setPen(Pen(kWhite, 3.2));
    if (kind == 0) {
      p.drawLine(QPointF(20, 17.5), QPointF(20, 28.5));
      FillOnly(p, kWhite);
      p.drawEllipse(QPointF(20, 11.5), 2.2, 2.2);
    } else if (kind == 1) {
      p.drawLine(QPointF(20, 13), QPointF(20, 24));
      FillOnly(p, kWhite);
      p.drawEllipse(QPointF(20, 29.5), 2.1, 2.1);
    } else {
      p.drawLine(QPointF(11.5, 20.5), QPointF(17.5, 26.5));
      p.drawLine(QPointF(17.5, 26.5), QPointF(28.5, 14.5));
    }
  });
  return image;
}

// Push buttons of the boxes: primary (blue) and secondary (white with a border), 3 states.
QImage PushButton(bool primary) {
  return Strip(84, 30, 3, [&](QPainter& p, int s) {
    QColor fill = primary ? (s == 0   ? kBlue
                             : s == 1 ? QColor(0x4a, 0x92, 0xea)
                                      : kBlueDark)
                          : (s == 0   ? kWhite
                             : s == 1 ? QColor(0xf0, 0xf5, 0xfd)
                                      : QColor(0xe1, 0xea, 0xf8));
    p.setPen(primary ? Qt::NoPen : QPen(QColor(0xc9, 0xd3, 0xe0), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0.5, 0.5, 83, 29), 4, 4);
  });
}

QImage CheckBox(bool checked) {
  QImage image = Canvas(16, 16);
  Draw(image, [&](QPainter& p) {
    p.setPen(QPen(checked ? kBlue : QColor(0xa8, 0xb4, 0xc4), 1));
    p.setBrush(checked ? kBlue : kWhite);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    if (checked) {
      p.setPen(Pen(kWhite, 1.8));
      p.drawLine(QPointF(4.5, 8), QPointF(7, 10.5));
      p.drawLine(QPointF(7, 10.5), QPointF(11.5, 5.5));
    }
  });
  return image;
}

QImage RadioButton(bool checked) {
  QImage image = Canvas(16, 16);
  Draw(image, [&](QPainter& p) {
    p.setPen(QPen(checked ? kBlue : QColor(0xa8, 0xb4, 0xc4), 1));
    p.setBrush(kWhite);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    if (checked) {
      FillOnly(p, kBlue);
      p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    }
  });
  return image;
}

// A thin progress bar: its track and its filled part, stretched to the bar's length.
QImage ProgressBar(bool filled) {
  QImage image = Canvas(40, 8);
  Draw(image, [&](QPainter& p) {
    FillOnly(p, filled ? kBlue : QColor(0xd5, 0xde, 0xea));
    p.drawRoundedRect(QRectF(0, 0, 40, 8), 4, 4);
  });
  return image;
}

QImage SmallClose() {
  return Strip(24, 24, 3, [](QPainter& p, int s) {
    if (s > 0) {
      FillOnly(p, QColor(0xe8, 0x4c, 0x3d, s == 1 ? 220 : 255));
      p.drawRoundedRect(QRectF(0, 0, 24, 24), 4, 4);
    }
    p.setPen(Pen(s > 0 ? kWhite : QColor(0x8a, 0x94, 0xa3), 1.5));
    p.drawLine(QPointF(8, 8), QPointF(16, 16));
    p.drawLine(QPointF(16, 8), QPointF(8, 16));
  });
}

QImage EmptyState(bool failed) {
  QImage image = Canvas(120, 100);
  Draw(image, [&](QPainter& p) {
    FillOnly(p, QColor(0xe3, 0xec, 0xf8));
    p.drawEllipse(QRectF(10, 74, 100, 16));
    p.translate(30, 10);
    p.scale(60 / 24.0, 60 / 24.0);
    QColor c = failed ? QColor(0xf0, 0x8a, 0x4b) : QColor(0x7f, 0xa8, 0xe6);
    if (failed) GlyphCloud(p, c);
    else GlyphBox(p, c);
  });
  return image;
}

QImage NewDot() {
  QImage image = Canvas(10, 10);
  Draw(image, [](QPainter& p) {
    p.setPen(QPen(kWhite, 1.2));
    p.setBrush(QColor(0xf5, 0x3d, 0x3d));
    p.drawEllipse(QRectF(1, 1, 8, 8));
  });
  return image;
}

}  // namespace

// The first-run cover: one full-window slide per feature of the program, each with its own
// "next" button (the last one starts the program).
struct Slide {
  const char* title;
  const char* line;
  void (*glyph)(QPainter&, const QColor&);
};
const Slide kSlides[] = {
    {"欢迎使用 Corvane盒子", "您的软件、云盘、资讯，都在一个盒子里", GlyphBox},
    {"我的软件", "常用程序放上桌面，分页、文件夹，一键启动", GlyphGrid},
    {"我的云盘", "文件随身带，上传、下载、分享都在这里", GlyphCloud},
};

QImage CoverSlide(const Slide& slide, int number, int count) {
  QImage image = Canvas(870, 600);
  Draw(image, [&](QPainter& p) {
    QLinearGradient g(0, 0, 870, 600);
    g.setColorAt(0, QColor(0x1f, 0x63, 0xcc));
    g.setColorAt(1, QColor(0x3a, 0x9b, 0xec));
    p.fillRect(0, 0, 870, 600, g);
    p.setPen(Qt::NoPen);
    for (auto [x, y, r] : {std::tuple{760.0, 80.0, 220.0}, {90.0, 560.0, 180.0}}) {
      QRadialGradient rg(QPointF(x, y), r);
      rg.setColorAt(0, QColor(255, 255, 255, 30));
      rg.setColorAt(1, QColor(255, 255, 255, 0));
      p.setBrush(rg);
      p.drawEllipse(QPointF(x, y), r, r);
    }
    FillOnly(p, QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(375, 120, 120, 120), 28, 28);
    p.save();
    p.translate(399, 144);
    p.scale(3, 3);
    slide.glyph(p, kBlue);
    p.restore();
    QFont title("WenQuanYi Micro Hei");
    title.setPixelSize(34);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kWhite);
    p.drawText(QRectF(0, 270, 870, 50), Qt::AlignCenter, QString::fromUtf8(slide.title));
    QFont line("WenQuanYi Micro Hei");
    line.setPixelSize(18);
    p.setFont(line);
    p.setPen(QColor(255, 255, 255, 220));
    p.drawText(QRectF(0, 330, 870, 30), Qt::AlignCenter, QString::fromUtf8(slide.line));
    for (int i = 0; i < count; ++i) {  // where the user is in the sequence
      FillOnly(p, i + 1 == number ? kWhite : QColor(255, 255, 255, 90));
      p.drawEllipse(QPointF(435 - (count - 1) * 10 + i * 20, 560), 4, 4);
    }
  });
  return image;
}

// The "next" button of a slide (one picture: the cover changes only its normal image).
QImage CoverNextButton(bool last) {
  QImage image = Canvas(160, 44);
  Draw(image, [last](QPainter& p) {
    FillOnly(p, kWhite);
    p.drawRoundedRect(QRectF(1, 1, 158, 42), 21, 21);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(17);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kBlueDark);
    p.drawText(QRectF(0, 0, 160, 44), Qt::AlignCenter, QString::fromUtf8(last ? "开始使用" : "下一步"));
  });
  return image;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qx_skin_art <skin folder>\n");
    return 2;
  }
  QGuiApplication app(argc, argv);
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);

  Save(Header(), "header_bg.png");
  Save(Logo(), "logo.png");
  Save(WindowButton(0), "sys_min.png");
  Save(WindowButton(1), "sys_max.png");
  Save(WindowButton(2), "sys_restore.png");
  Save(WindowButton(3), "sys_close.png");
  Save(ToolStrip(GlyphGear), "tb_settings.png");
  Save(ToolStrip(GlyphPen), "tb_feedback.png");
  Save(ToolStrip(GlyphChat), "tb_service.png");
  Save(ToolStrip(GlyphUser), "tb_user.png");
  Save(TabBack(true), "tab_selected.png");
  Save(TabBack(false), "tab_hot.png");
  const struct {
    void (*glyph)(QPainter&, const QColor&);
    const char* name;
  } tabs[] = {{GlyphGrid, "ownsoft"},
              {GlyphCloud, "ownfile"},
              {GlyphQuestion, "question"},
              {GlyphNews, "news"},
              {GlyphDownload, "download"}};
  for (const auto& t : tabs) {
    Save(Glyph(24, kWhite, t.glyph), qPrintable(QString("tab_%1.png").arg(t.name)));
    Save(Glyph(24, kBlue, t.glyph), qPrintable(QString("tab_%1_sel.png").arg(t.name)));
  }
  Save(Loading(), "loading.png");
  Save(EmptyState(false), "page_empty.png");
  Save(EmptyState(true), "page_failed.png");
  Save(BoxIcon(0), "messagebox_prompt.png");
  Save(BoxIcon(1), "messagebox_warning.png");
  Save(BoxIcon(2), "messagebox_complete.png");
  Save(PushButton(true), "btn_primary.png");
  Save(PushButton(false), "btn_secondary.png");
  Save(CheckBox(false), "checkbox_normal.png");
  Save(CheckBox(true), "checkbox_checked.png");
  Save(RadioButton(false), "radio_normal.png");
  Save(RadioButton(true), "radio_checked.png");
  Save(ProgressBar(false), "progress_back.png");
  Save(ProgressBar(true), "progress_fore.png");
  Save(SmallClose(), "dlg_close.png");
  Save(Glyph(16, kInk, GlyphOpen), "menu_open.png");
  Save(Glyph(16, kInk, GlyphGear), "menu_set.png");
  Save(Glyph(16, kInk, GlyphExit), "menu_exit.png");
  Save(NewDot(), "new_dot.png");
  QDir().mkpath(g_out + "/startUI");
  const int slideCount = static_cast<int>(std::size(kSlides));
  for (int n = 1; n <= slideCount; ++n) {
    Save(CoverSlide(kSlides[n - 1], n, slideCount), qPrintable(QString("startUI/Slides-%1.png").arg(n)));
    Save(CoverNextButton(n == slideCount), qPrintable(QString("startUI/next_btn-%1.png").arg(n)));
  }
  std::printf("skin_art: %d pictures in %s\n", g_written, qPrintable(g_out));
  return 0;
}
