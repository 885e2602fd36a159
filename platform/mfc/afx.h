#pragma once
// The MFC subset the program uses, in one include.

#include "mfc/carray.h"
#include "mfc/cfile.h"
#include "mfc/cstring.h"
#include "mfc/afxurl.h"
