#pragma once
// CEmailHelper: checks the form of an e-mail address and finds the web-mail site of its domain in
// the program folder's msgs.ini, section [EMail] (key: the text after the first "@"). It holds no
// data; one process-wide instance, deleted at shutdown.

#include "core/web_address.h"
#include "mfc/cstring.h"

class CEmailHelper {
 public:
  static CEmailHelper* GetInstance();
  static void DeleteInstance();

  // 1 when the address holds "@" and the text after its first "@" holds "."; else 0.
  int CheckAddress(const CString& address) const;
  // 1 and the site when [EMail] has a value for the address's domain (a missing file, an empty
  // value or "error" count as missing); 0 when the address has no "@" or nothing is found.
  int GetMailSite(const CString& address, CString& site) const;
};
