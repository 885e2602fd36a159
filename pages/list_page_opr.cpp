/*
 * Runs a news or Q&A list page: it builds the tab bar, answers clicks, searches and mouse moves,
 * and keeps built controls for reuse. LoadTabs comes first and sets up the page data, BuildTabBar
 * then makes the tabs and draws the first one, and Reset takes it all down again. User actions end
 * in BuildRows of m_pCurrentTab, which calls back here for rows, skins and page controls.
 * m_pExpandedRow and m_pHoveredRow point to nodes that a redraw deletes, so they are cleared
 * before the rows go.
 */
#include "pages/list_page_opr.h"

#include <map>

#include "core/settings.h"
#include "net/interface2net.h"
#include "net/run_soft_info.h"
#include "pages/page_bar.h"
#include "pages/push_news.h"
#include "pages/question_data.h"
#include "core/web_address.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/tab_page_base.h"

// Outlives the tabs: Reset leaves it alone, so rows put aside by one set of tabs can serve the
// next.
struct CListPageOpr::SkinCache {
  std::map<CString, std::unique_ptr<DuiLib::CDialogBuilder>> builders;
  // The page's own controls live as long as the page: each is looked up once.
  std::map<CString, DuiLib::CControlUI*> controls;
  // Rows taken off the list, by skin, kept to be filled again (owned here while off the list).
  std::map<CString, std::vector<DuiLib::CControlUI*>> spareRows;
  ~SkinCache() {
    for (auto& [skin, rows] : spareRows)
      for (DuiLib::CControlUI* row : rows) delete row;
  }
};

namespace {

// Two full pages, 24 rows, compared for each skin separately.
constexpr size_t kMaxSpareRows = 2 * kRowsPerPage;

// Forgets the row's controls in their window (hover, click, focus, timers), then the window.
DuiLib::CControlUI* ReapControl(DuiLib::CControlUI* control, LPVOID data) {
  static_cast<DuiLib::CPaintManagerUI*>(data)->ReapObjects(control);
  return nullptr;
}

// Null when the control is missing or is not of the asked class.
template <class T>
T* As(DuiLib::CControlUI* control, LPCTSTR iface) {
  return control ? static_cast<T*>(control->GetInterface(iface)) : nullptr;
}

// Takes the row off the list without destroying it.
void Detach(DuiLib::CContainerUI* list, DuiLib::CControlUI* row) {
  // A list control keeps its rows in an inner container, and it is that container's auto-destroy
  // flag which decides whether Remove deletes the row. The flag is put back afterwards, because
  // RemoveAll in ClearRows relies on it to destroy the rows that are not kept.
  auto* owner = As<DuiLib::CListUI>(list, DUI_CTR_LIST);
  DuiLib::CContainerUI* body = owner ? owner->GetList() : list;
  bool autoDestroy = body->IsAutoDestroy();
  body->SetAutoDestroy(false);
  list->Remove(row);
  body->SetAutoDestroy(autoDestroy);
}

}  // namespace

CListPageOpr::CListPageOpr(CTabPageBase* page, int pageType)
    : m_nPageType(pageType), m_pools(page), m_pPage(page), m_skins(std::make_unique<SkinCache>()) {
  // On a news page m_pQuestions stays null, so code shared by both page types has to test it.
  if (pageType == kQuestionPageType) m_pQuestions = std::make_unique<CQuesDataManager>(page);
}

// The page and its controls must still exist at this point, since Reset works on them. Rows on the
// list move into the spare rows, which are deleted afterwards together with m_skins.
CListPageOpr::~CListPageOpr() {
  // The page's controls go with the page; the objects tagged on them go here.
  Reset();
}

DuiLib::CPaintManagerUI* CListPageOpr::GetManager() const { return m_pPage ? m_pPage->GetManager() : nullptr; }

// Only hits are remembered, so a control that is missing now can still be found later. Names of
// controls inside rows, tabs or page buttons must not be looked up here: those controls can be
// destroyed, and the stored pointer would dangle.
DuiLib::CControlUI* CListPageOpr::FindPageControl(LPCTSTR name) const {
  auto known = m_skins->controls.find(CString(name));
  if (known != m_skins->controls.end()) return known->second;
  DuiLib::CPaintManagerUI* manager = GetManager();
  DuiLib::CControlUI* control = manager ? manager->FindSubControlByName(m_pPage, name) : nullptr;
  if (control) m_skins->controls.emplace(CString(name), control);
  return control;
}

