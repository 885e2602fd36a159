// The news page: building and painting a page of 12 rows, and flipping through 50 cached pages,
// against plain Qt widgets building the same rows from the same reply texts, in the same run
// (QT_QPA_PLATFORM=offscreen unless a display is chosen). The page's cost over Qt's is the
// ratio of the matching pairs.
#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "core/general_helpers.h"
#include "duilib/UIlib.h"
#include "bench/window_bench_main.h"
#include "gui/gui.h"
#include "gui/host_widget.h"
#include "gui/qt_backend.h"
#include "net/interface2net.h"
#include "net/request_manager.h"
#include "pages/list_page_opr.h"
#include "pages/news_tab_page.h"
#include "pages/page_requests.h"
#include "win32/codepage.h"

namespace {

constexpr int kPages = 50;
// The window size is repeated as "860,480" in the markup of BenchWindow; change both together, or
// the page and the Qt rows are no longer laid out for the same area.
constexpr int kWidth = 860;
constexpr int kHeight = 480;

// Page p (1-based) of the news: twelve rows, keys 0, 1000, 2000, ... in "pageinfo".
std::string PageReply(int page) {
  Json::Value root;
  root["type"] = "getnews";
  root["status"] = "0";
  Json::Value items(Json::arrayValue);
  // Page 2 gets the ids 200 to 211; twelve rows per step of 100 keep ids from repeating across
  // pages.
  for (int i = 0; i < 12; ++i) {
    int id = page * 100 + i;
    Json::Value row;
    row["id"] = id;
    row["title"] = "第" + std::to_string(page) + "页的新闻标题 " + std::to_string(i + 1) + "：软件更新与服务公告";
    row["summary"] = "这是一条新闻的摘要，展开后显示。编号 " + std::to_string(id);
    row["url"] = "http://news.example/" + std::to_string(id) + ".html";
    row["push"] = i == 3 ? 1 : 0;
    items.append(row);
  }
  Json::Value pages(Json::arrayValue);
  // Starts at 1, so the list has 49 keys, 1000 to 49000, and leaves out key 0 of the first page.
  for (int p = 1; p < kPages; ++p) {
    Json::Value key;
    key["id"] = p * 1000;
    pages.append(key);
  }
  root["data"]["newsitems"] = items;
  root["data"]["pageinfo"] = pages;
  Json::StreamWriterBuilder writer;
  writer["indentation"] = "";
  writer["emitUTF8"] = true;
  return Json::writeString(writer, root);
}

// Built once, on the first call, and shared by the transport and the Qt rows. The map's key is the
// page's key, not its number: page 3 is under 2000. Callers use at(), which throws for a key that
// isn't there.
const std::map<int, std::string>& Replies() {
  static const std::map<int, std::string> replies = [] {
    std::map<int, std::string> r;
    for (int p = 1; p <= kPages; ++p) r[(p - 1) * 1000] = PageReply(p);
    return r;
  }();
  return replies;
}

// Both sides paint into this one image, so size and pixel format can't make a difference between
// them.
QImage& Target() {
  static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  return image;
}

class BenchWindow : public DuiLib::CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"NewsBenchWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_CREATE) {
      pm.Init(m_hWnd);
      DuiLib::CDialogBuilder builder;
      root = static_cast<DuiLib::CContainerUI*>(
          builder.Create(L"<Window size=\"860,480\"><Font name=\"WenQuanYi Micro Hei\" size=\"12\" default=\"true\" />"
                         L"<Font name=\"WenQuanYi Micro Hei\" size=\"14\" bold=\"true\" /><VerticalLayout /></Window>",
                         nullptr, nullptr, &pm));
      pm.AttachDialog(root);
      return 0;
    }
    // A finished request arrives here with its CRequestInfo in wParam. On success the info is
    // passed on to OnServerResponse and must not be touched afterwards; on failure it is deleted
    // here. The load result is shown first, while the info is still certain to exist.
    if (uMsg == WM_REQUEST_DONE) {
      auto* info = reinterpret_cast<CRequestInfo*>(wParam);
      info->m_pReceiver->ShowLoadResult(info->m_bSuccess != 0);
      if (info->m_bSuccess) info->m_pReceiver->OnServerResponse(info);
      else delete info;
      return 0;
    }
    LRESULT lRes = 0;
    if (pm.MessageHandler(uMsg, wParam, lParam, lRes)) return lRes;
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  DuiLib::CPaintManagerUI pm;
  DuiLib::CContainerUI* root = nullptr;
};

