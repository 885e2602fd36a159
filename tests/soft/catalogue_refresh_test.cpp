// The catalogue's refresh against the local maker server: what a run queues, what its answers
// store, and from which start on the tree shows them.
#include <memory>

#include "net/categorys_list.h"
#include "net/request_manager.h"
#include "tests/soft/desktop_fixture.h"
#include "tools/devserver/server.h"

namespace softtest {
namespace {

// Receives the finished batches as the main frame does (message 3024).
class BatchWindow : public DuiLib::CWindowWnd {
 public:
  LPCTSTR GetWindowClassName() const override { return L"BatchTestWnd"; }
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg == WM_REQUEST_DONE) {
      batches.emplace_back(reinterpret_cast<CRequestInfo*>(wParam));
      return 0;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
  }
  std::vector<std::unique_ptr<CRequestInfo>> batches;
};

class CatalogueRefresh : public DesktopTest {
 protected:
  // One run: build the tree, send everything it queued, store the answers. The tree's size.
  int Run(devserver::Server& server, int& requestsQueued) {
    CInterface2Net::DeleteInstance();
    CInterface2Net::ReopenForTesting();
    CRequestManager queue;
    BatchWindow window;
    window.Create(nullptr, L"batches", WS_POPUP, 0, 0, 0, 10, 10);
    queue.SetFrameWindow(window.GetHWND());
    CInterface2Net* net = CInterface2Net::GetInstance();
    net->LoadSoftCategoryListFile(nullptr, &queue);
    requestsQueued = queue.GetQueueLength();
    while (queue.ProcessNextRequest()) {
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    for (auto& batch : window.batches)
      for (CCommunInfo* exchange : batch->m_arrCommunInfo)
        if (batch->m_bSuccess && exchange->m_nReceiverCode == kCatalogueReceiverCode) SaveCategoryReply(*exchange);
    int entries = 0;
    for (auto* first : net->GetCategorysList().m_arrCategory)
      for (auto* second : first->m_arrSecond) entries += second->m_arrSoft.GetSize();
    DestroyWindow(window.GetHWND());
    return entries;
  }
};

TEST_F(CatalogueRefresh, NewEntriesShowFromTheThirdStart) {
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  devserver::Server server(options);
  server.Start();
  env_.WriteMsgsIni("127.0.0.1", std::to_string(server.port()));
  int queued = 0;
  EXPECT_EQ(Run(server, queued), 0);  // first start: no cache, one list request, nothing else
  EXPECT_EQ(queued, 1);
  EXPECT_EQ(server.RequestsOfType("getsoftcategorylist").size(), 1u);
  EXPECT_EQ(server.RequestsOfType("GetSoftByCategory").size(), 0u);
  EXPECT_TRUE(std::filesystem::exists(env_.softInfo() / "AllSoftListInfo.xml"));
  EXPECT_EQ(Run(server, queued), 0);  // second start: the categories, still without entries
  EXPECT_GT(queued, 1);
  const size_t perCategory = server.RequestsOfType("GetSoftByCategory").size();
  EXPECT_EQ(perCategory, static_cast<size_t>(queued - 1));
  int entries = Run(server, queued);  // third start: the entries
  EXPECT_GT(entries, 10);
  server.Stop();
}

}  // namespace
}  // namespace softtest