// The first call for a file parses it; later calls create further controls from the builder's
// already parsed markup. The new control has no parent, so the caller must add it to a container
// or delete it.
DuiLib::CControlUI* CListPageOpr::BuildSkin(LPCTSTR file) {
  auto& builder = m_skins->builders[CString(file)];
  if (!builder) {
    builder = std::make_unique<DuiLib::CDialogBuilder>();
    return builder->Create(file, nullptr, nullptr, GetManager());
  }
  return builder->Create(nullptr, GetManager());
}

DuiLib::CContainerUI* CListPageOpr::FindTabBar() const {
  return As<DuiLib::CContainerUI>(
      FindPageControl(m_nPageType == kQuestionPageType ? L"QuestionPage_TopLayout" : L"NewsPage_TopLayout"),
      DUI_CTR_CONTAINER);
}

// Null until the current tab has been drawn once, as BuildRows is what looks up the list.
DuiLib::CContainerUI* CListPageOpr::CurrentList() const { return m_pCurrentTab ? m_pCurrentTab->m_pList : nullptr; }

void CListPageOpr::ForgetRows() {
  m_pExpandedRow = nullptr;
  m_pHoveredRow = nullptr;
}

// Works in two passes because taking rows off while counting through the list would shift the
// indexes. All nodes are deleted, also those of rows that are kept: a reused row gets a new node
// in AddRow. The user data names the skin a row was built from; a row without it cannot be sorted
// into the spares and is destroyed by RemoveAll.
void CListPageOpr::ClearRows(DuiLib::CContainerUI* list) {
  ForgetRows();
  if (!list) return;
  // Rows built from a row skin are taken off the list whole and kept for the next page; building
  // a row from its skin costs far more than filling it again.
  std::vector<DuiLib::CControlUI*> kept;
  for (int i = 0; i < list->GetCount(); ++i) {
    DuiLib::CControlUI* row = list->GetItemAt(i);
    delete reinterpret_cast<CListNode*>(row->GetTag());
    row->SetTag(0);
    auto& spare = m_skins->spareRows[row->GetUserData()];
    if (!row->GetUserData().IsEmpty() && spare.size() < kMaxSpareRows) kept.push_back(row);
  }
  for (DuiLib::CControlUI* row : kept) {
    // Has to happen while the row still knows its window. Otherwise the window could go on holding
    // a pointer to a control that is no longer on the page.
    if (DuiLib::CPaintManagerUI* manager = row->GetManager()) row->FindControl(&ReapControl, manager, UIFIND_ALL);
    Detach(list, row);
    row->SetManager(nullptr, nullptr, false);
    m_skins->spareRows[row->GetUserData()].push_back(row);
  }
  list->RemoveAll();
}

// The caller becomes the owner of the row. A spare row still has the texts, height and selection
// of its last use, all of which AddRow sets anew.
DuiLib::CControlUI* CListPageOpr::TakeRow(LPCTSTR skin) {
  auto& spare = m_skins->spareRows[CString(skin)];
  if (!spare.empty()) {
    DuiLib::CControlUI* row = spare.back();
    spare.pop_back();
    return row;
  }
  DuiLib::CControlUI* row = BuildSkin(skin);
  if (row) row->SetUserData(skin);
  return row;
}

// The tag is read only after the control has proved to be a row of the current list, since tags of
// other controls stand for other classes.
CListNode* CListPageOpr::FindRow(DuiLib::CControlUI* control) const {
  DuiLib::CContainerUI* list = CurrentList();
  if (!list || !control) return nullptr;
  for (int i = 0; i < list->GetCount(); ++i)
    if (list->GetItemAt(i) == control) return reinterpret_cast<CListNode*>(control->GetTag());
  return nullptr;
}

