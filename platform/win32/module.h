#pragma once
// Dynamic loading. LoadLibraryW / LoadLibraryExW / GetProcAddress / FreeLibrary (dlopen, dlsym,
// dlclose, and data-file modules for the resource readers) come from win32/resource.h; this header
// adds the program's own module handle.

#include <string>

#include "win32/resource.h"
#include "win32/types.h"

// With a null name: the running program (a handle that needs no FreeLibrary; GetProcAddress finds
// the program's exported symbols through it). With a name: nullptr and ERROR_MOD_NOT_FOUND
// (libraries are reached through the handle LoadLibrary gave).
HMODULE GetModuleHandleW(LPCWSTR moduleName);
