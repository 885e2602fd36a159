#pragma once
// The remembered log-in of System.ini [LogInfo]: UserName (the last e-mail address), UserInfo (the
// enciphered record, or empty when the password is not to be kept) and AutoLogin ("1" or empty).
// Written only when System.ini exists, under the settings lock.
//
// The password itself goes to the desktop's secret service when one runs; the record then keeps an
// empty password field. Without the service the record keeps the password and System.ini is made
// readable by its owner only. Records of either kind are read back.

#include "account/login_record.h"
#include "mfc/cstring.h"

struct LoadedLogin {
  CString userName;         // [LogInfo] UserName, possibly empty
  bool hasRecord = false;   // a record was deciphered and split
  SavedLoginRecord record;  // with the password from the secret service where it is kept there
  bool autoLogin = false;   // AutoLogin reads "1" (only looked at when there is a record)
};

// Writes the keys for a successful log-in; false when System.ini does not exist or a write failed.
bool SaveLoginInfo(const SavedLoginRecord& login, bool savePassword, bool autoLogin, const CString& computerName);
// Reads the keys; false when neither a user name nor a readable record is there.
bool LoadLoginInfo(const CString& computerName, LoadedLogin& loaded);
// Empties the kept password (UserInfo, AutoLogin and the secret service's entry) and keeps
// UserName, as after a password change.
void ForgetSavedPassword();

// The secret service's name for a log-in: the address, or "qq:" + the open id's nickname.
CString SecretAccountName(int qq, const CString& address);
