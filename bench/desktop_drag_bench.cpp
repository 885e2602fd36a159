// Drag moves on the desktop, each against one 60 Hz frame (16 ms): the live rearrangement that
// timer 333317 runs on a full page (relayout and a full repaint), and a drop at the front of a
// full desktop whose items flow across all 14 pages.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/desktop_window.h"
#include "duilib/UIlib.h"
#include "gui/gui.h"
#include "soft/desktop_pages.h"
#include "win32/codepage.h"

namespace {

constexpr int kPages = 14, kPerPage = 15;

const std::filesystem::path kSkinDir = std::filesystem::path(QX_BENCH_SOURCE_DIR) / "skin";
const std::filesystem::path kFramePng = std::filesystem::temp_directory_path() / "qx-desktop-drag-bench-frame.png";

using DesktopWindow = BenchDesktopWindow;

// A window with a desktop of `pages` pages of `perPage` programs, page 0 shown.
struct Desktop {
  DesktopWindow window;
  COwnSoft_PageOpr opr;

  Desktop(int pages, int perPage) {
    window.Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 0, 868, 420);  // shown: UpdateWindow paints
    opr.m_pContainer = static_cast<DuiLib::CContainerUI*>(window.pm.FindControl(L"OwnSoftPage_OwnSoftLayout"));
    COwnSoftItemList none;
    for (int p = 0; p < pages; ++p) {
      COwnSoft_SimPage* page = opr.AddPage();
      COwnSoftItemList items;
      for (int i = 0; i < perPage; ++i) {
        auto* item = new COwnSoft_SoftInfo(&opr);
        item->AttachControl(CreateItemTile(&window.pm));
        CDesktopSoftRecord record;
        record.SoftName = win32::Utf8ToWide("程序" + std::to_string(p) + "_" + std::to_string(i)).c_str();
        record.IconPath = L"SoftLogIcon.png";
        SetSoftRecord(item, record);
        item->SetIconPath(record.IconPath);
        items.Add(item);
      }
      opr.FlowItems(page, items, none, COwnSoft_PageOpr::kFlowGrowing);
    }
    opr.ShowPage(0);
    window.pm.ReSize_AllControl();
  }
  ~Desktop() {
    for (COwnSoft_SimPage* page : opr.m_arrPages) delete page;
    opr.m_arrPages.RemoveAll();
    DestroyWindow(window.GetHWND());
  }
  // Lays the window out again and, with `paint`, renders it now: through a grab to a PNG file,
  // the one synchronous paint the window layer offers, so the figure is an upper bound (it
  // includes encoding the PNG).
  void Frame(bool paint) {
    window.pm.ReSize_AllControl();
    if (paint) gui::GrabWindowToPng(window.GetHWND(), kFramePng.wstring());
  }
  POINT CentreOf(int index) {
    const RECT& r = opr.m_arrPages[0]->GetItems()[static_cast<size_t>(index)]->m_pTile->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

// One tick of the live rearrangement: the dragged item goes to the slot under the pointer, the
// page is laid out again and the window repainted.
void BM_LiveRearrangeOnAFullPage(benchmark::State& state) {
  const bool paint = state.range(0) != 0;
  Desktop desktop(1, kPerPage);
  COwnSoft_ItemBase* dragged = desktop.opr.m_arrPages[0]->GetItems()[0];
  HideTileParts(dragged);
  int target = 14;
  for (auto _ : state) {
    desktop.opr.MoveItemInPage(desktop.CentreOf(target), dragged);
    desktop.Frame(paint);
    target = target == 14 ? 1 : 14;  // back and forth across the whole page
  }
  state.counters["frame_budget_ms"] = 16;
}
BENCHMARK(BM_LiveRearrangeOnAFullPage)->Arg(0)->Arg(1)->ArgName("painted")->Unit(benchmark::kMillisecond);

// A drop at the front of the first page of a desktop with one free slot (on the last page): the
// items flow across all 14 pages. Each round first takes the last item off the last page, then
// drops it at the front of the first.
void BM_DropFlowsAcrossFourteenPages(benchmark::State& state) {
  const bool paint = state.range(0) != 0;
  Desktop desktop(kPages, kPerPage);
  COwnSoftItemList none;
  for (auto _ : state) {
    COwnSoft_SimPage* last = desktop.opr.m_arrPages[kPages - 1];
    std::vector<COwnSoft_ItemBase*> rest = last->GetItems();
    COwnSoft_ItemBase* item = rest.back();
    rest.pop_back();
    COwnSoftItemList lastList;
    for (COwnSoft_ItemBase* i : rest) lastList.Add(i);
    desktop.opr.FlowItems(last, lastList, none, COwnSoft_PageOpr::kFlowExistingRows);
    desktop.window.pm.ReSize_AllControl();
    desktop.opr.MoveItemInPage(desktop.CentreOf(0), item);
    desktop.Frame(paint);
    if (desktop.opr.m_arrPages[kPages - 1]->GetItemCount() != kPerPage)
      state.SkipWithError("the flow did not reach the last page");
  }
  state.counters["frame_budget_ms"] = 16;
}
BENCHMARK(BM_DropFlowsAcrossFourteenPages)->Arg(0)->Arg(1)->ArgName("painted")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  gui::Initialize(argc, argv);
  DuiLib::CPaintManagerUI::SetResourcePath(win32::Utf8ToWide(kSkinDir.string() + "/").c_str());
  COwnSoft_PageOpr::SetAnimationPause([](DWORD) {});
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ignored;
  std::filesystem::remove(kFramePng, ignored);
  return 0;
}
