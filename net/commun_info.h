#pragma once
// One server request of a batch: who receives the reply (receiver and sub code), the command's
// name, the address and body sent, and the reply text once it came back.

#include "mfc/cstring.h"

class CCommunInfo {
 public:
  int m_nReceiverCode = 0;
  int m_nSubCode = 0;
  CString m_strName;
  CString m_strUrl;
  CString m_strBody;
  CString m_strReply;
  int m_bUtf8 = 0;
};
