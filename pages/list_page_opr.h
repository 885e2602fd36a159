#pragma once
// CListPageOpr: the list-page operator that the news page (type 3) and the Q&A page (type 2)
// each own. It loads the categories, builds the tab bar, and handles the notifications of the
// rows, the page bar, the tabs and the search box.
//
// The expanded and the hovered row are remembered by pointer; every deletion of rows goes
// through ClearRows, which forgets both, so neither can outlive its row. UI thread only.

#include <memory>

#include "duilib/UIlib.h"
#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "pages/list_data_pool.h"
#include "pages/list_page_objects.h"

class CTabPageBase;
class CQuesDataManager;

class CListPageOpr {
 public:
  class CTabInfo {
   public:
    CString m_strName;
    int m_nFirst = 1;
    int m_nCurrent = 1;
  };

  CListPageOpr(CTabPageBase* page, int pageType);
  ~CListPageOpr();
  CListPageOpr(const CListPageOpr&) = delete;
  CListPageOpr& operator=(const CListPageOpr&) = delete;

  // First step of loading: the categories, and the requests for their first data.
  bool LoadTabs();
  // Second step: one tab per category, the first one shown. False with no tab.
  bool BuildTabBar(int type);
  CListPageTab* AddTab(const CString& name, int categoryId, int pageCount);
  // Forgets every tab, row and page button.
  void Reset();

  void OnRowClick(DuiLib::CControlUI* control);
  void OnPageButton(DuiLib::CControlUI* option);
  void GotoPage(int k);
  void SelectTab(const CString& text);
  void Search();
  void CloseSearch();
  // Opens the url of the row that holds `button` (the expanded row when null).
  void OpenRowLink(DuiLib::CControlUI* button = nullptr);
  void OnMouseMove(POINT pt);
  // Hides the new mark of shown rows that are no longer unread (read elsewhere, in the popup).
  void RefreshNewMarks();
  // "brief": the current tab shows the FAQ type `name` from page 1.
  void SelectType(const CString& name);

  // Deletes the list's rows; the expanded and hovered rows are forgotten with them.
  void ClearRows(DuiLib::CContainerUI* list);
  void ForgetRows();
  // A control of the page by name.
  DuiLib::CControlUI* FindPageControl(LPCTSTR name) const;
  DuiLib::CPaintManagerUI* GetManager() const;
  // The row whose root is `control`, or null.
  CListNode* FindRow(DuiLib::CControlUI* control) const;
  // A row or page-bar skin, built from the skin file once and then copied from memory.
  DuiLib::CControlUI* BuildSkin(LPCTSTR file);
  // A row of that skin: one taken off the list before, or a new one. Its parts keep what the
  // last page gave them, so the caller sets every one of them.
  DuiLib::CControlUI* TakeRow(LPCTSTR skin);

  CListPageTab* GetCurrentTab() const { return m_pCurrentTab; }
  bool HasTabs() const { return m_pTabBar && m_pTabBar->GetCount() > 0; }
  int GetPageType() const { return m_nPageType; }
  CListDataPoolArray& GetPools() { return m_pools; }
  const CListDataPoolArray& GetPools() const { return m_pools; }
  CQuesDataManager* GetQuestions() const { return m_pQuestions.get(); }
  CListNode* GetExpandedRow() const { return m_pExpandedRow; }
  DuiLib::CContainerUI* GetTabBar() const { return m_pTabBar; }

 private:
  DuiLib::CContainerUI* FindTabBar() const;
  CTabInfo* FindTabInfo(const CString& name) const;
  DuiLib::CContainerUI* CurrentList() const;
  void Show(int first, int current);

  DuiLib::CContainerUI* m_pTabBar = nullptr;
  CListPageTab* m_pCurrentTab = nullptr;
  CArray<CTabInfo*, CTabInfo*> m_arrTabInfo;
  int m_nPageType;
  CListNode* m_pExpandedRow = nullptr;
  CListNode* m_pHoveredRow = nullptr;
  CListDataPoolArray m_pools;
  std::unique_ptr<CQuesDataManager> m_pQuestions;
  CTabPageBase* m_pPage;
  struct SkinCache;
  std::unique_ptr<SkinCache> m_skins;  // also the page's named controls, found once
};