// For news, true means that the first pages have been asked for, not that they are here; OnAnswer
// of the pools fills them in. The tab with id 0 is put in before the categories are fetched.
bool CListPageOpr::LoadTabs() {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return false;
  CStringArray names;
  CUIntArray ids;
  if (m_nPageType == kNewsPageType) {
    names.Add(L"全部");
    ids.Add(0);
    if (!net->GetOwnSoftCategorys(names, ids)) return false;
    m_pools.CreatePools(names, ids);
    return true;
  }
  if (!net->GetAllSecondCategorys(names, ids)) return false;
  return m_pQuestions && m_pQuestions->Init(names, ids);
}

// Needs m_pTabBar, which BuildTabBar sets. The tag makes DeleteTaggedChildren delete the tab
// object along with its control, while the CTabInfo entry, found by name in SelectTab, is freed by
// Reset.
CListPageTab* CListPageOpr::AddTab(const CString& name, int categoryId, int pageCount) {
  DuiLib::CControlUI* root = BuildSkin(L"Question_Page_tab.xml");
  if (!root) return nullptr;
  if (!m_pTabBar->Add(root)) {
    delete root;
    return nullptr;
  }
  auto* tab = new CListPageTab(this, m_nPageType);
  root->SetTag(reinterpret_cast<UINT_PTR>(tab));
  tab->AttachControl(root);
  if (DuiLib::COptionUI* option = tab->GetTabOption()) {
    option->SetText(name);
    option->SetGroup(m_nPageType == kQuestionPageType ? L"QuestionTab" : L"NewsTab");
  }
  tab->m_nCategoryId = categoryId;
  tab->m_nPageCount = pageCount;
  tab->m_pPools = &m_pools;
  tab->m_pQuestions = m_pQuestions.get();
  auto* info = new CTabInfo;
  info->m_strName = name;
  m_arrTabInfo.Add(info);
  return tab;
}

// Adds to whatever the bar already holds, so Reset has to come before a second build. A news tab
// takes its page count from its pool at this moment, which is 0 for a pool still without its first
// page.
bool CListPageOpr::BuildTabBar(int type) {
  // Set before FindTabBar, which chooses the control's name by page type.
  m_nPageType = type;
  m_pTabBar = FindTabBar();
  if (!m_pTabBar) return false;
  if (type == kNewsPageType) {
    for (CListDataPool* pool : m_pools.m_arrPools)
      AddTab(pool->m_strTabName, pool->m_nCategoryId, pool->GetPageCount());
  } else if (m_pQuestions) {
    for (CQuestionData* category : m_pQuestions->m_arrCategories)
      AddTab(category->m_strName, category->m_nCategoryId, 1);
  }
  if (m_pTabBar->GetCount() == 0) {
    if (DuiLib::CControlUI* text = FindPageControl(type == kQuestionPageType ? L"changetext" : L"news_changetext"))
      text->SetVisible(false);
    return false;
  }
  m_pCurrentTab = reinterpret_cast<CListPageTab*>(m_pTabBar->GetItemAt(0)->GetTag());
  if (DuiLib::COptionUI* option = m_pCurrentTab->GetTabOption()) option->Selected(true, false);
  if (type == kNewsPageType) {
    m_pCurrentTab->BuildRows(1, 1, false);
  } else if (m_pCurrentTab->BuildTypeButtons()) {
    m_pCurrentTab->BuildRows(1, 1, false);
  }
  if (m_pCurrentTab->m_nPageCount <= 1) m_pCurrentTab->ShowPageBar(false);
  return true;
}

void CListPageOpr::Reset() {
  if (m_pTabBar && m_pTabBar->GetCount() > 0) {
    // One tab is enough to reach the rows and the page bar, because all tabs draw into the same
    // two containers. This runs before the tab objects are deleted, as the container pointers are
    // read from one of them.
    auto* first = reinterpret_cast<CListPageTab*>(m_pTabBar->GetItemAt(0)->GetTag());
    if (first) {
      first->ShowPageBar(false);
      ClearRows(first->m_pList);
      DeleteTaggedChildren<CChangeButtonControl>(first->m_pPageBar);
    }
  }
  ForgetRows();
  m_pCurrentTab = nullptr;
  DeleteTaggedChildren<CListPageTab>(m_pTabBar);
  for (CTabInfo* info : m_arrTabInfo) delete info;
  m_arrTabInfo.RemoveAll();
}

