#include "win32/module.h"

#include <dlfcn.h>

#include "win32/error.h"

HMODULE GetModuleHandleW(LPCWSTR moduleName) {
  if (moduleName) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // The program's own handle: opened once and never closed.
  static void* self = ::dlopen(nullptr, RTLD_NOW);
  return static_cast<HMODULE>(self);
}
