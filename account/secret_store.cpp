#include "account/secret_store.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/codepage.h"

#ifdef QX_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace secret_store {

#ifdef QX_HAVE_LIBSECRET
namespace {

const SecretSchema* LoginSchema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "org.corvane.Deskhive.Login";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

bool Wanted() {
  const char* setting = std::getenv("QX_SECRET_SERVICE");
  if (setting && std::strcmp(setting, "0") == 0) return false;
  // Without a session bus libsecret would try to start one; there is no service to reach then.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus && *bus;
}

bool Probe() {
  if (!Wanted()) return false;
  GError* error = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) g_error_free(error);
  if (!service) return false;
  g_object_unref(service);
  return true;
}

}  // namespace

bool Available() {
  static const bool available = Probe();
  return available;
}

bool Store(const CString& account, const CString& password) {
  if (!Available()) return false;
  std::string name = win32::WideToUtf8(account.GetString());
  std::string secret = win32::WideToUtf8(password.GetString());
  GError* error = nullptr;
  gboolean ok = secret_password_store_sync(LoginSchema(), SECRET_COLLECTION_DEFAULT, "Corvane盒子 登录密码",
                                           secret.c_str(), nullptr, &error, "account", name.c_str(), nullptr);
  if (error) g_error_free(error);
  std::fill(secret.begin(), secret.end(), '\0');
  return ok != FALSE;
}

bool Lookup(const CString& account, CString& password) {
  if (!Available()) return false;
  std::string name = win32::WideToUtf8(account.GetString());
  GError* error = nullptr;
  gchar* found = secret_password_lookup_sync(LoginSchema(), nullptr, &error, "account", name.c_str(), nullptr);
  if (error) g_error_free(error);
  if (!found) return false;
  password = CString(win32::Utf8ToWide(found).c_str());
  secret_password_free(found);
  return true;
}

void Clear(const CString& account) {
  if (!Available()) return;
  std::string name = win32::WideToUtf8(account.GetString());
  GError* error = nullptr;
  secret_password_clear_sync(LoginSchema(), nullptr, &error, "account", name.c_str(), nullptr);
  if (error) g_error_free(error);
}

#else

bool Available() { return false; }
bool Store(const CString&, const CString&) { return false; }
bool Lookup(const CString&, CString&) { return false; }
void Clear(const CString&) {}

#endif

}  // namespace secret_store
