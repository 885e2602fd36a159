#pragma once
// The Win32 subset the program uses, in one include.

#include "win32/codepage.h"
#include "win32/error.h"
#include "win32/files.h"
#include "win32/handle.h"
#include "win32/profile.h"
#include "win32/sync.h"
#include "win32/types.h"
#include "win32/canvas.h"
#include "win32/gdi.h"
#include "win32/window.h"
#include "win32/winuser.h"
#include "win32/registry.h"
#include "win32/process.h"
#include "win32/shell.h"
#include "win32/module.h"
#include "win32/sysinfo.h"
