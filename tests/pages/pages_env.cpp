/*
 * Runs real pages in a hidden window, with a request queue that is worked off by hand on the
 * test's own thread. A page queues a request, Serve() processes it and dispatches the window
 * messages, and HostWindow hands the finished batch back to the page. Answers come either from the
 * local server of StartServer() or from a function given to UseReplies(), and TakeSent() returns
 * what was asked in both cases. Settings, singletons and hooks are global, so SetUp and TearDown
 * install and remove them in a fixed order.
 */
#include "tests/pages/pages_env.h"

#include "core/general_helpers.h"
#include "net/run_soft_info.h"
#include "pages/page_requests.h"
#include "pages/push_news.h"
#include "core/web_address.h"
#include "tools/devserver/text_codec.h"
#include "win32/window.h"

namespace pagestest {

LRESULT HostWindow::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_CREATE) {
    pm.Init(m_hWnd);
    DuiLib::CDialogBuilder builder;
    DuiLib::CControlUI* skin = builder.Create(
        L"<Window size=\"860,480\"><Font name=\"微软雅黑\" size=\"12\" default=\"true\" />"
        L"<Font name=\"微软雅黑\" size=\"17\" bold=\"true\" /><Font name=\"微软雅黑\" size=\"13\" />"
        L"<VerticalLayout name=\"root\" /></Window>",
        nullptr, nullptr, &pm);
    pm.AttachDialog(skin);
    root = static_cast<DuiLib::CContainerUI*>(skin);
    return 0;
  }
  if (uMsg == WM_REQUEST_DONE) {
    // The message carries a bare pointer to the batch. On success the page receives it and it is
    // not touched here again; on failure no page sees it, so it is deleted here.
    auto* info = reinterpret_cast<CRequestInfo*>(wParam);
    CTabPageBase* page = info->m_pReceiver;
    if (info->m_bSuccess) {
      page->ShowLoadResult(true);
      page->OnServerResponse(info);
    } else {
      // A page with a non-zero m_nSecondState keeps its present look when a request fails.
      if (!page->m_nSecondState) page->ShowLoadResult(false);
      delete info;
    }
    return 0;
  }
  LRESULT result = 0;
  if (pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void PagesTest::WriteMsgsIni(const std::string& port) {
  qxtest::WriteFileBytes(
      app_.path() / "SoftInfo" / "msgs.ini",
      "[Url]\r\nhost=127.0.0.1\r\nport=" + port + "\r\n[SysConfig]\r\nRelease=0\r\n[Option]\r\nGetNewTime=60\r\n");
}

void PagesTest::SetUp() {
  std::filesystem::create_directories(app_.path() / "SoftInfo");
  std::filesystem::create_directories(home_.Documents() / "Tovrek Files" / "SoftInfo");
  qxtest::WriteFileBytes(SystemIni(), "[News]\r\nPushNewID=0\r\n");
  SetAppDirOverride(W(app_.path().string() + "/"));
  // Only a first value, so that the client has settings to open with; StartServer() rewrites the
  // file with the real port.
  WriteMsgsIni("9");
  DuiLib::CPaintManagerUI::SetResourcePath((W(QX_SOURCE_DIR) + L"/skin/").GetString());
  CInterface2Net::ReopenForTesting();
  CQXBoxRunSoftInfoOpr::ReopenForTesting();
  window_ = std::make_unique<HostWindow>();
  ASSERT_NE(window_->Create(nullptr, L"pages", WS_POPUP, 0, 0, 0, 860, 480), nullptr);
  // Finished requests are announced to this window, whose handler passes them to their page.
  queue_.SetFrameWindow(window_->GetHWND());
  SetPageRequestManagerForTesting(&queue_);
  SetShellOpenerForTesting([this](const CString& target) { opened_.push_back(U(target)); });
}

// The hooks go first, as the opener captures this fixture. The window goes before the queue is
// drained, so no page gets late answers, while transport, client and server stay until the drain
// is over because the remaining requests still use them.
void PagesTest::TearDown() {
  CPushNewsOpr::DeleteInstance();
  SetShellOpenerForTesting(nullptr);
  SetPageRequestManagerForTesting(nullptr);
  if (window_ && window_->GetHWND()) DestroyWindow(window_->GetHWND());
  window_.reset();
  while (queue_.GetQueueLength() > 0) queue_.ProcessNextRequest();  // nobody receives them now
  CInterface2Net::SetTransport(nullptr);
  CInterface2Net::DeleteInstance();
  CQXBoxRunSoftInfoOpr::DeleteInstance();
  if (server_) server_->Stop();
  SetAppDirOverride(CString());
}

std::filesystem::path PagesTest::SystemIni() const {
  return home_.Documents() / "Tovrek Files" / "SoftInfo" / "System.ini";
}

// The log is stored in the ANSI code page and returned as UTF-8, so tests can search it for
// Chinese literals. A log not yet written reads as empty.
std::string PagesTest::RunLog() const {
  std::filesystem::path p = home_.Documents() / "Tovrek Files" / "boxRun.log";
  return std::filesystem::exists(p) ? win32::WideToUtf8(win32::AnsiToWide(qxtest::ReadFileBytes(p))) : std::string();
}

devserver::Server& PagesTest::StartServer() {
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  server_ = std::make_unique<devserver::Server>(options);
  server_->Start();
  // The port is known only once the server has started, so the settings are written after Start().
  WriteMsgsIni(std::to_string(server_->port()));
  return *server_;
}

void PagesTest::UseReplies(Replies replies) {
  CInterface2Net::SetTransport([this, replies](const CString& body, const CString&, CString& reply, bool) {
    std::string text = U(body);
    if (text.rfind("json=", 0) == 0) text = text.substr(5);
    Json::Value request;
    // Undoes the client's packing: Base64, then JSON, then GBK strings to UTF-8. If a step fails,
    // the request stays a null value, and it is recorded with an empty type instead of being
    // dropped.
    if (auto json = devserver::ParseJson(devserver::Base64Decode(text).value_or("")))
      request = devserver::ConvertStrings(*json, &devserver::GbkToUtf8).value_or(Json::Value());
    std::string type = request["type"].asString();
    sent_.push_back({type, request["data"]});
    reply = W(replies(type, request["data"]));
    return 1;
  });
}

// Handling an answer may queue new requests, so both queues are worked in turn until a round finds
// nothing to do. The limit of 50 rounds ends a page that keeps asking for ever.
void PagesTest::Serve() {
  for (int round = 0; round < 50; ++round) {
    bool worked = false;
    while (queue_.ProcessNextRequest()) worked = true;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
      worked = true;
    }
    if (!worked) return;
  }
}

