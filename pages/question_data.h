#pragma once
// The Q&A data cache of the Q&A page: per second-level category its FAQ types, the latest page
// fetched per type, the latest search result, and a page cache by page key that only grows.
//
// Requests: "getfaqtype" (receiver 1, sub code = category id, empty name); "getfaq" (receiver 1,
// sub code = category id, name = the type name and the page key, see PageRequestName); and
// "searchfaq" (receiver -120, sub code = category id, name = the search text). A page reply is
// kept under the key it was asked for, and a search reply only while its text is still the
// category's search key, so a late answer can never show or cache under the wrong page.
//
// UI thread only.

#include "mfc/carray.h"
#include "mfc/cstring.h"

class CTabPageBase;
class CRequestInfo;
class CListNodeInfo;

constexpr int kQuestionReceiver = 1;
constexpr int kSearchReceiver = -120;

class CQuestionDataPool {
 public:
  CString m_strName;
  int m_nTypeId = 0;
  CString m_strText;   // the latest page fetched for this type
  int m_nTextKey = 0;  // the page key of that text
  int m_bLoaded = 0;
};

class CQuestionData {
 public:
  ~CQuestionData();
  CQuestionDataPool* FindType(const CString& name) const;

  int m_bLoaded = 0;
  int m_nCategoryId = 0;
  CString m_strName;
  CArray<CQuestionDataPool*, CQuestionDataPool*> m_arrTypes;
  CStringArray m_arrTypeNames;
  CUIntArray m_arrTypeIds;
  CString m_strSearchResult;
  CString m_strSearchKey;
  int m_nLastPageKey = 0;
  bool m_bTypesPending = false;
  bool m_bSearchPending = false;
  CString m_strPendingPage;  // the type and key of the page asked for and not answered yet
};

class IndexData {
 public:
  int m_nKey = 0;
  CString m_strText;
};

class CQsIndex {
 public:
  ~CQsIndex();
  const IndexData* FindPage(int key) const;
  CString m_strTypeName;
  int m_nPageCount = 0;
  CUIntArray m_arrPageKeys;
  CArray<IndexData*, IndexData*> m_arrPages;
};

class CQsIndexPage {
 public:
  ~CQsIndexPage();
  CQsIndex* FindType(const CString& name) const;
  CString m_strCategoryName;
  CArray<CQsIndex*, CQsIndex*> m_arrIndex;
};

class CQuesDataManager {
 public:
  explicit CQuesDataManager(CTabPageBase* page) : m_pPage(page) {}
  ~CQuesDataManager();
  CQuesDataManager(const CQuesDataManager&) = delete;
  CQuesDataManager& operator=(const CQuesDataManager&) = delete;

  // One category per name, each asking for its FAQ types; false when there is none.
  bool Init(const CStringArray& names, const CUIntArray& ids);
  // The category's type names when its types are there; else they are asked for again.
  void GetTypeNames(const CString& category, CStringArray& names);
  int GetPageKey(const CString& category, const CString& type, int page) const;  // 0 when not cached
  int GetPageCount(const CString& category, const CString& type) const;          // 0 when not cached
  // The text to show: a cached page, the type's latest page when it is that key, the search
  // result for `searchText`; empty when it has been asked for and has yet to come.
  CString GetPageText(const CString& category, const CString& type, bool search, int key, const CString& searchText);
  // Parses a page and caches it under `key`; false when it does not parse or holds no row. The
  // parsed rows go to `rows` when given (the caller owns them).
  bool StorePage(const CString& category, const CString& type, int key, const CString& text,
                 CArray<CListNodeInfo*, CListNodeInfo*>* rows = nullptr);
  // Takes the replies of a finished request; false when one of them was no usable answer.
  bool OnAnswer(CRequestInfo* info);
  bool AllLoaded() const;
  // A request failed: whatever was waiting may be asked for again.
  void ForgetPendingRequests();

  CQuestionData* FindCategory(const CString& name) const;
  CArray<CQuestionData*, CQuestionData*> m_arrCategories;
  CArray<CQsIndexPage*, CQsIndexPage*> m_arrPageCache;

  // The request name of a page: the type name, a unit separator, the page key.
  static CString PageRequestName(const CString& type, int key);

 private:
  void RequestTypes(CQuestionData* category);
  void RequestPage(CQuestionData* category, CQuestionDataPool* type, int key);
  void RequestSearch(CQuestionData* category, const CString& text);
  void DeleteAll();
  CTabPageBase* m_pPage;
};
