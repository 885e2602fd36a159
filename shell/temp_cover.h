#pragma once
// CTempCoverUI: the cover of a first start. It lays the skin's full-window slides over the main
// frame, steps through them on each click of its "next" button, takes every other notification
// of the frame while it shows, and at the end hides itself and records that the slides were seen
// ([FirstInit] Init = "true" in the data folder's SoftInfo\msgs.ini). UI thread only.
//
// The slides are the skin folder's "startUI\Slides-<n>.png" for n = 1, 2, ... up to the first
// missing number, each with its button picture "startUI\next_btn-<n>.png".

#include "duilib/UIlib.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"

class CTempCoverUI {
 public:
  CTempCoverUI() = default;
  virtual ~CTempCoverUI() = default;
  CTempCoverUI(const CTempCoverUI&) = delete;
  CTempCoverUI& operator=(const CTempCoverUI&) = delete;

  // Shows the cover of the frame's skin; false (and nothing shown) when the skin has none.
  bool Start(DuiLib::CPaintManagerUI& frameManager);
  // True while the cover shows: the frame then ignores the notification.
  bool OnNotify(DuiLib::TNotifyUI& msg);
  void Finish();
  bool IsActive() const { return m_pCover != nullptr; }

 private:
  DuiLib::CControlUI* m_pCover = nullptr;
  DuiLib::CButtonUI* m_pNextBtn = nullptr;
  int m_nSlide = 1;
  CStringArray m_arrSlides;
  CStringArray m_arrNextBtns;
};
