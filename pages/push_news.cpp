#include "pages/push_news.h"

#include <json/value.h>

#include <algorithm>
#include <cstdlib>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "net/request_manager.h"
#include "pages/page_requests.h"
#include "pages/shown_text.h"
#include "pages/soft_news_dlg.h"
#include "shell/frame_wnd.h"
#include "shell/qxdeskhive_dlg.h"
#include "shell/shell_globals.h"
#include "win32/window.h"

namespace {

CPushNewsOpr*& Instance() {
  static CPushNewsOpr* instance = nullptr;
  return instance;
}

int IdOf(const NewsNode* node) { return static_cast<int>(std::wcstol(node->m_strId.GetString(), nullptr, 10)); }

}  // namespace

// ---- CPushNewsManager ----

CPushNewsManager::~CPushNewsManager() { Clear(); }

void CPushNewsManager::Clear() {
  for (NewsNode* node : m_arrNews) delete node;
  m_arrNews.RemoveAll();
}

void CPushNewsManager::Init(const CString& reply) {
  if (reply.IsEmpty()) return;
  Json::Value root;
  if (!CInterface2Net::ParseJsonText(root, reply) || !root.isObject()) return;
  const Json::Value& data = root["data"];
  if (!data.isArray()) return;
  int taken = 0;
  for (Json::ArrayIndex i = data.size(); i-- > 0;) {
    const Json::Value& item = data[i];
    if (taken == kMaxItems) {
      CString line;
      line.Format(L"CPushNewsManager::Init: 推送消息过多，只取最新的%d条，共%u条", kMaxItems, data.size());
      WriteRunLog(line, 100);
      break;
    }
    CString title, url, summary;
    bool readable = item.isObject() && item["id"].isIntegral() && GetJsonStringMember(item, title, "title") &&
                    GetJsonStringMember(item, url, "url") && GetJsonStringMember(item, summary, "summary");
    if (!readable) {
      WriteRunLog(L"CPushNewsManager::Init:" + ShownText(reply, kMaxLoggedReply), 100);
      break;
    }
    auto* node = new NewsNode;
    node->m_strId.Format(L"%d", item["id"].asInt());
    node->m_strTitle = ShownText(title, kMaxTitleLength);
    node->m_strUrl = url;
    node->m_strSummary = ShownText(summary, kMaxSummaryLength);
    m_arrNews.Add(node);
    ++taken;
  }
}

// ---- CPushNewsOpr ----

CPushNewsOpr* CPushNewsOpr::GetInstance() {
  if (!Instance()) Instance() = new CPushNewsOpr;
  return Instance();
}

CPushNewsOpr* CPushNewsOpr::GetExisting() { return Instance(); }

void CPushNewsOpr::DeleteInstance() {
  delete Instance();
  Instance() = nullptr;
}

CPushNewsOpr::~CPushNewsOpr() {
  StopPolling();
  if (m_pPopup) {
    m_pPopup->Detach();
    if (HWND hwnd = m_pPopup->GetHWND(); hwnd && ::IsWindow(hwnd)) ::DestroyWindow(hwnd);  // deletes the popup
    else delete m_pPopup;
    m_pPopup = nullptr;
  }
}

void CPushNewsOpr::SetHost(CQXDeskhive_WndDlg* host) { m_hHost = host ? host->GetSafeHwnd() : nullptr; }

void CALLBACK CPushNewsOpr::PollTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  if (id == TIMER_QX_NEWS_POLL && Instance()) Instance()->Poll();
}

void CPushNewsOpr::StartPolling() {
  int period = GetNewsPollInterval();
  if (period <= 0) {
    static bool logged = false;
    if (!logged) WriteRunLog(L"推送消息的查询间隔([Option] GetNewTime)未设置，不查询推送消息", 100);
    logged = true;
    return;
  }
  if (!m_hHost) return;
  m_bPolling = ::SetTimer(m_hHost, TIMER_QX_NEWS_POLL, static_cast<UINT>(period), PollTimerProc) != 0;
}

void CPushNewsOpr::StopPolling() {
  if (m_hHost && m_bPolling) ::KillTimer(m_hHost, TIMER_QX_NEWS_POLL);
  m_bPolling = false;
}

void CPushNewsOpr::Poll() {
  if (m_pPopup) return;  // no news asked for while the popup shows the last ones
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return;
  CString body, address;
  net->BuildPushRequest(body, address);
  QueuePageRequest(this, 0, 0, CString(), body, address);
}

void CPushNewsOpr::OnServerResponse(CRequestInfo* info) {
  if (!info) return;
  for (CCommunInfo* exchange : info->m_arrCommunInfo) {
    m_strReply = exchange->m_strReply;
    ShowPendingNews();
  }
  delete info;
}

void CPushNewsOpr::ShowPendingNews() {
  StopPolling();
  if (!m_strReply.IsEmpty() && !m_pPopup) {
    m_manager.Clear();
    m_manager.Init(m_strReply);
    // Only news newer than the last one handled: a server that goes back is not believed.
    int seen = GetPushNewsId();
    int dropped = 0;
    for (int i = static_cast<int>(m_manager.m_arrNews.GetSize()) - 1; i >= 0; --i) {
      if (IdOf(m_manager.m_arrNews.GetAt(i)) > seen) continue;
      delete m_manager.m_arrNews.GetAt(i);
      m_manager.m_arrNews.RemoveAt(i);
      ++dropped;
    }
    if (dropped > 0) {
      CString line;
      line.Format(L"推送消息的编号不大于已读编号%d，已忽略%d条", seen, dropped);
      WriteRunLog(line, 100);
    }
  }
  if (m_pPopup || m_manager.m_arrNews.IsEmpty()) {
    m_strReply.Empty();
    if (!m_pPopup) StartPolling();
    return;
  }
  m_nBatchMaxId = 0;
  for (NewsNode* node : m_manager.m_arrNews) {
    AddUnreadNewsId(IdOf(node));
    m_nBatchMaxId = std::max(m_nBatchMaxId, IdOf(node));
  }
  m_pPopup = new CSoftNewsDlg(static_cast<int>(m_manager.m_arrNews.GetSize()));
  m_pPopup->SetItems(&m_manager.m_arrNews);
  m_pPopup->ShowPopup();
  m_strReply.Empty();
  if (CDeskhive_FrameWnd* frame = GetMainFrame()) {
    if (CTabPageBase* news = frame->GetPage(kNewsTab)) {
      news->ResetLoadState();
      news->RefreshPage();  // rebuilds its tabs with the new marks
    }
    if (DuiLib::CControlUI* mark = frame->GetPaintManager().FindControl(L"newprompt")) mark->SetVisible(true);
  }
}

void CPushNewsOpr::RaisePushNewsId(int id) {
  if (id > GetPushNewsId()) SetPushNewsId(id);
}

void CPushNewsOpr::OnNewsRead(const CString& id) {
  for (NewsNode* node : m_manager.m_arrNews) {
    if (node->m_strId != id) continue;
    RaisePushNewsId(IdOf(node));
    return;
  }
}

void CPushNewsOpr::OnPopupDone() {
  int greatest = m_nBatchMaxId;
  for (NewsNode* node : m_manager.m_arrNews) greatest = std::max(greatest, IdOf(node));
  RaisePushNewsId(greatest);
  if (m_pPopup) {
    m_pPopup->Detach();  // the popup no longer looks at the list
    m_pPopup->Close();
    m_pPopup = nullptr;
  }
  m_manager.Clear();
  m_strReply.Empty();
  m_nBatchMaxId = 0;
  StartPolling();
}
