#pragma once
// The maker's software catalogue: first-level categories holding second-level categories holding
// software entries. Each level owns what it holds.
//
// This is the part of the catalogue that the server interface queries (category ids, icon
// addresses, the user-tools list); the loaders from the cache files and the download-tab nodes
// belong to the catalogue component and are added there.

#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"

class CQXCategorysList {
 public:
  class CQX_SimSoftInfo {
   public:
    virtual ~CQX_SimSoftInfo() = default;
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

  // Each second-level (or first-level) category that lists one of the software ids, once, in
  // catalogue order. Always 1.
  int GetSecondCategorysOfSofts(const std::vector<int>& softIds, CArray<CQXSecondCategoryInfo*, CQXSecondCategoryInfo*>& out) const;
  int GetCategorysOfSofts(const std::vector<int>& softIds, CArray<CQXCategorysInfo*, CQXCategorysInfo*>& out) const;
  // 1 and the entry's icourl / ico when the software is listed, else 0 and the text unchanged.
  int FindSoftIcoUrl(int softId, CString& out) const;
  int FindSoftIco(int softId, CString& out) const;

  CArray<CQXCategorysInfo*, CQXCategorysInfo*> m_arrCategory;
};
