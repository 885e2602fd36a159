#pragma once
// CSoftNewsDlg: the always-on-top window that slides up at the lower right corner of the screen
// when pushed news arrive. It shows one item at a time with a counter, previous and next, open,
// delete and close, and removes the items it handled from the pushed-news operator's list (which
// it shares, never owns). Every way of ending goes through CPushNewsOpr::OnPopupDone, which detaches
// the list and closes the window; OnFinalMessage deletes the object. UI thread only.

#include "duilib/UIlib.h"
#include "pages/push_news.h"

#define TIMER_QX_NEWS_SLIDE 1
#define NEWS_SLIDE_MS 50
#define NEWS_SLIDE_STEP 20
#define NEWS_SLIDE_FINAL_OFFSET 26

class CSoftNewsDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  explicit CSoftNewsDlg(int total) : m_nTotal(total) {}

  LPCTSTR GetWindowClassName() const override { return L"Corvane资讯"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;
  void ShowPopup();
  void SetItems(NewsNodeArray* items) { m_pItems = items; }
  // The operator takes the list back; the popup touches it no more.
  void Detach() { m_pItems = nullptr; }

  // One step of the slide.
  void SlideStep();
  int GetCurrent() const { return m_nCurrent; }
  int GetTotal() const { return m_nTotal; }
  int GetSlideOffset() const { return m_nSlideOffset; }
  DuiLib::CPaintManagerUI& GetPaintManager() { return m_pm; }

  // The page written for an item without a url: a private file holding the summary as text.
  static CString WriteSummaryPage(const CString& summary);

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  void ShowItem(int number);  // 1-based
  void UpdateCounter();
  void OpenCurrent();
  void ShowReadOnNewsPage();
  void RemoveCurrent();
  void Done();
  int ItemCount() const { return m_pItems ? static_cast<int>(m_pItems->GetSize()) : 0; }

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CControlUI* m_pRoot = nullptr;
  NewsNodeArray* m_pItems = nullptr;
  int m_nTotal;
  int m_nCurrent = 1;
  int m_nSlideOffset = 0;
  bool m_bFirstPlacement = true;
};