// Taking also clears, so each call returns only what was sent since the last one. Server requests
// without a type are left out.
std::vector<PagesTest::Sent> PagesTest::TakeSent() {
  std::vector<Sent> out;
  if (server_) {
    for (const auto& r : server_->Requests())
      if (!r.type.empty()) out.push_back({r.type, r.json["data"]});
    server_->ClearRequests();
  }
  for (auto& s : sent_) out.push_back(std::move(s));
  sent_.clear();
  return out;
}

// Calls the page directly, so its handler has finished when this returns. A missing control fails
// the test but leaves only this helper.
void PagesTest::Notify(CTabPageBase* page, DuiLib::CControlUI* control, LPCTSTR type) {
  ASSERT_NE(control, nullptr);
  DuiLib::TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  page->OnNotify(msg);
}

// The new objects are handed to the client's category list as bare pointers and are not freed
// here.
void PagesTest::AddCategories(int firstId, const std::vector<std::pair<int, std::string>>& seconds) {
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  first->Id = firstId;
  first->Name = L"软件";
  for (const auto& [id, name] : seconds) {
    auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
    second->Id = id;
    second->Name = W(name);
    first->m_arrSecond.Add(second);
  }
  CInterface2Net::GetInstance()->GetCategorysList().m_arrCategory.Add(first);
}

// Null when the page has no manager yet or the name is not found; Titles() and PageBar() use the
// result unchecked, so their list must exist.
DuiLib::CControlUI* Find(CTabPageBase* page, const wchar_t* name) {
  return page->GetManager() ? page->GetManager()->FindSubControlByName(page, name) : nullptr;
}

std::vector<std::string> Titles(CTabPageBase* page, const wchar_t* list) {
  std::vector<std::string> titles;
  auto* container = static_cast<DuiLib::CContainerUI*>(Find(page, list)->GetInterface(DUI_CTR_CONTAINER));
  for (int i = 0; i < container->GetCount(); ++i)
    titles.push_back(U(page->GetManager()->FindSubControlByName(container->GetItemAt(i), L"title")->GetText()));
  return titles;
}

// Writes the visible buttons as text with the selected one in brackets: page 1 of 3 reads "< [1] 2
// 3 >".
std::string PageBar(CTabPageBase* page, const wchar_t* bar) {
  std::string out;
  auto* container = static_cast<DuiLib::CContainerUI*>(Find(page, bar)->GetInterface(DUI_CTR_CONTAINER));
  for (int i = 0; i < container->GetCount(); ++i) {
    DuiLib::CControlUI* button = container->GetItemAt(i);
    if (!button->IsVisible()) continue;
    auto* option = static_cast<DuiLib::COptionUI*>(
        page->GetManager()->FindSubControlByName(button, L"pagechange")->GetInterface(DUI_CTR_OPTION));
    std::string text = U(option->GetText());
    if (!out.empty()) out += " ";
    out += option->IsSelected() ? "[" + text + "]" : text;
  }
  return out;
}

}  // namespace pagestest
