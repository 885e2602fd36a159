// Building and first painting of a skin of 500 controls, and painting it again, against a plain
// Qt widget tree of the same shape, in the same run (QT_QPA_PLATFORM=offscreen unless a display
// is chosen). The skin's cost over Qt's is the ratio of the matching pairs. The teardown of a skin of
// 500 and of 5,000 controls shows whether destroying a window stays linear in its controls;
// BM_SkinTeardownGrowth measures both sizes in alternating rounds and prints the growth factor
// (median time for 5,000 controls over median time for 500; linear is 10) twice: for windows torn
// down right after their build ("fresh": the 500 controls still sit in the core's own cache, the
// 5,000 no longer do) and for windows whose memory has left the caches first ("cold", as when a
// window closes after a while in use), and the fresh figures for a Qt widget tree of the same shape.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "duilib/UIlib.h"
#include "bench/window_bench_main.h"
#include "gui/gui.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"

using namespace DuiLib;

namespace {

constexpr int kRows = 50;  // each row: a layout and nine controls, 500 controls in all
constexpr int kWidth = 800;
constexpr int kRowHeight = 24;
constexpr int kHeight = kRows * kRowHeight;

std::wstring MakeSkin(int rows = kRows) {
  std::wstring xml =
      L"<Window size=\"800,1200\"><Font name=\"WenQuanYi Micro Hei\" size=\"12\" default=\"true\" />"
      L"<VerticalLayout bkcolor=\"#FFF5F7FA\">";
  for (int r = 0; r < rows; ++r) {
    std::wstring n = std::to_wstring(r);
    xml += L"<HorizontalLayout height=\"24\" childpadding=\"2\">";
    xml += L"<Label text=\"名称 " + n + L"\" width=\"90\" />";
    xml += L"<Button text=\"按钮\" width=\"80\" bkcolor=\"#FFE0E6EE\" bordercolor=\"#FF9AA8B8\" bordersize=\"1\" />";
    xml += L"<Option text=\"选项\" width=\"70\" group=\"g" + n + L"\" />";
    xml += L"<CheckBox text=\"勾选\" width=\"70\" />";
    xml += L"<Edit text=\"编辑 " + n + L"\" width=\"110\" bordercolor=\"#FFB4C0CE\" bordersize=\"1\" />";
    xml += L"<Progress width=\"100\" bkcolor=\"#FFE1E6EC\" max=\"100\" value=\"" + std::to_wstring(r * 2) + L"\" />";
    xml += L"<Text text=\"说明文字 " + n + L"\" width=\"110\" />";
    xml += L"<Label text=\"状态\" width=\"60\" textcolor=\"#FF708090\" />";
    xml += L"<Button text=\"更多\" bkcolor=\"#FFE0E6EE\" />";
    xml += L"</HorizontalLayout>";
  }
  xml += L"</VerticalLayout></Window>";
  return xml;
}

const std::wstring& Skin() {
  static const std::wstring skin = MakeSkin();
  return skin;
}

class BenchWindow : public CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"SkinBenchWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(m_hWnd);
      CDialogBuilder builder;
      pm.AttachDialog(builder.Create(Skin().c_str(), nullptr, nullptr, &pm));
      return 0;
    }
    LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  CPaintManagerUI pm;
};

QImage& Target() {
  static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  return image;
}

// Builds the skin's window and paints it once; the window is returned for repainting.
std::unique_ptr<BenchWindow> BuildAndPaintSkin(HWND* hwnd) {
  auto window = std::make_unique<BenchWindow>();
  *hwnd = window->Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 0, kWidth, kHeight);
  gui::QtBackend::Instance().WidgetOf(*hwnd)->render(&Target());
  return window;
}

// The Qt tree of the skin's shape, not yet shown.
std::unique_ptr<QWidget> BuildQt(int rows) {
  auto root = std::make_unique<QWidget>();
  root->setStyleSheet(QString());
  auto* column = new QVBoxLayout(root.get());
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int r = 0; r < rows; ++r) {
    QString n = QString::number(r);
    auto* row = new QWidget;
    row->setFixedHeight(kRowHeight);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(2);
    auto fixed = [&](QWidget* w, int width) {
      w->setFixedWidth(width);
      line->addWidget(w);
    };
    fixed(new QLabel(QStringLiteral("名称 ") + n), 90);
    fixed(new QPushButton(QStringLiteral("按钮")), 80);
    fixed(new QRadioButton(QStringLiteral("选项")), 70);
    fixed(new QCheckBox(QStringLiteral("勾选")), 70);
    fixed(new QLineEdit(QStringLiteral("编辑 ") + n), 110);
    auto* bar = new QProgressBar;
    bar->setValue(r * 2);
    bar->setTextVisible(false);
    fixed(bar, 100);
    fixed(new QLabel(QStringLiteral("说明文字 ") + n), 110);
    fixed(new QLabel(QStringLiteral("状态")), 60);
    line->addWidget(new QPushButton(QStringLiteral("更多")));
    column->addWidget(row);
  }
  return root;
}

