/*
 * Fetches, parses and keeps the pages of the news tabs. CreatePools makes the pools and queues a
 * first-page request for each; OnAnswer later takes the replies and passes them to TakeFirstPage
 * or StorePage, which both parse through ParseNewsPage. GetPage hands out stored text or queues a
 * request, so a caller that got empty text asks again once the answer has come. The array owns its
 * pools and a pool owns its CListData objects, so pointers from FindPool and GetPageRows end at
 * the latest with the next CreatePools.
 */
#include "pages/list_data_pool.h"

#include <memory>

#include "net/interface2net.h"
#include "net/request_manager.h"
#include "pages/page_requests.h"

bool ParseNewsPage(const CString& reply, std::vector<CListNodeInfo>* rows, CUIntArray& keys) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net || reply.IsEmpty()) return false;
  CListNodeInfoArray parsed;
  CUIntArray ids;
  bool ok = net->ParseListPageReply(reply, parsed, ids) != 0;
  // The parsed rows are heap objects owned here: they are deleted whether or not they were copied,
  // also those left by a failed parse.
  for (CListNodeInfo* row : parsed) {
    if (ok && rows) rows->push_back(*row);
    delete row;
  }
  if (ok) keys.Append(ids);
  return ok;
}

// ---- CListDataPool ----

CListDataPool::CListDataPool(CListDataPoolArray* owner, int categoryId, const CString& tabName)
    : m_nCategoryId(categoryId), m_strTabName(tabName), m_pOwner(owner) {}

CListDataPool::~CListDataPool() {
  for (CListData* page : m_arrPages) delete page;
}

void CListDataPool::RequestPage(int key, int receiverCode, int subCode) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!net) return;
  CString body, address;
  net->BuildNewsRequest(m_nCategoryId, key, body, address);
  QueuePageRequest(m_pOwner->GetPage(), receiverCode, subCode, CString(), body, address);
}

// With three pages of which only the first is stored, page 4 returns 1 with empty text and asks
// for nothing, while page 2 returns 1 with empty text and queues a request. That request carries
// the pool id and the page key as its codes, which is what OnAnswer matches on.
int CListDataPool::GetPage(int pageNumber, CString& text) {
  text.Empty();
  if (!m_bLoaded) return 0;
  if (pageNumber < 1 || pageNumber > GetPageCount()) return 1;
  CListData* page = m_arrPages.GetAt(pageNumber - 1);
  if (page->m_bLoaded) text = page->m_strText;
  else RequestPage(page->m_nKey, m_nCategoryId, page->m_nKey);
  return 1;
}

const std::vector<CListNodeInfo>* CListDataPool::GetPageRows(int pageNumber) const {
  if (pageNumber < 1 || pageNumber > GetPageCount()) return nullptr;
  const CListData* page = m_arrPages.GetAt(pageNumber - 1);
  return page->m_bLoaded ? &page->m_rows : nullptr;
}

// The old pages go only after the reply has parsed, so a bad reply leaves the pool as it was.
// Without any page ids the pool still gets one page with key 0, which the GetAt(0) calls below
// need. Keys 0, 57, 41 give the previous keys 0, 0, 57.
bool CListDataPool::TakeFirstPage(const CString& reply) {
  CUIntArray keys;
  std::vector<CListNodeInfo> rows;
  if (!ParseNewsPage(reply, &rows, keys)) return false;
  if (keys.IsEmpty()) keys.Add(0);
  for (CListData* page : m_arrPages) delete page;
  m_arrPages.RemoveAll();
  int previous = 0;
  for (UINT key : keys) {
    auto* page = new CListData;
    page->m_nKey = static_cast<int>(key);
    page->m_nPreviousKey = previous;
    previous = page->m_nKey;
    m_arrPages.Add(page);
  }
  m_arrPages.GetAt(0)->m_nPreviousKey = 0;
  m_arrPages.GetAt(0)->m_strText = reply;
  m_arrPages.GetAt(0)->m_rows = std::move(rows);
  m_arrPages.GetAt(0)->m_bLoaded = 1;
  m_bLoaded = 1;
  return true;
}

bool CListDataPool::StorePage(int key, const CString& reply) {
  CUIntArray keys;
  std::vector<CListNodeInfo> rows;
  if (!ParseNewsPage(reply, &rows, keys)) return false;
  for (CListData* page : m_arrPages) {
    // The loop runs on after a match, and the rows are copied instead of moved, because several
    // pages may have the same key.
    if (page->m_nKey != key) continue;
    page->m_strText = reply;
    page->m_rows = rows;
    page->m_bLoaded = 1;
  }
  return true;
}

// ---- CListDataPoolArray ----

CListDataPoolArray::~CListDataPoolArray() { DeletePools(); }

void CListDataPoolArray::DeletePools() {
  for (CListDataPool* pool : m_arrPools) delete pool;
  m_arrPools.RemoveAll();
}

void CListDataPoolArray::CreatePools(const CStringArray& names, const CUIntArray& ids) {
  DeletePools();
  // Names and ids are paired by position; surplus entries of the longer list are ignored.
  for (int i = 0; i < names.GetSize() && i < ids.GetSize(); ++i)
    m_arrPools.Add(new CListDataPool(this, static_cast<int>(ids.GetAt(i)), names.GetAt(i)));
  for (CListDataPool* pool : m_arrPools) pool->RequestPage(0, kNewsFirstPageReceiver, pool->m_nCategoryId);
}

bool CListDataPoolArray::OnAnswer(CRequestInfo* info) {
  if (!info) return true;
  bool usable = true;
  for (CCommunInfo* exchange : info->m_arrCommunInfo) {
    for (CListDataPool* pool : m_arrPools) {
      if (exchange->m_nReceiverCode == kNewsFirstPageReceiver) {
        if (pool->m_nCategoryId != exchange->m_nSubCode) continue;
        bool ok = pool->m_bLoaded ? pool->StorePage(exchange->m_nSubCode, exchange->m_strReply)
                                  : pool->TakeFirstPage(exchange->m_strReply);
        usable = usable && ok;
        break;
      }
      // A later page belongs to the pool that asked for it, and only once that pool has its keys:
      // a page in flight across a refresh must not become a new pool's first page.
      if (pool->m_nCategoryId != exchange->m_nReceiverCode || !pool->m_bLoaded) continue;
      // StorePage stands on the left so that it runs even when an earlier reply was unusable.
      usable = pool->StorePage(exchange->m_nSubCode, exchange->m_strReply) && usable;
      break;
    }
  }
  return usable;
}

// Also true when there are no pools.
bool CListDataPoolArray::AllLoaded() const {
  for (CListDataPool* pool : m_arrPools)
    if (!pool->m_bLoaded) return false;
  return true;
}

CListDataPool* CListDataPoolArray::FindPool(const CString& name) const {
  for (CListDataPool* pool : m_arrPools)
    if (pool->m_strTabName == name) return pool;
  return nullptr;
}

int CListDataPoolArray::GetPageByName(const CString& name, int pageNumber, CString& text) {
  text.Empty();
  CListDataPool* pool = FindPool(name);
  return pool ? pool->GetPage(pageNumber, text) : 0;
}
