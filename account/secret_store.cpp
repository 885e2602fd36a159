#include "account/secret_store.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include "win32/codepage.h"

#ifdef QX_HAVE_LIBSECRET
#include <dlfcn.h>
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

// libsecret and the GLib libraries under it are loaded at the first use, not with the program:
// they are a tenth of the libraries the program would otherwise load and relocate at start.
struct SecretLibrary {
  decltype(&secret_service_get_sync) serviceGetSync = nullptr;
  decltype(&secret_password_store_sync) storeSync = nullptr;
  decltype(&secret_password_lookup_sync) lookupSync = nullptr;
  decltype(&secret_password_clear_sync) clearSync = nullptr;
  decltype(&secret_password_free) passwordFree = nullptr;
  decltype(&g_error_free) errorFree = nullptr;
  decltype(&g_object_unref) objectUnref = nullptr;

  // Null when the library or one of its functions is missing. Kept loaded until the process ends.
  static const SecretLibrary* Get() {
    static const SecretLibrary* const loaded = Load();
    return loaded;
  }

 private:
  static const SecretLibrary* Load() {
    void* handle = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return nullptr;
    static SecretLibrary library;
    bool complete = true;
    auto resolve = [&](auto& function, const char* name) {
      function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(handle, name));
      complete = complete && function;
    };
    resolve(library.serviceGetSync, "secret_service_get_sync");
    resolve(library.storeSync, "secret_password_store_sync");
    resolve(library.lookupSync, "secret_password_lookup_sync");
    resolve(library.clearSync, "secret_password_clear_sync");
    resolve(library.passwordFree, "secret_password_free");
    resolve(library.errorFree, "g_error_free");
    resolve(library.objectUnref, "g_object_unref");
    return complete ? &library : nullptr;
  }
};

bool Wanted() {
  const char* setting = std::getenv("QX_SECRET_SERVICE");
  if (setting && std::strcmp(setting, "0") == 0) return false;
  // Without a session bus libsecret would try to start one; there is no service to reach then.
  const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  return bus && *bus;
}

bool Probe() {
  if (!Wanted()) return false;
  const SecretLibrary* secret = SecretLibrary::Get();
  if (!secret) return false;
  GError* error = nullptr;
  SecretService* service = secret->serviceGetSync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
  if (error) secret->errorFree(error);
  if (!service) return false;
  secret->objectUnref(service);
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
  const SecretLibrary* library = SecretLibrary::Get();
  GError* error = nullptr;
  gboolean ok = library->storeSync(LoginSchema(), SECRET_COLLECTION_DEFAULT, "Corvane盒子 登录密码", secret.c_str(),
                                   nullptr, &error, "account", name.c_str(), nullptr);
  if (error) library->errorFree(error);
  std::fill(secret.begin(), secret.end(), '\0');
  return ok != FALSE;
}

bool Lookup(const CString& account, CString& password) {
  if (!Available()) return false;
  std::string name = win32::WideToUtf8(account.GetString());
  const SecretLibrary* library = SecretLibrary::Get();
  GError* error = nullptr;
  gchar* found = library->lookupSync(LoginSchema(), nullptr, &error, "account", name.c_str(), nullptr);
  if (error) library->errorFree(error);
  if (!found) return false;
  password = CString(win32::Utf8ToWide(found).c_str());
  library->passwordFree(found);
  return true;
}

void Clear(const CString& account) {
  if (!Available()) return;
  std::string name = win32::WideToUtf8(account.GetString());
  const SecretLibrary* library = SecretLibrary::Get();
  GError* error = nullptr;
  library->clearSync(LoginSchema(), nullptr, &error, "account", name.c_str(), nullptr);
  if (error) library->errorFree(error);
}

#else

bool Available() { return false; }
bool Store(const CString&, const CString&) { return false; }
bool Lookup(const CString&, CString&) { return false; }
void Clear(const CString&) {}

#endif

}  // namespace secret_store
