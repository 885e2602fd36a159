#pragma once
// The objects behind the controls of a list page (news or Q&A): CListPageBase (the root control an
// object stands for), CListNode (one row), CChangeButtonControl (one page-bar button) and
// CListPageTab (one category tab, which draws its rows and page bar).
//
// Ownership: every row, page button and tab control carries its object as its tag; the object is
// deleted when its control is removed through DeleteTaggedChildren. UI thread only.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

class CListPageOpr;
class CListDataPoolArray;
class CQuesDataManager;
class CListNodeInfo;

enum ListPageType { kQuestionPageType = 2, kNewsPageType = 3 };
constexpr int kRowsPerPage = 12;
constexpr int kExpandedRowHeight = 135;
constexpr int kCollapsedRowHeight = 32;
constexpr DWORD kHotTextColor = 0xFFFF0000;

// The number of the first row of page p (1-based): 1, 13, 25, ...
inline int FirstRowNumber(int page) { return page <= 1 ? 1 : kRowsPerPage * page - 11; }

class CListPageBase {
 public:
  virtual ~CListPageBase() = default;
  // Stores the root control, then finds the controls under it.
  virtual void AttachControl(DuiLib::CControlUI* root) {
    m_pRoot = root;
    FindControls();
  }
  virtual void Select() {}
  virtual void FindControls() {}
  DuiLib::CControlUI* GetRoot() const { return m_pRoot; }

 protected:
  DuiLib::CControlUI* m_pRoot = nullptr;
};

// Deletes the objects tagged on the container's children, then the children.
template <class T>
void DeleteTaggedChildren(DuiLib::CContainerUI* container) {
  if (!container) return;
  for (int i = 0; i < container->GetCount(); ++i) {
    DuiLib::CControlUI* child = container->GetItemAt(i);
    delete reinterpret_cast<T*>(child->GetTag());
    child->SetTag(0);
  }
  container->RemoveAll();
}

class CListNode : public CListPageBase {
 public:
  // Text parts.
  enum { kTextArrow = 1, kTextNewMark = 2, kTextIndex = 3, kTextTitleHot = 4, kTextDetailHot = 5, kTextTitle = 6 };
  // Parts to show, hide or ask about; any other number is the root.
  enum { kPartArrow = 0, kPartNewMark = 1, kPartIndex = 2, kPartTitle = 3, kPartDetail = 4, kPartDetailButton = 6 };

  ~CListNode() override = default;
  void Select() override;  // toggles expanded (135 px, arrow selected) and collapsed (32 px)
  void FindControls() override;
  // The collapsed look of a new row: plain title, arrow and new mark hidden, details button shown.
  void ResetParts();

  // Sets a part's text. Server text is always shown as text; with a hot key each of its words
  // (split at blanks) is painted in the hot colour.
  void SetPartText(int part, const CString& text, const CString& hotKey = CString());
  void ShowPart(int part, bool show);
  bool IsPartVisible(int part) const;
  DuiLib::CLabelUI* GetTitle() const { return m_pTitle; }
  DuiLib::CControlUI* GetDetailButton() const { return m_pDetailButton; }

  CString m_strUrl;
  bool m_bCollapsed = true;
  int m_nId = -1000;
  BYTE m_bPush = 0;

 private:
  DuiLib::CControlUI* PartControl(int part) const;
  static DuiLib::CControlUI* TakePart(DuiLib::CControlUI* control, LPVOID data);
  DuiLib::CLabelUI* m_pIndex = nullptr;
  DuiLib::CLabelUI* m_pTitle = nullptr;
  DuiLib::CLabelUI* m_pDetail = nullptr;
  DuiLib::CControlUI* m_pNewMark = nullptr;
  DuiLib::COptionUI* m_pArrow = nullptr;
  DuiLib::CControlUI* m_pDetailButton = nullptr;
};

class CChangeButtonControl : public CListPageBase {
 public:
  void FindControls() override;
  DuiLib::COptionUI* GetOption() const { return m_pOption; }

 private:
  DuiLib::COptionUI* m_pOption = nullptr;
};

class CListPageTab : public CListPageBase {
 public:
  CListPageTab(CListPageOpr* opr, int pageType);
  ~CListPageTab() override = default;
  void FindControls() override;

  // Redraws the tab at page `current` with the bar starting at `first`.
  virtual void BuildRows(int first, int current, bool keepLeftLayout);
  void BuildNewsRows(int page);
  void BuildQuestionRows(int page);
  void BuildSearchRows(int page);
  void BuildPageBar();
  void ShowTotal();
  void ShowPageBar(bool visible);
  // The FAQ type buttons of the tab's category; true when at least one was made.
  bool BuildTypeButtons();

  CString GetTabText() const;
  // No row shows: the page (or the search result, or the FAQ types) has yet to come.
  bool IsWaitingForRows() const { return !m_pList || m_pList->GetCount() == 0; }
  DuiLib::COptionUI* GetTabOption() const { return m_pTabOption; }

  DuiLib::CContainerUI* m_pPageBar = nullptr;
  DuiLib::CContainerUI* m_pList = nullptr;
  DuiLib::CContainerUI* m_pLeftLayout = nullptr;
  int m_nPageCount = 1;
  int m_nCurrentPage = 1;
  int m_nFirstNumber = 1;
  int m_nPageType;
  int m_nCategoryId = 0;
  CString m_strTypeName;
  CListDataPoolArray* m_pPools = nullptr;
  CQuesDataManager* m_pQuestions = nullptr;
  CString m_strSearchKey;
  bool m_bNormalMode = true;
  CListPageOpr* m_pOpr;

 private:
  // Adds one row for the record, numbered `number`; `hotKey` highlights title and summary.
  void AddRow(const CListNodeInfo& info, int number, LPCTSTR skin, bool newMarks, const CString& hotKey);
  void ShowListOrNoMatch(bool list);
  DuiLib::COptionUI* m_pTabOption = nullptr;
};
