#include "account/saved_login.h"

#include <sys/stat.h>

#include "account/secret_store.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "win32/codepage.h"
#include "win32/profile.h"

namespace {

constexpr const wchar_t* kSection = L"LogInfo";

CString ReadLogInfo(const CString& ini, const wchar_t* key) {
  wchar_t buffer[4096] = {0};
  GetPrivateProfileStringW(kSection, key, L"", buffer, 4096, ini);
  return CString(buffer);
}

bool WriteLogInfo(const CString& ini, const wchar_t* key, const CString& value) {
  return WritePrivateProfileStringW(kSection, key, value, ini) != FALSE;
}

// The record may hold a password: only the owner reads the file from now on.
void RestrictToOwner(const CString& ini) { ::chmod(win32::ToSystemPath(ini.GetString()).c_str(), 0600); }

}  // namespace

CString SecretAccountName(int qq, const CString& address) { return qq ? L"qq:" + address : address; }

bool SaveLoginInfo(const SavedLoginRecord& login, bool savePassword, bool autoLogin, const CString& computerName) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  const CString ini = GetSystemIniPath();
  if (!IsExistingFile(ini)) return false;
  bool ok = true;
  const CString account = SecretAccountName(login.qq, login.address);
  if (savePassword) {
    bool kept = secret_store::Store(account, login.password);
    CString stored;
    if (!EncipherLoginRecord(FormLoginRecord(login.qq, login.address, kept ? CString() : login.password), computerName,
                             stored)) {
      stored.Empty();  // a text without an ANSI form is not kept half
      ok = false;
    }
    if (!kept) RestrictToOwner(ini);
    ok = WriteLogInfo(ini, L"UserInfo", stored) && ok;
  } else {
    secret_store::Clear(account);
    ok = WriteLogInfo(ini, L"UserInfo", CString()) && ok;
  }
  ok = WriteLogInfo(ini, L"AutoLogin", autoLogin ? CString(L"1") : CString()) && ok;
  if (!login.qq) ok = WriteLogInfo(ini, L"UserName", login.address) && ok;
  return ok;
}

bool LoadLoginInfo(const CString& computerName, LoadedLogin& loaded) {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  const CString ini = GetSystemIniPath();
  loaded = LoadedLogin();
  if (!IsExistingFile(ini)) return false;
  loaded.userName = ReadLogInfo(ini, L"UserName");
  CString stored = ReadLogInfo(ini, L"UserInfo");
  CString plain;
  if (!stored.IsEmpty() && DecipherLoginRecord(stored, computerName, plain) && ParseLoginRecord(plain, loaded.record)) {
    loaded.hasRecord = true;
    if (loaded.record.password.IsEmpty()) {
      CString kept;
      if (secret_store::Lookup(SecretAccountName(loaded.record.qq, loaded.record.address), kept))
        loaded.record.password = kept;
    }
    loaded.autoLogin = ReadLogInfo(ini, L"AutoLogin") == L"1";
  }
  return loaded.hasRecord || !loaded.userName.IsEmpty();
}

void ForgetSavedPassword() {
  CQXRITICAL_SECTION_Lock lock(GetSettingsLock());
  const CString ini = GetSystemIniPath();
  if (!IsExistingFile(ini)) return;
  CString user = ReadLogInfo(ini, L"UserName");
  if (!user.IsEmpty()) secret_store::Clear(SecretAccountName(0, user));
  WriteLogInfo(ini, L"UserInfo", CString());
  WriteLogInfo(ini, L"AutoLogin", CString());
}