// The news page in its window, every page fetched once (so every later page comes from the cache).
struct NewsPageFixture {
  // The order matters: the transport, the window and the queue are in place before the page is
  // created, because its first refresh already makes a request. All fetching happens here, before
  // a benchmark's timed loop.
  NewsPageFixture() {
    DuiLib::CPaintManagerUI::SetResourcePath(
        (CString(win32::Utf8ToWide(QX_BENCH_SOURCE_DIR).c_str()) + L"/skin/").GetString());
    // The transport answers the page the fixture is about to ask for.
    CInterface2Net::SetTransport([](const CString&, const CString&, CString& reply, bool) {
      reply = CString(win32::Utf8ToWide(Replies().at(NextKey())).c_str());
      return 1;
    });
    hwnd = window.Create(nullptr, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 0, kWidth, kHeight);
    queue.SetFrameWindow(hwnd);
    SetPageRequestManagerForTesting(&queue);
    page = new CNews_TabPage(nullptr);
    window.root->Add(page);
    page->RefreshPage();
    Serve();
    for (int p = 2; p <= kPages; ++p) {
      // Set before the request is served, since the transport answers by this key and not by what
      // was asked. Page 3 sets 2000. Serving after every page keeps two requests from sharing one
      // key.
      NextKey() = (p - 1) * 1000;
      page->GetOperator().GotoPage(p);
      Serve();
    }
  }
  // The page requests are detached from `queue` first, because the queue is a member and goes away
  // right after this body. The window is destroyed while the queue still exists.
  ~NewsPageFixture() {
    SetPageRequestManagerForTesting(nullptr);
    DestroyWindow(hwnd);
    CInterface2Net::SetTransport(nullptr);
    gui::ProcessPendingEvents();
  }
  // The transport lambda captures nothing, so the key reaches it through this static, which all
  // fixtures of the process share.
  static int& NextKey() {
    static int key = 0;
    return key;
  }
  // Works through the requests until none is left, then dispatches the waiting messages, so that
  // WM_REQUEST_DONE can reach the window. It returns when both are empty; the benchmark loops
  // don't call it.
  void Serve() {
    while (queue.ProcessNextRequest()) {
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // Lays out and renders directly into the image instead of waiting for a paint message, so the
  // whole paint falls inside the timed iteration.
  void Paint() {
    window.pm.ReSize_AllControl();
    gui::QtBackend::Instance().WidgetOf(hwnd)->render(&Target());
  }
  BenchWindow window;
  HWND hwnd = nullptr;
  CRequestManager queue;
  // Not deleted by the fixture: the page is handed to the window's root by Add.
  CNews_TabPage* page = nullptr;
};

// The same rows as plain Qt widgets: number, title, and the hidden summary and details button,
// built from the rows of the same replies, parsed beforehand as the page's cache holds them.
struct QtRow {
  QString title, summary;
};
// Parsed once and kept, so JSON parsing stays out of the timing as long as QtPages() is called
// before the loop. The outer index is the page number minus one.
const std::vector<std::vector<QtRow>>& QtPages() {
  static const std::vector<std::vector<QtRow>> pages = [] {
    std::vector<std::vector<QtRow>> all;
    for (int p = 1; p <= kPages; ++p) {
      Json::Value root;
      std::string errors;
      const std::string& reply = Replies().at((p - 1) * 1000);
      std::unique_ptr<Json::CharReader> parser(Json::CharReaderBuilder().newCharReader());
      parser->parse(reply.data(), reply.data() + reply.size(), &root, &errors);
      std::vector<QtRow> rows;
      for (const Json::Value& item : root["data"]["newsitems"])
        rows.push_back(
            {QString::fromStdString(item["title"].asString()), QString::fromStdString(item["summary"].asString())});
      all.push_back(std::move(rows));
    }
    return all;
  }();
  return pages;
}

// Keeps one top-level widget for the whole run and replaces just the widget that holds the rows,
// much as the news page stays in its window while its rows change.
class QtNewsList {
 public:
  QtNewsList() : root_(std::make_unique<QWidget>()) {
    column_ = new QVBoxLayout(root_.get());
    // The top and bottom margins leave 480 - 44 - 40 = 396 pixels, enough for twelve rows of 32
    // (384).
    column_->setContentsMargins(16, 44, 16, 40);
    column_->setSpacing(0);
    root_->resize(kWidth, kHeight);
    root_->show();
  }
  void ShowPage(int page) {
    // Deleting a widget also takes it out of its parent and layout, so the old rows are gone
    // before the new ones are added. On the first call the pointer is null and delete does
    // nothing.
    delete rows_;
    rows_ = new QWidget;
    auto* list = new QVBoxLayout(rows_);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    // Row numbers run on across pages: page 1 starts at 1, page 2 at 13, page 50 at 589.
    int number = 12 * page - 11;
    for (const QtRow& item : QtPages()[page - 1]) {
      auto* row = new QWidget;
      row->setFixedHeight(32);
      auto* line = new QHBoxLayout(row);
      line->setContentsMargins(0, 0, 0, 0);
      auto* index = new QLabel(QString::number(number++));
      index->setFixedWidth(40);
      line->addWidget(index);
      line->addWidget(new QLabel(item.title), 1);
      // The summary and the button are hidden but still created, so that their construction counts
      // on the Qt side too.
      auto* summary = new QLabel(item.summary);
      summary->hide();
      line->addWidget(summary);
      auto* details = new QPushButton(QStringLiteral("查看详情"));
      details->hide();
      line->addWidget(details);
      list->addWidget(row);
    }
    list->addStretch();
    column_->addWidget(rows_);
    // Qt normally redoes a layout when a posted event arrives; this does it at once, before the
    // render.
    root_->layout()->activate();
    root_->render(&Target());
  }

 private:
  std::unique_ptr<QWidget> root_;
  QVBoxLayout* column_ = nullptr;
  QWidget* rows_ = nullptr;
};

void BM_NewsPageBuildAndPaint(benchmark::State& state) {
  NewsPageFixture fixture;
  int p = 0;
  for (auto _ : state) {
    CListPageTab* tab = fixture.page->GetOperator().GetCurrentTab();
    // `p` counts up over the iterations, so the second argument cycles through 1 to 5, the same
    // cycle as the pages in BM_QtBuildAndPaint. Keep the two in step, or the pair compares
    // different rows.
    tab->BuildRows(1, 1 + (p++ % 5), false);
    fixture.Paint();
  }
}

void BM_QtBuildAndPaint(benchmark::State& state) {
  // Fills the static list now, so the first timed iteration doesn't pay for parsing.
  QtPages();
  QtNewsList list;
  int p = 0;
  for (auto _ : state) list.ShowPage(1 + (p++ % 5));
  gui::ProcessPendingEvents();
}

// One iteration is all 50 flips with their paints, so divide the reported time by 50 for a single
// page.
void BM_NewsPageFlipFiftyCachedPages(benchmark::State& state) {
  NewsPageFixture fixture;
  for (auto _ : state) {
    for (int p = 1; p <= kPages; ++p) {
      fixture.page->GetOperator().GotoPage(p);
      fixture.Paint();
    }
  }
  // Nothing serves the queue during the loop, so a page missing from the cache would leave its
  // request waiting here. The run is then reported as an error, since it didn't measure cached
  // flips.
  if (fixture.queue.GetQueueLength() != 0) state.SkipWithError("a cached page was asked for again");
}

void BM_QtFlipFiftyPages(benchmark::State& state) {
  QtPages();
  QtNewsList list;
  for (auto _ : state)
    for (int p = 1; p <= kPages; ++p) list.ShowPage(p);
  gui::ProcessPendingEvents();
}

BENCHMARK(BM_NewsPageBuildAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtBuildAndPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewsPageFlipFiftyCachedPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtFlipFiftyPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The run log and settings of the run go to a home of its own, the server address (never
  // reached: the transport answers) to a program folder of its own.
  static char home[] = "/tmp/news_page_bench-XXXXXX";
  // mkdtemp replaces the X's in place, so `home` has to be a writable array; from here on it holds
  // the real folder name.
  if (!mkdtemp(home)) return 1;
  setenv("HOME", home, 1);
  std::string app = std::string(home) + "/app/";
  std::filesystem::create_directories(app + "SoftInfo");
  std::ofstream(app + "SoftInfo/msgs.ini") << "[Url]\r\nhost=127.0.0.1\r\nport=9\r\n";
  // The paths above are made by plain joining, so `app` must keep its trailing slash. HOME and
  // this override are set before RunWindowBenchmarks starts the run.
  SetAppDirOverride(CString(win32::Utf8ToWide(app).c_str()));
  return RunWindowBenchmarks(argc, argv);
}
