#pragma once
// The news page cache: one pool per news tab ("全部" and the desktop's first-level categories),
// each holding the tab's pages by their "newsid" key. A pool asks "getnews" for its first page as
// soon as it is made; that reply gives the page keys (0 followed by the "pageinfo" ids), and
// every later page is fetched when it is first shown and kept.
//
// Answers are routed by their codes: receiver -2222 with the pool id as sub code is a first page;
// receiver = pool id with the page key as sub code is a later page, and only that pool takes it.
// A reply that does not parse as a news page is never cached, so asking again fetches it again.
//
// UI thread only.

#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "net/list_node_info.h"

class CTabPageBase;
class CRequestInfo;
class CListDataPoolArray;

constexpr int kNewsFirstPageReceiver = -2222;

class CListData {
 public:
  int m_nKey = 0;
  int m_nPreviousKey = 0;
  CString m_strText;
  int m_bLoaded = 0;
  std::vector<CListNodeInfo> m_rows;  // the text's rows, parsed once when it came
};

class CListDataPool {
 public:
  CListDataPool(CListDataPoolArray* owner, int categoryId, const CString& tabName);
  ~CListDataPool();
  CListDataPool(const CListDataPool&) = delete;
  CListDataPool& operator=(const CListDataPool&) = delete;

  // 0 while the pool has no first page. Otherwise 1, and `text` is the cached page (1-based), or
  // empty when it is not cached yet (then it has been asked for) or outside the pool's pages.
  int GetPage(int pageNumber, CString& text);
  int GetPageCount() const { return static_cast<int>(m_arrPages.GetSize()); }
  // The rows of a cached page (1-based); null when it is not cached.
  const std::vector<CListNodeInfo>* GetPageRows(int pageNumber) const;
  // A first page: the page keys and the first page's text. False when the reply is no news page.
  bool TakeFirstPage(const CString& reply);
  // A later page: stored in every page of that key. False when the reply is no news page.
  bool StorePage(int key, const CString& reply);
  void RequestPage(int key, int receiverCode, int subCode);

  int m_nCategoryId;
  CArray<CListData*, CListData*> m_arrPages;
  CString m_strTabName;
  int m_bLoaded = 0;
  int m_nNewsFlag = 1;

 private:
  CListDataPoolArray* m_pOwner;
};

class CListDataPoolArray {
 public:
  explicit CListDataPoolArray(CTabPageBase* page) : m_pPage(page) {}
  ~CListDataPoolArray();
  CListDataPoolArray(const CListDataPoolArray&) = delete;
  CListDataPoolArray& operator=(const CListDataPoolArray&) = delete;

  // Deletes all pools and makes one per name, each asking for its first page.
  void CreatePools(const CStringArray& names, const CUIntArray& ids);
  // Takes the replies of a finished request. False when a reply could not be used (no news page).
  bool OnAnswer(CRequestInfo* info);
  bool AllLoaded() const;
  int GetPageByName(const CString& name, int pageNumber, CString& text);
  CListDataPool* FindPool(const CString& name) const;
  CTabPageBase* GetPage() const { return m_pPage; }

  CArray<CListDataPool*, CListDataPool*> m_arrPools;

 private:
  void DeletePools();
  CTabPageBase* m_pPage;
};

// The rows and page keys of a news page reply (keys: 0 followed by the "pageinfo" ids). False,
// with nothing kept, when the text is no news page.
bool ParseNewsPage(const CString& reply, std::vector<CListNodeInfo>* rows, CUIntArray& keys);
