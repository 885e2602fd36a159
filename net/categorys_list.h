#pragma once
// The maker's software catalogue: first-level categories holding second-level categories holding
// software entries. Each level owns what it holds.
//
// The tree is built once per run from the cache files of the per-user data folder
// ("SoftInfo\AllSoftListInfo.xml" for the two category levels, one
// "SoftInfo\AllSoftListInfo_<first>_<second>.xml" per second-level category for its entries).
// Every build also queues fresh requests whose replies only rewrite those files
// (SaveCategoryReply). The download tab's refresh (soft/catalogue_refresh.h) rebuilds the tree
// from those files once the answers of a run have arrived, so they show in the same run. Parsing
// is strict about JSON
// types: ids are JSON signed integers, texts JSON strings; the first malformed element stops the
// parse with 0 and keeps what was complete before it.
//
// UI thread only.

#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"

class CTabPageBase;
class CRequestManager;
class CCommunInfo;

// Receiver code of the catalogue requests (their answers go to SaveCategoryReply).
inline constexpr int kCatalogueReceiverCode = -1000;

class CDownLoadSoftNode;

class CQXCategorysList {
 public:
  class CQX_SimSoftInfo {
   public:
    virtual ~CQX_SimSoftInfo() = default;
    CString GetName() const { return name; }
    CString GetShowName() const { return showname; }
    CString GetIco() const { return ico; }
    CString GetIcoUrl() const { return icourl; }
    CString GetUpdateTime() const { return updatetime; }
    CString GetSize() const { return size; }
    CString GetVer() const { return ver; }
    CString GetUrl() const { return url; }
    CString GetSoftInfoUrl() const { return softinfourl; }
    CString GetSummary() const { return summary; }

    CString name;
    int id = 0;
    CString showname, ico, icourl;
    int downcount = 0;
    CString updatetime, size, ver, url, softinfourl, summary;
  };

  class CQXSecondCategoryInfo {
   public:
    CQXSecondCategoryInfo() = default;
    CQXSecondCategoryInfo(const CQXSecondCategoryInfo&) = delete;
    CQXSecondCategoryInfo& operator=(const CQXSecondCategoryInfo&) = delete;
    virtual ~CQXSecondCategoryInfo();
    int Id = 0;
    CString Name;
    CArray<CQX_SimSoftInfo*, CQX_SimSoftInfo*> m_arrSoft;
  };

  class CQXCategorysInfo {
   public:
    CQXCategorysInfo() = default;
    CQXCategorysInfo(const CQXCategorysInfo&) = delete;
    CQXCategorysInfo& operator=(const CQXCategorysInfo&) = delete;
    virtual ~CQXCategorysInfo();
    int Id = 0;
    CString Name;
    CArray<CQXSecondCategoryInfo*, CQXSecondCategoryInfo*> m_arrSecond;
  };

  CQXCategorysList() = default;
  CQXCategorysList(const CQXCategorysList&) = delete;
  CQXCategorysList& operator=(const CQXCategorysList&) = delete;
  virtual ~CQXCategorysList();

  void RemoveAll();
  bool IsEmpty() const { return m_arrCategory.IsEmpty(); }

  // Where the build queues its refresh requests; null (the default) queues nothing.
  void SetRequestQueue(CRequestManager* queue) { m_pRequestQueue = queue; }

  // Queues "getsoftcategorylist" for the receiver, then builds both category levels from the
  // cached list text (each second-level category filled by LoadSoftList). 1 when the whole text
  // was taken (an empty or unreadable text gives an empty tree and 1), 0 when it stopped at a
  // malformed element.
  int LoadCategoryList(CTabPageBase* receiver, const CString& text);
  // Queues "GetSoftByCategory" for the pair, then appends the entries of the pair's cache file to
  // `record`. 1, or 0 at the first malformed entry (the entries before it stay).
  int LoadSoftList(int secondId, int firstId, CTabPageBase* receiver, CQXSecondCategoryInfo* record);
  // Queues "GetSoftByCategory" for each second-level category of the category-list text that
  // the tree does not hold yet (their lists were not asked for when the tree was built). The
  // number queued.
  int QueueMissingSoftLists(CTabPageBase* receiver, const CString& listText);
  // The tree holds the second-level category `secondId` under the first-level `firstId`.
  bool HoldsPair(int firstId, int secondId) const;

  // Each second-level category that lists one of the software ids, once (by id), in the order the
  // ids find them, then sorted by ascending id (stable). Always 1.
  int GetSecondCategorysOfSofts(const std::vector<int>& softIds,
                                CArray<CQXSecondCategoryInfo*, CQXSecondCategoryInfo*>& out) const;
  // Each first-level category that lists one of the ids, once (by id), in order of discovery. Always 1.
  int GetCategorysOfSofts(const std::vector<int>& softIds, CArray<CQXCategorysInfo*, CQXCategorysInfo*>& out) const;
  // 1 and the first entry's icourl / ico when the software is listed, else 0 and the text unchanged.
  int FindSoftIcoUrl(int softId, CString& out) const;
  int FindSoftIco(int softId, CString& out) const;
  // The first entry with the id, or null.
  const CQX_SimSoftInfo* FindSoft(int softId) const;
  // New download items (owned by the caller) for every entry of every second-level category
  // with the id, under any first-level category, in order. Built with the download tab.
  void CreateSoftNodes(int secondId, CArray<CDownLoadSoftNode*, CDownLoadSoftNode*>& out) const;

  CArray<CQXCategorysInfo*, CQXCategorysInfo*> m_arrCategory;

 private:
  void QueueRequest(CTabPageBase* receiver, const CString& name, const CString& body, const CString& url);
  void QueueSoftListRequest(int firstId, int secondId, CTabPageBase* receiver);

  CRequestManager* m_pRequestQueue = nullptr;
};

// Per-user data folder + "SoftInfo\AllSoftListInfo.xml".
CString GetSoftCategoryListFilePath();
// Per-user data folder + "SoftInfo\AllSoftListInfo_<first>_<second>.xml".
CString GetSoftListFilePath(int firstId, int secondId);
// Reads a cached reply (the category list or a pair's software list); false, text untouched,
// when the file is missing, unreadable, or larger than any reply may be.
bool ReadCachedReply(const CString& path, CString& text);

// Stores the reply of one catalogue exchange in its cache file; 1 when a file was written.
// A category-list reply ("type" equal to "getsoftcategorylist" without regard to case) goes to
// the list file; a category reply to the file of the pair named by its first entry's "cateid"
// and "seccateid". Written atomically, and only when the reply is whole and sound: a refused reply
// (status 1), one whose "data" does not parse fully, an empty entry list, or a pair other than
// the one the request asked for writes nothing, so the older cache file stays.
int SaveCategoryReply(const CCommunInfo& exchange);

// What storing one catalogue reply did.
struct CategoryReplyStored {
  bool stored = false;        // a cache file was written
  bool categoryList = false;  // it was the category list
  bool changed = false;       // the file's text differs from what it held before
};
// SaveCategoryReply, telling which file the reply went to and whether its text changed.
CategoryReplyStored StoreCategoryReply(const CCommunInfo& exchange);
