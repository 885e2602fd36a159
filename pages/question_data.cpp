/*
 * Fills and serves a cache of FAQ types, pages and search results for a set of categories.
 * GetTypeNames and GetPageText hand out what is there; when it is missing they queue a request,
 * set a pending mark and give nothing back. OnAnswer later finds the category by the reply's sub
 * code, clears the mark and stores the text, so calling the same getter again succeeds. A page is
 * kept in its type as the latest one and, through StorePage, in m_arrPageCache by category name,
 * type name and key.
 */
#include "pages/question_data.h"

#include "net/interface2net.h"
#include "net/request_manager.h"
#include "pages/page_requests.h"

namespace {

constexpr wchar_t kNameKeySeparator = L'\x1F';

// Splits a page request name into type name and key; false for a name without a key.
bool SplitPageRequestName(const CString& name, CString& type, int& key) {
  // Searching from the end keeps a type name whole even if it contains the separator itself, since
  // the key is always the last part.
  int at = name.ReverseFind(kNameKeySeparator);
  if (at < 0) return false;
  type = name.Left(at);
  // A key without digits becomes 0, which is the key of the first page.
  key = static_cast<int>(std::wcstol(name.Mid(at + 1).GetString(), nullptr, 10));
  return true;
}

}  // namespace

CQuestionData::~CQuestionData() {
  for (CQuestionDataPool* type : m_arrTypes) delete type;
}

CQuestionDataPool* CQuestionData::FindType(const CString& name) const {
  for (CQuestionDataPool* type : m_arrTypes)
    if (type->m_strName == name) return type;
  return nullptr;
}

CQsIndex::~CQsIndex() {
  for (IndexData* page : m_arrPages) delete page;
}

const IndexData* CQsIndex::FindPage(int key) const {
  for (const IndexData* page : m_arrPages)
    if (page->m_nKey == key) return page;
  return nullptr;
}

// Ownership runs downwards: a cache entry frees its indexes and each index frees its pages, so
// deleting the elements of m_arrPageCache releases everything below them.
CQsIndexPage::~CQsIndexPage() {
  for (CQsIndex* index : m_arrIndex) delete index;
}

CQsIndex* CQsIndexPage::FindType(const CString& name) const {
  for (CQsIndex* index : m_arrIndex)
    if (index->m_strTypeName == name) return index;
  return nullptr;
}

CQuesDataManager::~CQuesDataManager() {
  DeleteAll();
  for (CQsIndexPage* page : m_arrPageCache) delete page;
}

// The page cache stays: it is keyed by names and holds no category pointers, so it remains valid
// when Init replaces the categories.
void CQuesDataManager::DeleteAll() {
  for (CQuestionData* category : m_arrCategories) delete category;
  m_arrCategories.RemoveAll();
}

CString CQuesDataManager::PageRequestName(const CString& type, int key) {
  CString name;
  name.Format(L"%s%c%d", type.GetString(), kNameKeySeparator, key);
  return name;
}

bool CQuesDataManager::Init(const CStringArray& names, const CUIntArray& ids) {
  DeleteAll();
  // Names and ids are paired by position and a surplus on either side is ignored: three names with
  // two ids make two categories.
  for (int i = 0; i < names.GetSize() && i < ids.GetSize(); ++i) {
    auto* category = new CQuestionData;
    category->m_nCategoryId = static_cast<int>(ids.GetAt(i));
    category->m_strName = names.GetAt(i);
    m_arrCategories.Add(category);
  }
  if (m_arrCategories.IsEmpty()) return false;
  for (CQuestionData* category : m_arrCategories) RequestTypes(category);
  return true;
}

void CQuesDataManager::RequestTypes(CQuestionData* category) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  // Without a net object the mark stays false, so a later GetTypeNames tries again.
  if (!net || category->m_bTypesPending) return;
  CString body, address;
  net->BuildFaqTypeRequest(category->m_nCategoryId, body, address);
  category->m_bTypesPending = true;
  QueuePageRequest(m_pPage, kQuestionReceiver, category->m_nCategoryId, CString(), body, address);
}

void CQuesDataManager::RequestPage(CQuestionData* category, CQuestionDataPool* type, int key) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return;
  CString name = PageRequestName(type->m_strName, key);
  // Only the last page asked for is remembered per category. If page A is on its way and B is
  // requested, the mark becomes B, and asking for A again queues it again.
  if (category->m_strPendingPage == name) return;  // already on its way
  CString body, address;
  net->BuildFaqRequest(category->m_nCategoryId, key, type->m_nTypeId, body, address);
  category->m_strPendingPage = name;
  QueuePageRequest(m_pPage, kQuestionReceiver, category->m_nCategoryId, name, body, address);
}

