#pragma once
// A batch of server requests queued by one page; it owns its requests.

#include "mfc/carray.h"
#include "net/commun_info.h"

class CTabPageBase;

class CRequestInfo {
 public:
  CRequestInfo() = default;
  CRequestInfo(const CRequestInfo&) = delete;
  CRequestInfo& operator=(const CRequestInfo&) = delete;
  virtual ~CRequestInfo();  // deletes its requests

  CArray<CCommunInfo*, CCommunInfo*> m_arrCommunInfo;
  CTabPageBase* m_pReceiver = nullptr;  // not owned
  int m_bSuccess = 0;                   // the result of the batch's last request
};
