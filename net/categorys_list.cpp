#include "net/categorys_list.h"

#include <algorithm>

namespace {

template <class T>
void DeleteAll(CArray<T*, T*>& items) {
  for (T* item : items) delete item;
  items.RemoveAll();
}

bool Lists(const CQXCategorysList::CQXSecondCategoryInfo& second, const std::vector<int>& ids) {
  for (const auto* soft : second.m_arrSoft)
    if (std::find(ids.begin(), ids.end(), soft->id) != ids.end()) return true;
  return false;
}

const CQXCategorysList::CQX_SimSoftInfo* FindSoft(const CQXCategorysList& list, int softId) {
  for (const auto* first : list.m_arrCategory)
    for (const auto* second : first->m_arrSecond)
      for (const auto* soft : second->m_arrSoft)
        if (soft->id == softId) return soft;
  return nullptr;
}

}  // namespace

CQXCategorysList::CQXSecondCategoryInfo::~CQXSecondCategoryInfo() { DeleteAll(m_arrSoft); }
CQXCategorysList::CQXCategorysInfo::~CQXCategorysInfo() { DeleteAll(m_arrSecond); }
CQXCategorysList::~CQXCategorysList() { RemoveAll(); }
void CQXCategorysList::RemoveAll() { DeleteAll(m_arrCategory); }

int CQXCategorysList::GetSecondCategorysOfSofts(const std::vector<int>& softIds,
                                               CArray<CQXSecondCategoryInfo*, CQXSecondCategoryInfo*>& out) const {
  for (auto* first : m_arrCategory)
    for (auto* second : first->m_arrSecond)
      if (Lists(*second, softIds) && std::find(out.begin(), out.end(), second) == out.end()) out.Add(second);
  return 1;
}

int CQXCategorysList::GetCategorysOfSofts(const std::vector<int>& softIds,
                                         CArray<CQXCategorysInfo*, CQXCategorysInfo*>& out) const {
  for (auto* first : m_arrCategory)
    for (auto* second : first->m_arrSecond)
      if (Lists(*second, softIds) && std::find(out.begin(), out.end(), first) == out.end()) out.Add(first);
  return 1;
}

int CQXCategorysList::FindSoftIcoUrl(int softId, CString& out) const {
  const auto* soft = FindSoft(*this, softId);
  if (!soft) return 0;
  out = soft->icourl;
  return 1;
}

int CQXCategorysList::FindSoftIco(int softId, CString& out) const {
  const auto* soft = FindSoft(*this, softId);
  if (!soft) return 0;
  out = soft->ico;
  return 1;
}
