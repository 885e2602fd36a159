#include "account/email_helper.h"

#include <memory>
#include <mutex>

#include "core/general_helpers.h"
#include "core/settings.h"

namespace {

std::mutex g_instanceLock;
std::unique_ptr<CEmailHelper> g_instance;

// The text after the first "@", or -1 in `at` when there is none.
CString DomainOf(const CString& address, int& at) {
  at = address.Find(L'@');
  return at < 0 ? CString() : address.Mid(at + 1);
}

}  // namespace

CEmailHelper* CEmailHelper::GetInstance() {
  std::lock_guard lock(g_instanceLock);
  if (!g_instance) g_instance = std::make_unique<CEmailHelper>();
  return g_instance.get();
}

void CEmailHelper::DeleteInstance() {
  std::lock_guard lock(g_instanceLock);
  g_instance.reset();
}

int CEmailHelper::CheckAddress(const CString& address) const {
  int at = -1;
  CString domain = DomainOf(address, at);
  return at >= 0 && domain.Find(L'.') >= 0 ? 1 : 0;
}

int CEmailHelper::GetMailSite(const CString& address, CString& site) const {
  int at = -1;
  CString domain = DomainOf(address, at);
  if (at < 0 || domain.IsEmpty()) return 0;
  CString value;
  if (!ReadIniString(L"EMail", GetMsgsIniPath(), value, domain)) return 0;
  site = value;
  return 1;
}
