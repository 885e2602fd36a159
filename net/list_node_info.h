#pragma once
// One row of a news or Q&A page reply. The page-reply parsers create rows with new; the caller
// owns and deletes them.

#include "mfc/cstring.h"

class CListNodeInfo {
 public:
  virtual ~CListNodeInfo() = default;
  int m_nId = 0;
  int m_nPush = 0;  // 1: the item is also pushed news
  CString m_strTitle;
  CString m_strSummary;
  CString m_strUrl;
};