CListPageOpr::CTabInfo* CListPageOpr::FindTabInfo(const CString& name) const {
  for (CTabInfo* info : m_arrTabInfo)
    if (info->m_strName == name) return info;
  return nullptr;
}

void CListPageOpr::Show(int first, int current) {
  if (m_pCurrentTab) m_pCurrentTab->BuildRows(first, current, false);
}

// An already expanded row is collapsed first, so at most one is open. A click on that same row
// only closes it and redraws the page; a click on another row goes on to expand it, mark it as
// read and count the use.
void CListPageOpr::OnRowClick(DuiLib::CControlUI* control) {
  CListNode* clicked = FindRow(control);
  if (!clicked) return;
  if (m_pExpandedRow) {
    m_pExpandedRow->Select();
    if (m_pExpandedRow == clicked) {
      clicked->ShowPart(CListNode::kPartArrow, false);
      // The redraw deletes the node behind both pointers and behind clicked, so they are dropped
      // first and the method returns right after it.
      ForgetRows();
      if (m_pCurrentTab) m_pCurrentTab->BuildRows(m_pCurrentTab->m_nFirstNumber, m_pCurrentTab->m_nCurrentPage, false);
      return;
    }
    m_pExpandedRow->ShowPart(CListNode::kPartArrow, false);
  }
  clicked->Select();
  // The two branches match the two unread looks set in AddRow: the mark for pushed items, font 1
  // for the others. Testing them makes the read state be reported once and not on every opening.
  if (clicked->m_bPush && clicked->IsPartVisible(CListNode::kPartNewMark)) {
    RemoveUnreadNewsId(clicked->m_nId);
    clicked->ShowPart(CListNode::kPartNewMark, false);
    CString id;
    id.Format(L"%d", clicked->m_nId);
    CPushNewsOpr::GetInstance()->OnNewsRead(id);
  } else if (!clicked->m_bPush && clicked->GetTitle() && clicked->GetTitle()->GetFont() == 1) {
    SetNewsRead(clicked->m_nId);
    clicked->GetTitle()->SetFont(0);
  }
  if (CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance()) {
    if (m_nPageType == kQuestionPageType) usage->AddQuestionUse(clicked->m_nId);
    else usage->AddNewsUse(clicked->m_nId);
  }
  // Laid out now, so the list's scroll range already counts the expanded row.
  if (DuiLib::CPaintManagerUI* manager = GetManager()) manager->ReSize_AllControl();
  if (DuiLib::CContainerUI* list = CurrentList()) {
    int index = list->GetItemIndex(control);
    // Rows at index 0 to 6 scroll the list to the top, while later ones, such as index 9, scroll
    // it to 200 so the expanded row can move into view.
    list->SetScrollPos(SIZE{0, index >= 0 && index <= 6 ? 0 : 200});
  }
  m_pExpandedRow = clicked;
  if (m_nPageType == kNewsPageType)
    if (CDeskhive_FrameWnd* frame = GetMainFrame()) frame->RefreshNewsMark();
}

void CListPageOpr::OnPageButton(DuiLib::CControlUI* option) {
  if (!m_pCurrentTab || !option) return;
  ForgetRows();
  CListPageTab* tab = m_pCurrentTab;
  // The text is copied before anything is redrawn, since BuildRows may change or remove the button
  // it came from.
  CString text = option->GetText();
  std::optional<PageBarWindow> next;
  if (text == L">") next = NextPageWindow(tab->m_nFirstNumber, tab->m_nCurrentPage, tab->m_nPageCount);
  else if (text == L"<") next = PreviousPageWindow(tab->m_nFirstNumber, tab->m_nCurrentPage, tab->m_nPageCount);
  else {
    int k = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
    // A number button moves only within the shown bar: with first number 11, a click on 14 gives
    // the window {11, 14}. Numbers outside 1 to the page count leave next empty, and nothing is
    // redrawn.
    if (k >= 1 && k <= tab->m_nPageCount) next = PageBarWindow{tab->m_nFirstNumber, k};
  }
  if (next) Show(next->first, next->current);
}

void CListPageOpr::GotoPage(int k) {
  if (!m_pCurrentTab) return;
  ForgetRows();
  // Without a window for k the shown page stays as it is.
  if (std::optional<PageBarWindow> next = GotoPageWindow(k, m_pCurrentTab->m_nPageCount))
    Show(next->first, next->current);
}

