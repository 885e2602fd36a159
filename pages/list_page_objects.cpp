/*
 * Turns page data into the controls of a list page: rows, page-number buttons and type buttons.
 * CListPageTab::BuildRows runs a redraw: a builder for news, questions or search results empties
 * the list, settles m_nPageCount and calls AddRow per record, then the page bar and the total are
 * drawn from that count. When a page's text has not come yet, the list stays empty and BuildRows
 * has to be called again after the answer. List, page bar and left layout are looked up by name on
 * the page, so the tabs of a page share the same controls.
 */
#include "pages/list_page_objects.h"

#include <memory>

#include "core/settings.h"
#include "net/interface2net.h"
#include "pages/list_data_pool.h"
#include "pages/list_page_opr.h"
#include "pages/page_bar.h"
#include "pages/question_data.h"
#include "pages/shown_text.h"

namespace {

// Gives null when the control is missing or of another class, so callers treat a wrong control in
// a skin like an absent one. T must be the class that belongs to the interface name, as the cast
// itself checks nothing.
template <class T>
T* As(DuiLib::CControlUI* control, LPCTSTR iface) {
  return control ? static_cast<T*>(control->GetInterface(iface)) : nullptr;
}

// Needs a root that already belongs to a paint manager; without one nothing is found.
DuiLib::CControlUI* Find(DuiLib::CControlUI* root, LPCTSTR name) {
  if (!root || !root->GetManager()) return nullptr;
  return root->GetManager()->FindSubControlByName(root, name);
}

void SetVisible(DuiLib::CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

// The rows of a parsed page reply, deleted with the holder.
struct ParsedRows {
  CListNodeInfoArray rows;
  ~ParsedRows() {
    for (CListNodeInfo* row : rows) delete row;
  }
};

}  // namespace

// ---- CListNode ----

// One walk over the row's controls finds all its parts.
DuiLib::CControlUI* CListNode::TakePart(DuiLib::CControlUI* control, LPVOID data) {
  auto* node = static_cast<CListNode*>(data);
  const CString name = control->GetName();
  if (name == L"index") node->m_pIndex = As<DuiLib::CLabelUI>(control, DUI_CTR_LABEL);
  else if (name == L"title") node->m_pTitle = As<DuiLib::CLabelUI>(control, DUI_CTR_LABEL);
  else if (name == L"detail") node->m_pDetail = As<DuiLib::CLabelUI>(control, DUI_CTR_LABEL);
  else if (name == L"newoption") node->m_pNewMark = control;
  else if (name == L"arrowoption") node->m_pArrow = As<DuiLib::COptionUI>(control, DUI_CTR_OPTION);
  else if (name == L"detailbutton") node->m_pDetailButton = control;
  return nullptr;  // on to the next control
}

void CListNode::FindControls() {
  if (m_pRoot) m_pRoot->FindControl(&CListNode::TakePart, this, UIFIND_ALL);
}

// The height, the arrow and m_bCollapsed change together. A node starts with m_bCollapsed true, so
// AddRow has to give the row the collapsed height first, or the first toggle would go the wrong
// way.
void CListNode::Select() {
  if (!m_pRoot) return;
  if (m_bCollapsed) {
    m_pRoot->SetFixedHeight(kExpandedRowHeight);
    if (m_pArrow) m_pArrow->Selected(true, false);
    m_bCollapsed = false;
  } else {
    m_pRoot->SetFixedHeight(kCollapsedRowHeight);
    if (m_pArrow) m_pArrow->Selected(false, false);
    m_bCollapsed = true;
  }
}

void CListNode::ResetParts() {
  // A reused row may still have font 1 from an unread item. OnRowClick takes that font as the sign
  // for unread, so it must not be carried over.
  if (m_pTitle) m_pTitle->SetFont(-1);
  if (m_pArrow) m_pArrow->Selected(false, false);
  ShowPart(kPartArrow, false);
  ShowPart(kPartNewMark, false);
  ShowPart(kPartDetailButton, true);
}

// Number 5 is not assigned and falls to the default, so showing or hiding part 5 acts on the whole
// row.
DuiLib::CControlUI* CListNode::PartControl(int part) const {
  switch (part) {
    case kPartArrow: return m_pArrow;
    case kPartNewMark: return m_pNewMark;
    case kPartIndex: return m_pIndex;
    case kPartTitle: return m_pTitle;
    case kPartDetail: return m_pDetail;
    case kPartDetailButton: return m_pDetailButton;
    default: return m_pRoot;
  }
}

// The kText numbers differ from the kPart numbers used by ShowPart: 6 is the title here but the
// details button there. A missing control is skipped silently.
void CListNode::SetPartText(int part, const CString& text, const CString& hotKey) {
  DuiLib::CControlUI* control = nullptr;
  DuiLib::CLabelUI* label = nullptr;
  bool highlight = false;
  switch (part) {
    case kTextArrow: control = m_pArrow; break;
    case kTextNewMark: control = m_pNewMark; break;
    case kTextIndex: control = m_pIndex; break;
    case kTextTitleHot:
      label = m_pTitle;
      highlight = true;
      break;
    // There is no plain variant for the detail text; with an empty hot key this case shows it
    // without any highlight.
    case kTextDetailHot:
      label = m_pDetail;
      highlight = true;
      break;
    case kTextTitle: label = m_pTitle; break;
    default: break;
  }
  if (label) {
    label->SetShowHtml(false);  // server text is text, never markup
    label->ClearHotKeys();
    label->SetText(text);
    if (highlight) {
      label->SetHotKeyColor(kHotTextColor);
      CStringArray words;
      int start = 0;
      // For "disk  full" with two blanks the words are cut at 0-4 and 6-10; the empty piece
      // between the blanks is dropped. An empty key passes once through the loop and adds nothing.
      while (start <= hotKey.GetLength()) {
        int blank = hotKey.Find(L' ', start);
        if (blank < 0) blank = hotKey.GetLength();
        if (blank > start) label->AddHotKey(hotKey.Mid(start, blank - start));
        start = blank + 1;
      }
    }
    return;
  }
  if (control) control->SetText(text);
}

void CListNode::ShowPart(int part, bool show) { SetVisible(PartControl(part), show); }

bool CListNode::IsPartVisible(int part) const {
  DuiLib::CControlUI* control = PartControl(part);
  return control && control->IsVisible();
}

// ---- CChangeButtonControl ----

void CChangeButtonControl::FindControls() {
  // The skin's root may itself be the option, so its own name is tested before looking below it.
  DuiLib::CControlUI* option = m_pRoot && m_pRoot->GetName() == L"pagechange" ? m_pRoot : Find(m_pRoot, L"pagechange");
  m_pOption = As<DuiLib::COptionUI>(option, DUI_CTR_OPTION);
}

// ---- CListPageTab ----

CListPageTab::CListPageTab(CListPageOpr* opr, int pageType) : m_nPageType(pageType), m_pOpr(opr) {}

void CListPageTab::FindControls() {
  DuiLib::CControlUI* option = m_pRoot && m_pRoot->GetName() == L"tab" ? m_pRoot : Find(m_pRoot, L"tab");
  m_pTabOption = As<DuiLib::COptionUI>(option, DUI_CTR_OPTION);
}

CString CListPageTab::GetTabText() const { return m_pTabOption ? CString(m_pTabOption->GetText()) : CString(); }

// The first call on a tab must pass keepLeftLayout as false, since only then are the list and page
// bar looked up. SelectType passes true so that the type buttons, among them the one just chosen,
// are not removed and built again.
void CListPageTab::BuildRows(int first, int current, bool keepLeftLayout) {
  bool questions = m_nPageType == kQuestionPageType;
  if (!keepLeftLayout) {
    m_pList =
        As<DuiLib::CContainerUI>(m_pOpr->FindPageControl(questions ? L"Questionlist" : L"Newslist"), DUI_CTR_CONTAINER);
    m_pPageBar = As<DuiLib::CContainerUI>(
        m_pOpr->FindPageControl(questions ? L"QuestionPage_ChangeButton" : L"NewsPage_ChangeButton"),
        DUI_CTR_CONTAINER);
    if (questions) {
      m_pLeftLayout =
          As<DuiLib::CContainerUI>(m_pOpr->FindPageControl(L"QuestionPage_ListLeftLayout"), DUI_CTR_CONTAINER);
      // Comes before the rows are built: it picks the first type when none is chosen yet, and
      // BuildQuestionRows uses that type to find its page key.
      if (m_bNormalMode) BuildTypeButtons();
      SetVisible(m_pLeftLayout, m_bNormalMode);
      SetVisible(m_pOpr->FindPageControl(L"LeftLayout"), m_bNormalMode);
      SetVisible(m_pOpr->FindPageControl(L"closesearchok"), !m_bNormalMode);
    }
  }
  // Stored before any drawing, because BuildPageBar numbers its buttons from m_nFirstNumber and
  // marks m_nCurrentPage.
  m_nFirstNumber = first;
  m_nCurrentPage = current;
  if (!questions) BuildNewsRows(current);
  else if (!m_strSearchKey.IsEmpty()) BuildSearchRows(current);
  else BuildQuestionRows(current);
  // Must follow the row builders, as they are what updates m_nPageCount.
  BuildPageBar();
  ShowTotal();
  ShowPageBar(m_nPageCount > 1);
  if (DuiLib::CPaintManagerUI* manager = m_pOpr->GetManager()) manager->NeedUpdate();
}

void CListPageTab::AddRow(const CListNodeInfo& info, int number, LPCTSTR skin, bool newMarks, const CString& hotKey) {
  DuiLib::CControlUI* root = m_pOpr->TakeRow(skin);
  if (!root) return;
  // A row may come back from an earlier page: everything about it is set here.
  root->SetFixedHeight(kCollapsedRowHeight);
  if (auto* item = static_cast<DuiLib::IListItemUI*>(root->GetInterface(DUI_CTR_LISTITEM))) item->Select(false);
  // Until Add succeeds the row belongs to this method, hence the delete; afterwards the list owns
  // it.
  if (!m_pList || !m_pList->Add(root)) {
    delete root;
    return;
  }
  auto* node = new CListNode;
  // The tag is how clicks and hovering get from the control back to its node, and how ClearRows
  // finds the node to delete.
  root->SetTag(reinterpret_cast<UINT_PTR>(node));
  node->AttachControl(root);
  node->ResetParts();
  CString index;
  index.Format(L"%d", number);
  node->SetPartText(CListNode::kTextIndex, index);
  CString title = ShownText(info.m_strTitle, kMaxTitleLength);
  CString summary = ShownText(info.m_strSummary, kMaxSummaryLength);
  if (hotKey.IsEmpty()) {
    node->SetPartText(CListNode::kTextTitle, title);
    node->SetPartText(CListNode::kTextDetailHot, summary);
  } else {
    node->SetPartText(CListNode::kTextTitleHot, title, hotKey);
    node->SetPartText(CListNode::kTextDetailHot, summary, hotKey);
  }
  node->m_nId = info.m_nId;
  // Only the value 1 counts as pushed; any other value makes it an ordinary item.
  node->m_bPush = info.m_nPush == 1 ? 1 : 0;
  // Unread state has two looks: a pushed item shows the new mark, an ordinary one gets title font
  // 1. OnRowClick reads the same two signs back to decide what to mark as read.
  if (newMarks) {
    if (node->m_bPush) {
      if (IsUnreadNewsId(info.m_nId)) node->ShowPart(CListNode::kPartNewMark, true);
    } else if (IsNewsNotRead(info.m_nId) && node->GetTitle()) {
      node->GetTitle()->SetFont(1);
    }
  }
  node->m_strUrl = info.m_strUrl;
  if (info.m_strUrl.IsEmpty()) node->ShowPart(CListNode::kPartDetailButton, false);
}

// The tab's text is the key to its pool, so it has to stay equal to the pool's m_strTabName. The
// page count is taken before the rows are looked for; that way the bar is already right while a
// later page is still on its way.
void CListPageTab::BuildNewsRows(int page) {
  m_pOpr->ClearRows(m_pList);
  if (!m_pPools) return;
  CListDataPool* pool = m_pPools->FindPool(GetTabText());
  if (!pool) return;
  CString text;
  m_pPools->GetPageByName(GetTabText(), page, text);  // asks for the page when it is not cached
  m_nPageCount = pool->GetPageCount();
  const std::vector<CListNodeInfo>* rows = pool->GetPageRows(page);
  if (!rows) return;
  int number = FirstRowNumber(page);
  for (const CListNodeInfo& row : *rows) AddRow(row, number++, L"Question_Page_Row.xml", true, CString());
}

void CListPageTab::ShowListOrNoMatch(bool list) {
  SetVisible(m_pOpr->FindPageControl(L"listlayout"), list);
  SetVisible(m_pOpr->FindPageControl(L"nomatch"), !list);
}

// The text is fetched by page key and then given to StorePage, which also fills the rows drawn
// here. A text it refuses sets the page count to 0, and that empties the page bar.
void CListPageTab::BuildQuestionRows(int page) {
  m_pOpr->ClearRows(m_pList);
  ShowListOrNoMatch(true);
  if (!m_pQuestions) return;
  CString category = GetTabText();
  int key = m_pQuestions->GetPageKey(category, m_strTypeName, page);
  CString text = m_pQuestions->GetPageText(category, m_strTypeName, false, key, CString());
  if (text.IsEmpty()) return;  // asked for: the bar stays as it is until the page comes
  ParsedRows parsed;
  if (!m_pQuestions->StorePage(category, m_strTypeName, key, text, &parsed.rows)) {
    m_nPageCount = 0;
    return;
  }
  m_nPageCount = m_pQuestions->GetPageCount(category, m_strTypeName);
  int number = FirstRowNumber(page);
  for (CListNodeInfo* row : parsed.rows)
    AddRow(*row, number++, L"Question_Page_Row_hasleftlayout.xml", false, CString());
}

// The whole result comes as one text and is cut into pages here. With 30 matches the count is (30
// + 11) / 12 = 3 pages, and page 3 starts at index 24 and shows the six rows numbered 25 to 30.
void CListPageTab::BuildSearchRows(int page) {
  m_pOpr->ClearRows(m_pList);
  CString text =
      m_pQuestions ? m_pQuestions->GetPageText(GetTabText(), m_strTypeName, true, 0, m_strSearchKey) : CString();
  ParsedRows parsed;
  CUIntArray keys;
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (text.IsEmpty() || !net || !net->ParseFaqPageReply(parsed.rows, text, keys) || parsed.rows.IsEmpty()) {
    m_nPageCount = 0;
    ShowListOrNoMatch(text.IsEmpty());  // still waiting for the answer: no "no match" yet
    return;
  }
  ShowListOrNoMatch(true);
  int total = static_cast<int>(parsed.rows.GetSize());
  m_nPageCount = (total + kRowsPerPage - 1) / kRowsPerPage;
  int from = kRowsPerPage * (page - 1);
  int number = FirstRowNumber(page);
  // The bounds are tested inside the loop, so a page below 1 or past the end shows no rows instead
  // of reading outside the array.
  for (int i = from; i >= 0 && i < total && i < from + kRowsPerPage; ++i)
    AddRow(*parsed.rows.GetAt(i), number++, L"Question_Page_Row.xml", false, m_strSearchKey);
}

void CListPageTab::BuildPageBar() {
  if (!m_pPageBar) return;
  const int n = m_nPageCount > 0 ? PageBarButtonCount(m_nPageCount) : 0;
  // The buttons depend on the page count only; a bar of the right size is filled again.
  if (m_pPageBar->GetCount() != n) {
    // The objects tagged on the old buttons must go with them; a plain RemoveAll would leak them.
    DeleteTaggedChildren<CChangeButtonControl>(m_pPageBar);
    for (int i = 0; i < n; ++i) {
      DuiLib::CControlUI* root = m_pOpr->BuildSkin(L"Question_Page_ChangeButton.xml");
      if (!root) return;
      if (!m_pPageBar->Add(root)) {
        delete root;
        return;
      }
      auto* button = new CChangeButtonControl;
      root->SetTag(reinterpret_cast<UINT_PTR>(button));
      button->AttachControl(root);
      DuiLib::COptionUI* option = button->GetOption();
      if (!option) continue;
      // Number buttons have no group, so selecting one does not clear the others; the loop below
      // sets the state of each itself.
      option->SetGroup(L"");
      if (i == 0 || i == n - 1) {
        // OnPageButton tells the arrows from the numbers by exactly these two texts.
        option->SetText(i == 0 ? L"<" : L">");
        option->SetSelectedTextColor(0);
        option->SetHotImage(L"");
        option->SetPushedImage(L"");
        option->SetSelectedImage(L"");
        option->SetGroup(L"arrowbutton");
      }
    }
  }
  for (int i = 0; i < m_pPageBar->GetCount(); ++i) {
    DuiLib::CControlUI* root = m_pPageBar->GetItemAt(i);
    // The tag is used without a test: every child of this container must carry a
    // CChangeButtonControl, as the loop above gives it.
    DuiLib::COptionUI* option = reinterpret_cast<CChangeButtonControl*>(root->GetTag())->GetOption();
    if (!option) continue;
    if (i == 0 || i == n - 1) {
      root->SetVisible(m_nPageCount != 1);
      continue;
    }
    // The left arrow sits at index 0, so with a first number of 11 the button at index 1 shows 11
    // and the one at index 4 shows 14.
    int number = m_nFirstNumber + i - 1;
    CString text;
    text.Format(L"%d", number);
    option->SetText(text);
    option->Selected(number == m_nCurrentPage, false);
  }
}

// The figure shown is the number of pages, not of records.
void CListPageTab::ShowTotal() {
  CString text;
  text.Format(L"%d", m_nPageCount);
  if (DuiLib::CControlUI* total = m_pOpr->FindPageControl(m_nPageType == kQuestionPageType ? L"total" : L"news_total"))
    total->SetText(text);
}

void CListPageTab::ShowPageBar(bool visible) {
  SetVisible(m_pOpr->FindPageControl(m_nPageType == kQuestionPageType ? L"changetext" : L"news_changetext"), visible);
  if (!m_pPageBar) return;
  for (int i = 0; i < m_pPageBar->GetCount(); ++i) m_pPageBar->GetItemAt(i)->SetVisible(visible);
}

// The result tells whether the category has type names: it is true even when the left layout is
// missing and no button can be placed.
bool CListPageTab::BuildTypeButtons() {
  m_pLeftLayout = As<DuiLib::CContainerUI>(m_pOpr->FindPageControl(L"QuestionPage_ListLeftLayout"), DUI_CTR_CONTAINER);
  // The type buttons carry no tagged objects, so removing the controls is enough.
  if (m_pLeftLayout) m_pLeftLayout->RemoveAll();
  if (!m_pQuestions) return false;
  CStringArray names;
  m_pQuestions->GetTypeNames(GetTabText(), names);
  if (names.IsEmpty()) return false;
  // A type chosen earlier is kept, so coming back to the tab shows it again.
  if (m_strTypeName.IsEmpty()) m_strTypeName = names.GetAt(0);
  if (!m_pLeftLayout) return true;
  for (const CString& name : names) {
    DuiLib::CControlUI* root = m_pOpr->BuildSkin(L"Question_briefs_Tab.xml");
    if (!root) break;
    if (!m_pLeftLayout->Add(root)) {
      delete root;
      break;
    }
    DuiLib::CControlUI* found = root->GetName() == L"brief" ? root : Find(root, L"brief");
    auto* option = As<DuiLib::COptionUI>(found, DUI_CTR_OPTION);
    if (!option) continue;
    option->SetText(name);
    option->SetToolTip(name);
    option->SetGroup(L"QuestionLeftButton");
    if (name == m_strTypeName) option->Selected(true, false);
  }
  return true;
}
