#pragma once
// The MFC subset the program uses, in one include.

#include "mfc/carray.h"
#include "mfc/cfile.h"
#include "mfc/cstring.h"
#include "mfc/afxurl.h"
#include "mfc/afxobject.h"
#include "mfc/afxmsgbox.h"
#include "mfc/afxdlgs.h"
#include "mfc/afxole.h"
