#pragma once
// The desktop's secret service (the freedesktop Secret Service through libsecret), where a saved
// log-in password is kept when one runs. Without a session bus, without the service, or with
// QX_SECRET_SERVICE=0 in the environment, every call fails and the caller keeps its own record.
// Calls block while the service answers; UI thread only.

#include "mfc/cstring.h"

namespace secret_store {

// True when the service answered a probe in this process (checked once, then remembered).
bool Available();
// Keeps `password` under `account`, replacing an older one; false when it could not.
bool Store(const CString& account, const CString& password);
// The password kept under `account`; false when there is none or the service is away.
bool Lookup(const CString& account, CString& password);
// Forgets the password kept under `account`.
void Clear(const CString& account);

}  // namespace secret_store
