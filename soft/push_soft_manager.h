#pragma once
// CPushSoftManager: the recommended programs of a "getrecommendSoft" reply, in the reply's order,
// without those already on the user's desktop.

#include <functional>
#include <vector>

#include "mfc/cstring.h"

struct PushSoftRecord {
  int id = 0;
  CString showName;
  CString name;
  CString version;
  CString icon;  // a plain file name in the SysIcon folder, or empty
  CString version2;
  CString size;
  CString url;
  CString spare;
  CString summary;
};

class CPushSoftManager {
 public:
  CPushSoftManager() = default;
  virtual ~CPushSoftManager() = default;

  // Parses the reply; an element whose id `onDesktop` names is skipped, and so is one that is no
  // object or has no usable id. False when the text is no reply with a "data" list.
  bool Init(const CString& reply, const std::function<bool(int id)>& onDesktop);
  const std::vector<PushSoftRecord>& Records() const { return m_records; }

 private:
  std::vector<PushSoftRecord> m_records;
};
