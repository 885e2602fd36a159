#pragma once
// CCatalogueRefresh: the catalogue answers of a run show in that run.
//
// At start-up the tree is built from the cache files and its refresh requests are queued
// (CInterface2Net::LoadSoftCategoryListFile); each answer rewrites its cache file. This object
// takes those answers for the page that receives them. An answer that changes the category list
// queues at once the lists of the categories it adds (a first start has none cached, so it asks
// for all of them). Once changed answers stop coming (kSettleMs without one) the tree is built
// again from the cache files and `onRebuilt` runs, so the download tab follows. A start whose
// answers match its cache files rebuilds nothing.
//
// UI thread only: the answers are the receiver's server responses, and the settle is a thread
// timer of the UI thread (it fires whichever tab is shown).

#include <functional>

#include "win32/types.h"

class CCommunInfo;
class CRequestManager;
class CTabPageBase;

class CCatalogueRefresh {
 public:
  static constexpr UINT kSettleMs = 300;

  explicit CCatalogueRefresh(CTabPageBase* receiver) : m_pReceiver(receiver) {}
  CCatalogueRefresh(const CCatalogueRefresh&) = delete;
  CCatalogueRefresh& operator=(const CCatalogueRefresh&) = delete;
  ~CCatalogueRefresh();  // a pending settle is dropped

  // Runs after each rebuild of the tree.
  void SetOnRebuilt(std::function<void()> onRebuilt) { m_onRebuilt = std::move(onRebuilt); }
  // Stores one catalogue answer (receiver code -1000); the requests it leads to go on `queue`.
  void OnReply(const CCommunInfo& exchange, CRequestManager* queue);
  // A changed answer waits for the rebuild.
  bool IsStale() const { return m_bStale; }

 private:
  static void CALLBACK SettleTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);
  void StopSettleTimer();
  void Rebuild();

  CTabPageBase* m_pReceiver;
  std::function<void()> m_onRebuilt;
  bool m_bStale = false;
  UINT_PTR m_nSettleTimer = 0;
};