// Entering a tab always ends a search on it, so a key left behind on a tab is cleared when the
// user returns. The page to open comes from the tab's CTabInfo; without one the current tab is not
// changed.
void CListPageOpr::SelectTab(const CString& text) {
  if (!m_pTabBar) return;
  for (int i = 0; i < m_pTabBar->GetCount(); ++i) {
    auto* tab = reinterpret_cast<CListPageTab*>(m_pTabBar->GetItemAt(i)->GetTag());
    if (!tab || tab->GetTabText() != text) continue;
    CTabInfo* info = FindTabInfo(text);
    if (!info) return;
    ForgetRows();
    m_pCurrentTab = tab;
    tab->m_bNormalMode = true;
    tab->m_strSearchKey.Empty();
    tab->BuildRows(info->m_nFirst, info->m_nCurrent, false);
    return;
  }
}

void CListPageOpr::Search() {
  if (!m_pCurrentTab) return;
  DuiLib::CControlUI* edit = FindPageControl(L"searchedit");
  if (!edit) return;
  CString key = edit->GetText();
  key.Trim();
  if (key.IsEmpty()) return;
  ForgetRows();
  // Both values are needed: the mode hides the type buttons and shows the close button, while the
  // key makes BuildRows take the search results. CloseSearch puts both back.
  m_pCurrentTab->m_bNormalMode = false;
  m_pCurrentTab->m_strSearchKey = key;
  m_pCurrentTab->BuildRows(1, 1, false);
}

void CListPageOpr::CloseSearch() {
  if (!m_pCurrentTab) return;
  ForgetRows();
  m_pCurrentTab->m_bNormalMode = true;
  m_pCurrentTab->m_strSearchKey.Empty();
  m_pCurrentTab->BuildRows(1, 1, false);
}

void CListPageOpr::SelectType(const CString& name) {
  if (!m_pCurrentTab) return;
  ForgetRows();
  m_pCurrentTab->m_strTypeName = name;
  // A page number of the old type means nothing in the new one, so it starts at page 1.
  m_pCurrentTab->BuildRows(1, 1, true);
}

void CListPageOpr::OpenRowLink(DuiLib::CControlUI* button) {
  CListNode* row = nullptr;
  // Climbs from the button through its parents until one of them is a row of the list; when none
  // is, the expanded row is used.
  for (DuiLib::CControlUI* c = button; c && !row; c = c->GetParent()) row = FindRow(c);
  if (!row) row = m_pExpandedRow;
  if (!row || row->m_strUrl.IsEmpty()) return;
  OpenWebAddress(row->m_strUrl);
}

void CListPageOpr::OnMouseMove(POINT pt) {
  DuiLib::CContainerUI* list = CurrentList();
  if (!list) return;
  CListNode* hovered = nullptr;
  for (int i = 0; i < list->GetCount() && !hovered; ++i) {
    DuiLib::CControlUI* row = list->GetItemAt(i);
    if (row->IsVisible() && ::PtInRect(&row->GetPos(), pt)) hovered = reinterpret_cast<CListNode*>(row->GetTag());
  }
  if (hovered == m_pHoveredRow) return;
  // The expanded row keeps its arrow when the mouse leaves it; OnRowClick hides that arrow when
  // the row is closed.
  if (m_pHoveredRow && m_pHoveredRow != m_pExpandedRow) m_pHoveredRow->ShowPart(CListNode::kPartArrow, false);
  if (hovered) hovered->ShowPart(CListNode::kPartArrow, true);
  m_pHoveredRow = hovered;
}

// Only hides marks whose news has been read elsewhere and never shows new ones. As the rows are
// not rebuilt, the expanded row and the scroll position stay.
void CListPageOpr::RefreshNewMarks() {
  DuiLib::CContainerUI* list = CurrentList();
  for (int i = 0; list && i < list->GetCount(); ++i) {
    auto* row = reinterpret_cast<CListNode*>(list->GetItemAt(i)->GetTag());
    if (row && row->m_bPush && row->IsPartVisible(CListNode::kPartNewMark) && !IsUnreadNewsId(row->m_nId))
      row->ShowPart(CListNode::kPartNewMark, false);
  }
}
