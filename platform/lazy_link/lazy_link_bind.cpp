// Binds the program's entry points into the libraries it loads on first use (lazy_entry.h): the
// first call of any of a library's functions loads that library, and each entry keeps the address
// of its function from then on.

#include "lazy_entry.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

// By library number; libssl brings libcrypto with it, and its handle finds the functions of both.
constexpr const char* kLibraries[] = {QX_OPENSSL_SONAME, QX_LIBZIP_SONAME};
static_assert(LAZY_LINK_OPENSSL == 0 && LAZY_LINK_LIBZIP == 1, "kLibraries is in library-number order");

// Loaded once and never closed: bound addresses stay valid until the process ends, and each
// library runs its own clean-up at exit. A library the program was built against and cannot load
// leaves a call it cannot make: that ends the program with the loader's reason.
template <int library>
void* Loaded() noexcept {
  static void* const handle = [] {
    void* opened = dlopen(kLibraries[library], RTLD_NOW | RTLD_LOCAL);
    if (!opened) {
      std::fprintf(stderr, "QXDeskhive_Wnd: cannot load %s: %s\n", kLibraries[library], dlerror());
      std::abort();
    }
    return opened;
  }();
  return handle;
}

void* Library(unsigned char library) noexcept {
  switch (library) {
    case LAZY_LINK_OPENSSL: return Loaded<LAZY_LINK_OPENSSL>();
    case LAZY_LINK_LIBZIP: return Loaded<LAZY_LINK_LIBZIP>();
  }
  std::fprintf(stderr, "QXDeskhive_Wnd: no library numbered %u\n", library);
  std::abort();
}

}  // namespace

// Called from an entry point on its first call, with its entry: the bound address (still null),
// the library's number, the function's name. Several threads may bind one entry at once: each
// finds the same address and stores it.
extern "C" __attribute__((visibility("hidden"))) void lazy_link_bind(void** entry) noexcept {
  const auto* library = reinterpret_cast<const unsigned char*>(entry + 1);
  const char* name = reinterpret_cast<const char*>(library + 1);
  void* address = dlsym(Library(*library), name);
  if (!address) {
    std::fprintf(stderr, "QXDeskhive_Wnd: %s has no function %s\n", kLibraries[*library], name);
    std::abort();
  }
  std::atomic_ref<void*>(*entry).store(address, std::memory_order_release);
}
