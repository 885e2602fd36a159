#pragma once
// CSoftDownLoad_TabPage: tab 4 of the main frame, the maker's catalogue for download. A row of
// first-level category tabs, a column of second-level tabs (the first is the category-wide
// page, id -(F + 1000)) and the rows of the chosen second-level category. Items are made the
// first time their page is shown and stay; rows are made on each showing and unbound (under the
// download display lock) before they go. UI thread.

#include <memory>
#include <optional>
#include <vector>

#include "mfc/carray.h"
#include "shell/tab_page_base.h"
#include "soft/download_soft_node.h"
#include "soft/icon_fetcher.h"

class CSoftDownLoad_TabPage;

class CSecondDownLoadPage {
 public:
  CSecondDownLoadPage(int id, const CString& name) : m_nId(id), m_strName(name) {}
  CSecondDownLoadPage(const CSecondDownLoadPage&) = delete;
  CSecondDownLoadPage& operator=(const CSecondDownLoadPage&) = delete;
  virtual ~CSecondDownLoadPage();  // deletes the items

  int BuildPage(CSoftDownLoad_TabPage* tabPage);
  int ClearPage(CSoftDownLoad_TabPage* tabPage, bool removeButton);

  int m_nId;
  CString m_strName;
  DuiLib::CControlUI* m_pTabButton = nullptr;
  CArray<CDownLoadSoftNode*, CDownLoadSoftNode*> m_arrItems;
};

class CFirstDownLoadPage {
 public:
  CFirstDownLoadPage(int id, const CString& name) : m_nId(id), m_strName(name) {}
  CFirstDownLoadPage(const CFirstDownLoadPage&) = delete;
  CFirstDownLoadPage& operator=(const CFirstDownLoadPage&) = delete;
  virtual ~CFirstDownLoadPage();  // deletes the second-level pages

  // Shows the second-level tabs and builds the page of `selectId` (the first when none has it).
  void BuildTabs(CSoftDownLoad_TabPage* tabPage, std::optional<int> selectId = std::nullopt);

  int m_nId;
  CString m_strName;
  DuiLib::CControlUI* m_pTabButton = nullptr;
  CArray<CSecondDownLoadPage*, CSecondDownLoadPage*> m_arrSecond;
};

class CSoftDownLoad_TabPage : public CTabPageBase {
 public:
  explicit CSoftDownLoad_TabPage(CDeskhive_FrameWnd* owner);
  ~CSoftDownLoad_TabPage() override;

  void OnServerResponse(CRequestInfo* info) override;
  void RefreshPage() override;
  void LoadPage() override;
  void OnNotify(DuiLib::TNotifyUI& msg) override;
  CString GetPageStyleName() override { return L"Downloaddisablelayout"; }
  void ResetLoadState() override {}

  // Clears the current second-level page and builds it again (the desktop changed).
  void RebuildCurrentPage();
  // Builds the tabs again from the catalogue as it is now (its answers arrived), when the page
  // has been loaded. The selected tabs stay selected while the catalogue still has them, and an
  // item whose download runs lives on: its page, once shown, shows it again.
  void ReloadCatalogue();
  // Puts the items carried over a reload back in the place of the page's new ones.
  void AdoptCarriedItems(CSecondDownLoadPage& page);
  DuiLib::CPaintManagerUI* Manager() const;
  DuiLib::CControlUI* FindPart(const wchar_t* name) const;
  static DuiLib::COptionUI* OptionOf(DuiLib::CControlUI* tabButton);
  // The fetcher of missing row icons; asking for it starts the timer that shows arrivals.
  CSoftIconFetcher* IconFetcher();
  static constexpr UINT kIconArrivalTimerId = 121114;
  static constexpr UINT kIconArrivalPeriodMs = 200;

  CFirstDownLoadPage* m_pCurFirst = nullptr;
  CSecondDownLoadPage* m_pCurSecond = nullptr;
  CArray<CFirstDownLoadPage*, CFirstDownLoadPage*> m_arrFirst;

 private:
  void ShowArrivedIcons();
  // Builds the tabs from the catalogue, selecting the given first- and second-level pages.
  void BuildCatalogue(std::optional<int> firstId, std::optional<int> secondId);
  // Removes every tab and row; the items with a running download go to m_carried.
  void ClearCatalogue();

  struct CarriedItem {
    int pageId;
    std::unique_ptr<CDownLoadSoftNode> item;
  };
  std::vector<CarriedItem> m_carried;

  std::unique_ptr<CSoftIconFetcher> m_pIconFetcher = std::make_unique<CSoftIconFetcher>();
};

// Plugs the page into the shell (factory of tab 4, the rebuild after desktop changes).
void InstallSoftDownloadPage();
