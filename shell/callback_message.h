#pragma once
// CCallBakMessage_Base: the result message that worker threads send the main frame as the lParam
// of WM_COMMAND. It names its receiving page; the frame hands it to that page's OnCommand and
// deletes it afterwards.

#include "mfc/cstring.h"

class CTabPageBase;

class CCallBakMessage_Base {
 public:
  virtual ~CCallBakMessage_Base() = default;
  void SetText(const CString& text) { m_strText = text; }

  CTabPageBase* page = nullptr;  // may be null: then the message reaches no page
  int result = 0;
  CString m_strText;
  void* data = nullptr;  // not owned
};
