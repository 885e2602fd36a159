// The own-software desktop at its largest (14 pages of 15 programs): read SoftIndex.xml, lay it
// out, paint every page and save it again; against building, laying out and painting the same
// number of plain Qt tool buttons in one window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QToolButton>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/desktop_window.h"
#include "duilib/UIlib.h"
#include "gui/gui.h"
#include "soft/desktop_pages.h"
#include "win32/codepage.h"
#include "win32/files.h"

namespace {

constexpr int kPages = 14, kPerPage = 15;

using DesktopWindow = BenchDesktopWindow;

const std::filesystem::path kSkinDir = std::filesystem::path(__FILE__).parent_path().parent_path() / "skin";

void WriteBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::path temp = p;
  temp += ".part";
  FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::filesystem::rename(temp, p);
}

// A temporary HOME with the desktop file and its program files; removed with the object.
struct Fixture {
  std::filesystem::path root;
  Fixture() {
    char pattern[] = "/tmp/qxbench-XXXXXX";
    root = mkdtemp(pattern);
    setenv("HOME", root.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
    std::filesystem::path programs = root / "programs";
    std::filesystem::create_directories(programs);
    std::filesystem::create_directories(root / "Documents" / "Tovrek Files" / "SoftInfo");
    std::string xml = "<?xml version='1.0' encoding='GB2312'?><SoftIndex>";
    for (int p = 0; p < kPages; ++p) {
      xml += "<Page>";
      for (int i = 0; i < kPerPage; ++i) {
        std::string name = "程序" + std::to_string(p) + "_" + std::to_string(i);
        std::filesystem::path run = programs / (name + ".exe");
        WriteBytes(run, "MZ");
        xml += "<SoftInfo Area=\"全国\" Version=\"1.0.0.1\" RunPath=\"" + run.string() +
               "\" IconPath=\"SoftLogIcon.png\" SoftType=\"" + std::to_string(100000 + i) + "\" SoftName=\"" + name +
               "\"/>";
      }
      xml += "</Page>";
    }
    xml += "</SoftIndex>";
    WriteBytes(root / "Documents" / "Tovrek Files" / "SoftInfo" / "SoftIndex.xml",
               win32::WideToAnsi(win32::Utf8ToWide(xml)));
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void BM_DesktopLoadLayoutPaintSave(benchmark::State& state) {
  Fixture fixture;
  COwnSoft_PageOpr::SetAnimationPause([](DWORD) {});
  for (auto _ : state) {
    DesktopWindow window;
    window.Create(nullptr, L"bench", WS_POPUP, 0, 0, 0, 868, 420);
    {
      COwnSoft_PageOpr desktop;
      auto* container = static_cast<DuiLib::CContainerUI*>(window.pm.FindControl(L"OwnSoftPage_OwnSoftLayout"));
      desktop.Init(container);
      if (desktop.m_arrPages.GetSize() != kPages) state.SkipWithError("desktop not loaded");
      for (int p = 0; p < desktop.m_arrPages.GetSize(); ++p) {
        for (int i = 0; i < desktop.m_arrPages.GetSize(); ++i) desktop.m_arrPages[i]->m_pControl->SetVisible(i == p);
        window.pm.ReDraw_AllControl();  // lays out and paints the page
      }
    }  // the operator saves the desktop as it goes away
    DestroyWindow(window.GetHWND());
  }
  COwnSoft_PageOpr::SetAnimationPause(nullptr);
}
BENCHMARK(BM_DesktopLoadLayoutPaintSave)->Unit(benchmark::kMillisecond);

void BM_PlainQtButtons(benchmark::State& state) {
  QIcon icon(QString::fromStdString((kSkinDir / "SoftLogIcon.png").string()));
  for (auto _ : state) {
    QWidget window;
    window.resize(868, 420);
    auto* grid = new QGridLayout(&window);
    for (int k = 0; k < kPages * kPerPage; ++k) {
      auto* button = new QToolButton(&window);
      button->setText(QString::fromUtf8("程序%1").arg(k));
      button->setIcon(icon);
      button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
      button->setFixedSize(114, 114);
      grid->addWidget(button, k / 5, k % 5);
    }
    QImage image(868, 420 * kPages, QImage::Format_ARGB32);
    window.resize(868, 420 * kPages);
    QPainter painter(&image);
    window.render(&painter);
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_PlainQtButtons)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::Initialize(argc, argv);
  DuiLib::CPaintManagerUI::SetResourcePath(win32::Utf8ToWide(kSkinDir.string() + "/").c_str());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
