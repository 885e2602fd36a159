#include "account/login_record.h"

#include <cctype>
#include <cwchar>
#include <memory>
#include <string>

#include "core/kaes.h"
#include "core/md5_digest.h"
#include "core/settings.h"
#include "core/general_helpers.h"
#include "net/request_json.h"
#include "win32/sysinfo.h"

namespace {

// The fixed part of the record key. Records written under another text cannot be read back, so
// it can only change together with every stored record; msgs.ini [LogInfo] KeyText overrides it.
constexpr const wchar_t* kDefaultKeyText = L"QXDeskhiveSalt";

CString KeyText() {
  CString text;
  if (ReadIniString(L"LogInfo", GetMsgsIniPath(), text, L"KeyText")) return text;
  return kDefaultKeyText;
}

struct DeleteArray {
  template <typename T>
  void operator()(T* p) const {
    delete[] p;
  }
};

bool IsCipherText(const std::string& text) {
  if (text.size() < 8) return false;
  for (char c : text)
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ' ') return false;
  return true;
}

}  // namespace

CString FormLoginRecord(int qq, const CString& address, const CString& password) {
  CString plain;
  plain.Format(L"%d%s%s%s%s", qq, kLoginRecordSeparator, static_cast<LPCTSTR>(address), kLoginRecordSeparator,
               static_cast<LPCTSTR>(password));
  return plain;
}

bool ParseLoginRecord(const CString& plain, SavedLoginRecord& record) {
  const int sepLength = static_cast<int>(wcslen(kLoginRecordSeparator));
  int first = plain.Find(kLoginRecordSeparator);
  if (first < 0) return false;
  int second = plain.Find(kLoginRecordSeparator, first + sepLength);
  if (second < 0) return false;
  record.qq = std::wcstol(plain.Left(first), nullptr, 10) != 0 ? 1 : 0;
  record.address = plain.Mid(first + sepLength, second - first - sepLength);
  record.password = plain.Mid(second + sepLength);
  return true;
}

std::string LoginRecordKey(const CString& computerName) {
  CString source = computerName + KeyText();
  std::unique_ptr<wchar_t, DeleteArray> hex(GetWideMd5Hex(source));
  std::string key;
  for (int i = 0; hex && hex.get()[i] && i < 16; ++i) key += static_cast<char>(hex.get()[i]);
  return key;
}

bool EncipherLoginRecord(const CString& plain, const CString& computerName, CString& stored) {
  std::string ansi;
  if (!proto::ToAnsiStrict(plain, ansi)) return false;
  std::string key = LoginRecordKey(computerName);
  char* out = nullptr;
  if (!AesEncryptText(16, key.c_str(), ansi.c_str(), &out) || !out) return false;
  std::unique_ptr<char, DeleteArray> owned(out);
  stored = proto::FromAnsi(out);
  return true;
}

bool DecipherLoginRecord(const CString& stored, const CString& computerName, CString& plain) {
  std::string text;
  if (!proto::ToAnsiStrict(stored, text) || !IsCipherText(text)) return false;
  std::string key = LoginRecordKey(computerName);
  char* out = nullptr;
  if (!AesDecryptText(16, key.c_str(), text.c_str(), &out) || !out) return false;
  std::unique_ptr<char, DeleteArray> owned(out);
  plain = proto::FromAnsi(out);
  return true;
}

CString LocalComputerName() {
  wchar_t name[256] = {0};
  DWORD size = 256;
  if (!GetComputerNameW(name, &size)) return CString();
  return CString(name);
}