std::unique_ptr<QWidget> BuildAndPaintQt() {
  auto root = BuildQt(kRows);
  root->resize(kWidth, kHeight);
  root->show();
  root->layout()->activate();
  root->render(&Target());
  return root;
}

void BM_SkinBuildAndFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    HWND hwnd = nullptr;
    auto window = BuildAndPaintSkin(&hwnd);
    state.PauseTiming();
    DestroyWindow(hwnd);
    window.reset();
    gui::ProcessPendingEvents();
    state.ResumeTiming();
  }
}

void BM_QtBuildAndFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    auto root = BuildAndPaintQt();
    state.PauseTiming();
    root.reset();
    gui::ProcessPendingEvents();
    state.ResumeTiming();
  }
}

void BM_SkinRepaint(benchmark::State& state) {
  HWND hwnd = nullptr;
  auto window = BuildAndPaintSkin(&hwnd);
  QWidget* widget = gui::QtBackend::Instance().WidgetOf(hwnd);
  for (auto _ : state) widget->render(&Target());
  DestroyWindow(hwnd);
  window.reset();
  gui::ProcessPendingEvents();
}

void BM_QtRepaint(benchmark::State& state) {
  auto root = BuildAndPaintQt();
  for (auto _ : state) root->render(&Target());
  root.reset();
  gui::ProcessPendingEvents();
}

// The argument is the number of rows, ten controls each.
void BM_SkinTeardown(benchmark::State& state) {
  const std::wstring skin = MakeSkin(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto manager = std::make_unique<CPaintManagerUI>();
    CDialogBuilder builder;
    manager->AttachDialog(builder.Create(skin.c_str(), nullptr, nullptr, manager.get()));
    state.ResumeTiming();
    manager.reset();  // deletes the tree; every control leaves the manager's lists as it goes
  }
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Pushes what a window's teardown will read out of the processor's caches, by writing a buffer
// larger than the last-level cache.
void EvictCaches() {
  static std::vector<char> buffer(64 << 20);
  for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = static_cast<char>(buffer[i] + 1);
}

enum class Caches { kFresh, kCold };

// Mean time in milliseconds to destroy one of `windows` freshly built skin windows.
double SkinTeardownMs(const std::wstring& skin, int windows, Caches caches) {
  double total = 0;
  for (int i = 0; i < windows; ++i) {
    auto manager = std::make_unique<CPaintManagerUI>();
    {
      CDialogBuilder builder;
      manager->AttachDialog(builder.Create(skin.c_str(), nullptr, nullptr, manager.get()));
    }
    if (caches == Caches::kCold) EvictCaches();
    auto start = Clock::now();
    manager.reset();
    total += MsSince(start);
  }
  return total / windows;
}

// The same for a freshly built Qt tree of `rows` rows.
double QtTeardownMs(int rows, int trees) {
  double total = 0;
  for (int i = 0; i < trees; ++i) {
    auto root = BuildQt(rows);
    auto start = Clock::now();
    root.reset();
    total += MsSince(start);
  }
  return total / trees;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 500 and 5,000 controls in alternating rounds, so a busy machine slows both alike; the Qt tree
// of the same shape is measured alongside.
void BM_SkinTeardownGrowth(benchmark::State& state) {
  constexpr int kRounds = 15;
  const std::wstring small = MakeSkin(50), large = MakeSkin(500);
  for (auto _ : state) {
    std::vector<double> skinSmall, skinLarge, coldSmall, coldLarge, qtSmall, qtLarge;
    for (int round = 0; round < kRounds; ++round) {
      skinSmall.push_back(SkinTeardownMs(small, 20, Caches::kFresh));
      skinLarge.push_back(SkinTeardownMs(large, 2, Caches::kFresh));
      coldSmall.push_back(SkinTeardownMs(small, 10, Caches::kCold));
      coldLarge.push_back(SkinTeardownMs(large, 2, Caches::kCold));
      qtSmall.push_back(QtTeardownMs(50, 20));
      qtLarge.push_back(QtTeardownMs(500, 2));
    }
    double s = Median(skinSmall), l = Median(skinLarge), cs = Median(coldSmall), cl = Median(coldLarge);
    double qs = Median(qtSmall), ql = Median(qtLarge);
    state.SetIterationTime((cs + cl) / 1000.0);
    state.counters["fresh_ms_500"] = s;
    state.counters["fresh_ms_5000"] = l;
    state.counters["fresh_growth_10x"] = l / s;
    state.counters["cold_ms_500"] = cs;
    state.counters["cold_ms_5000"] = cl;
    state.counters["cold_growth_10x"] = cl / cs;
    state.counters["qt_ms_500"] = qs;
    state.counters["qt_ms_5000"] = ql;
    state.counters["qt_growth_10x"] = ql / qs;
  }
}

BENCHMARK(BM_SkinBuildAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBuildAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinTeardown)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinTeardownGrowth)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