// Does not check for a search already under way; GetPageText decides that before calling and
// records the text as the search key afterwards.
void CQuesDataManager::RequestSearch(CQuestionData* category, const CString& text) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return;
  CString body, address;
  net->BuildSearchFaqRequest(category->m_nCategoryId, text, body, address);
  category->m_bSearchPending = true;
  QueuePageRequest(m_pPage, kSearchReceiver, category->m_nCategoryId, text, body, address);
}

// Clears only the marks. Loaded data and the search key stay, so the next GetPageText for the same
// search text finds nothing pending and queues it again.
void CQuesDataManager::ForgetPendingRequests() {
  for (CQuestionData* category : m_arrCategories) {
    category->m_bTypesPending = false;
    category->m_bSearchPending = false;
    category->m_strPendingPage.Empty();
  }
}

CQuestionData* CQuesDataManager::FindCategory(const CString& name) const {
  for (CQuestionData* category : m_arrCategories)
    if (category->m_strName == name) return category;
  return nullptr;
}

void CQuesDataManager::GetTypeNames(const CString& name, CStringArray& names) {
  CQuestionData* category = FindCategory(name);
  if (!category) return;
  if (!category->m_bLoaded) {
    RequestTypes(category);
    return;
  }
  names.Append(category->m_arrTypeNames);
}

int CQuesDataManager::GetPageKey(const CString& category, const CString& type, int page) const {
  for (const CQsIndexPage* cached : m_arrPageCache) {
    if (cached->m_strCategoryName != category) continue;
    const CQsIndex* index = cached->FindType(type);
    // Pages count from 1 and the key list from 0. With keys 0, 17, 23, page 2 gives 17 and page 4
    // gives 0. As 0 is also the real key of page 1, a caller cannot tell a missing page from the
    // first one by this result alone.
    if (!index || page < 1 || page > index->m_arrPageKeys.GetSize()) return 0;
    return static_cast<int>(index->m_arrPageKeys.GetAt(page - 1));
  }
  return 0;
}

int CQuesDataManager::GetPageCount(const CString& category, const CString& type) const {
  for (const CQsIndexPage* cached : m_arrPageCache) {
    if (cached->m_strCategoryName != category) continue;
    const CQsIndex* index = cached->FindType(type);
    return index ? index->m_nPageCount : 0;
  }
  return 0;
}

CString CQuesDataManager::GetPageText(const CString& categoryName, const CString& typeName, bool search, int key,
                                      const CString& searchText) {
  CQuestionData* category = FindCategory(categoryName);
  if (!category) return CString();
  if (search) {
    // A new text invalidates the old result and the old pending mark; otherwise the previous
    // search's result would be returned for the new text.
    if (searchText != category->m_strSearchKey) {
      category->m_strSearchResult.Empty();
      category->m_bSearchPending = false;
    }
    if (!category->m_strSearchResult.IsEmpty()) return category->m_strSearchResult;
    if (!category->m_bSearchPending || searchText != category->m_strSearchKey) RequestSearch(category, searchText);
    // OnAnswer drops a search reply whose name differs from this key, so it has to be set for the
    // reply to be accepted. If nothing could be queued, the pending mark is still false and the
    // next call tries again.
    category->m_strSearchKey = searchText;
    return CString();
  }
  for (const CQsIndexPage* cached : m_arrPageCache) {
    if (cached->m_strCategoryName != categoryName) continue;
    if (const CQsIndex* index = cached->FindType(typeName))
      if (const IndexData* page = index->FindPage(key)) return page->m_strText;
  }
  CQuestionDataPool* type = category->FindType(typeName);
  if (!type) return CString();
  // m_nTextKey starts at 0, the first page's key, so the key alone would match a type never
  // fetched. The text check makes such a type go on to the request.
  if (!type->m_strText.IsEmpty() && type->m_nTextKey == key) return type->m_strText;
  category->m_nLastPageKey = key;
  RequestPage(category, type, key);
  return CString();
}

