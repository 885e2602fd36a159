#pragma once
// CPushSoftLayerOpr: the pushed (recommended) software along the bottom of the own-software
// page, built in "OwnSoftPage_bottom_PushSoftLayout". The page creates it at its first load
// and hands it the "getrecommendSoft" answers, the notifications no other part of the page
// handled, and the pointer moves. UI thread only.

#include "duilib/UIlib.h"

class CCommunInfo;
class COwnSoft_TabPage;

class CPushSoftLayerOpr {
 public:
  CPushSoftLayerOpr(COwnSoft_TabPage* page, DuiLib::CContainerUI* layout) : m_pPage(page), m_pLayout(layout) {}
  CPushSoftLayerOpr(const CPushSoftLayerOpr&) = delete;
  CPushSoftLayerOpr& operator=(const CPushSoftLayerOpr&) = delete;
  virtual ~CPushSoftLayerOpr() = default;

  // One answer that is not the desktop's own (recommended software).
  virtual void LoadPushSoft(CCommunInfo* exchange);
  // 1 when the notification was the layer's.
  virtual int OnClick(DuiLib::TNotifyUI& msg);
  virtual void OnMouseMove(POINT pt);

 protected:
  COwnSoft_TabPage* m_pPage;
  DuiLib::CContainerUI* m_pLayout;
};
