#include "soft/catalogue_refresh.h"

#include <map>

#include "net/categorys_list.h"
#include "net/interface2net.h"
#include "net/request_info.h"
#include "win32/window.h"

namespace {

// The objects whose settle timer runs, by timer id (UI thread).
std::map<UINT_PTR, CCatalogueRefresh*>& SettleTimers() {
  static std::map<UINT_PTR, CCatalogueRefresh*> timers;
  return timers;
}

}  // namespace

CCatalogueRefresh::~CCatalogueRefresh() { StopSettleTimer(); }

void CCatalogueRefresh::OnReply(const CCommunInfo& exchange, CRequestManager* queue) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return;
  const CategoryReplyStored stored = StoreCategoryReply(exchange);
  if (!stored.changed) return;
  if (stored.categoryList && queue) net->QueueMissingSoftLists(m_pReceiver, queue, exchange.m_strReply);
  m_bStale = true;
  // Every changed answer starts the quiet period again, so one burst of answers rebuilds once.
  StopSettleTimer();
  m_nSettleTimer = SetTimer(nullptr, 0, kSettleMs, &CCatalogueRefresh::SettleTimerProc);
  if (m_nSettleTimer) SettleTimers()[m_nSettleTimer] = this;
  else Rebuild();
}

void CALLBACK CCatalogueRefresh::SettleTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  auto it = SettleTimers().find(id);
  if (it == SettleTimers().end()) {
    KillTimer(nullptr, id);
    return;
  }
  CCatalogueRefresh* refresh = it->second;
  refresh->StopSettleTimer();
  if (refresh->m_bStale) refresh->Rebuild();
}

void CCatalogueRefresh::StopSettleTimer() {
  if (!m_nSettleTimer) return;
  KillTimer(nullptr, m_nSettleTimer);
  SettleTimers().erase(m_nSettleTimer);
  m_nSettleTimer = 0;
}

void CCatalogueRefresh::Rebuild() {
  m_bStale = false;
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return;
  net->ReloadSoftCategoryListFile();
  if (m_onRebuilt) m_onRebuilt();
}
