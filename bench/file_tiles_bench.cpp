// Building and destroying the cloud files page's tiles on the UI thread, without the network:
// each round builds 10,000 tiles into a tile layout of a live window the way a listing does (the
// tile, its name, date and size, its file-type icon, the hidden progress bar, the layout's Add),
// then removes them one by one as the next listing does and lets the window's delayed cleanup
// delete them. The counters are the
// medians of the rounds, in microseconds per tile.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/median.h"
#include "bench/window_bench_main.h"
#include "duilib/UIlib.h"
#include "gui/gui.h"
#include "userfiles/user_file_item.h"

using namespace DuiLib;

namespace {

constexpr int kTiles = 10000;
constexpr int kRounds = 7;

class TileWindow : public CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"FileTilesBenchWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(m_hWnd);
      layout = new CTileLayoutUI;
      layout->SetAttribute(L"itemsize", L"114,114");
      layout->SetAttribute(L"columns", L"6");
      pm.AttachDialog(layout);
      return 0;
    }
    LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  CPaintManagerUI pm;
  CTileLayoutUI* layout = nullptr;
};

using Clock = std::chrono::steady_clock;

void DeliverPostedMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

double MicrosecondsPerTile(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count() / kTiles;
}

// The names a listing shows: a few extensions, so the icons come from a handful of types.
std::vector<CString> FileNames() {
  static const wchar_t* const kExtensions[] = {L"txt", L"png", L"pdf", L"zip", L"doc", L"mp4"};
  std::vector<CString> names;
  for (int i = 0; i < kTiles; ++i) {
    CString name;
    name.Format(L"list-%d.%s", i, kExtensions[i % std::size(kExtensions)]);
    names.push_back(name);
  }
  return names;
}

void BM_BuildFileTiles(benchmark::State& state) {
  CPaintManagerUI::SetResourcePath(CString(QX_BENCH_SOURCE_DIR) + L"/skin");
  TileWindow window;
  HWND hwnd = window.Create(nullptr, L"tiles", WS_POPUP, 0, 0, 0, 870, 600);
  const std::vector<CString> names = FileNames();
  std::vector<double> build, destroy;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      auto started = Clock::now();
      for (const CString& name : names) {
        auto* tile = new CUserFile_ItemBase;
        tile->SetFileInfo(name, L"2026-12-31 18:00:00", L"1", L"user/");
        tile->ShowFileTypeIcon();
        if (CProgressUI* progress = tile->Progress()) progress->SetVisible(false);
        window.layout->Add(tile);
      }
      build.push_back(MicrosecondsPerTile(started));
      started = Clock::now();
      // A new listing removes the tiles one at a time from the last (it keeps those that jobs
      // still hold); the window's delayed cleanup then deletes them.
      for (int i = window.layout->GetCount() - 1; i >= 0; --i) window.layout->RemoveAt(i);
      DeliverPostedMessages();
      destroy.push_back(MicrosecondsPerTile(started));
    }
    state.SetIterationTime(Median(build) * kTiles / 1e6);
  }
  state.counters["build_us_per_tile"] = Median(build);
  state.counters["destroy_us_per_tile"] = Median(destroy);
  DestroyWindow(hwnd);
  gui::ProcessPendingEvents();
}

BENCHMARK(BM_BuildFileTiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWindowBenchmarks(argc, argv); }