bool CQuesDataManager::StorePage(const CString& categoryName, const CString& typeName, int key, const CString& text,
                                 CListNodeInfoArray* rows) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return false;
  CListNodeInfoArray parsed;
  CUIntArray keys;
  // A reply that parses but holds no row is refused here, although IsFaqPage accepts it.
  bool ok = net->ParseFaqPageReply(parsed, text, keys) != 0 && !parsed.IsEmpty();
  // Appending passes ownership of the rows to the caller; in the other cases they are freed here.
  // This happens even when the page is already cached.
  if (ok && rows) rows->Append(parsed);
  else
    for (CListNodeInfo* row : parsed) delete row;
  if (!ok) return false;

  CQsIndexPage* cached = nullptr;
  for (CQsIndexPage* page : m_arrPageCache)
    if (page->m_strCategoryName == categoryName) cached = page;
  if (!cached) {
    cached = new CQsIndexPage;
    cached->m_strCategoryName = categoryName;
    m_arrPageCache.Add(cached);
  }
  CQsIndex* index = cached->FindType(typeName);
  if (!index) {
    // Every type's pages are keyed 0 (the first page) followed by the "pageinfo" ids.
    index = new CQsIndex;
    index->m_strTypeName = typeName;
    // The key list is built once, from the first page stored for the type. Ids 17 and 23 in that
    // reply give the keys 0, 17, 23 and a page count of 3; later pages leave both unchanged.
    index->m_arrPageKeys.Add(0);
    index->m_arrPageKeys.Append(keys);
    index->m_nPageCount = static_cast<int>(index->m_arrPageKeys.GetSize());
    cached->m_arrIndex.Add(index);
  }
  // The first text stored under a key wins; a page fetched again does not replace it.
  if (!index->FindPage(key)) {
    auto* page = new IndexData;
    page->m_nKey = key;
    page->m_strText = text;
    index->m_arrPages.Add(page);
  }
  return true;
}

namespace {
// Parses only to test the reply and frees the rows at once. An empty list counts as a page, so a
// search without hits is a usable answer.
bool IsFaqPage(CInterface2Net* net, const CString& text) {
  CListNodeInfoArray rows;
  CUIntArray keys;
  bool ok = net && net->ParseFaqPageReply(rows, text, keys) != 0;
  for (CListNodeInfo* row : rows) delete row;
  return ok;
}
}  // namespace

bool CQuesDataManager::OnAnswer(CRequestInfo* info) {
  if (!info) return true;
  bool usable = true;
  CInterface2Net* net = CInterface2Net::GetInstance();
  for (CCommunInfo* exchange : info->m_arrCommunInfo) {
    for (CQuestionData* category : m_arrCategories) {
      if (category->m_nCategoryId != exchange->m_nSubCode) continue;
      if (exchange->m_nReceiverCode == kSearchReceiver) {
        // Only the answer to the search still shown counts; an earlier one is dropped.
        if (exchange->m_strName != category->m_strSearchKey) return usable;
        category->m_bSearchPending = false;
        if (!IsFaqPage(net, exchange->m_strReply)) return false;
        category->m_strSearchResult = exchange->m_strReply;
        return usable;
      }
      // Until the types are there, a reply is read as the type list, since GetPageText requests a
      // page only for a type it can find. The mark is cleared before parsing, so a reply that does
      // not parse can be followed by a new request.
      if (!category->m_bLoaded) {
        category->m_bTypesPending = false;
        CUIntArray ids;
        CStringArray names;
        if (!net || !net->ParseFaqTypeReply(ids, exchange->m_strReply, names)) {
          usable = false;
          continue;
        }
        for (int i = 0; i < names.GetSize() && i < ids.GetSize(); ++i) {
          auto* type = new CQuestionDataPool;
          type->m_strName = names.GetAt(i);
          type->m_nTypeId = static_cast<int>(ids.GetAt(i));
          category->m_arrTypes.Add(type);
        }
        category->m_arrTypeNames.Append(names);
        category->m_arrTypeIds.Append(ids);
        category->m_bLoaded = 1;
        continue;
      }
      CString typeName;
      int key = 0;
      // A second type list for a loaded category ends here: its empty name has no separator, so
      // the split fails and the types are not added twice.
      if (exchange->m_strName.IsEmpty()) category->m_bTypesPending = false;
      if (!SplitPageRequestName(exchange->m_strName, typeName, key)) continue;
      // A reply to an earlier page is still stored under its own key, but must not clear the mark
      // of the page asked for after it.
      if (category->m_strPendingPage == exchange->m_strName) category->m_strPendingPage.Empty();
      CQuestionDataPool* type = category->FindType(typeName);
      if (!type) continue;
      if (!IsFaqPage(net, exchange->m_strReply)) {
        usable = false;
        continue;
      }
      type->m_strText = exchange->m_strReply;
      type->m_nTextKey = key;
      type->m_bLoaded = 1;
      // The result is not needed: a page without rows is not cached but stays available as the
      // type's latest text.
      StorePage(category->m_strName, typeName, key, exchange->m_strReply);  // kept under the key it was asked for
    }
  }
  return usable;
}

// True as well when there are no categories at all.
bool CQuesDataManager::AllLoaded() const {
  for (const CQuestionData* category : m_arrCategories)
    if (!category->m_bLoaded) return false;
  return true;
}
