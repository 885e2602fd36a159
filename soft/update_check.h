#pragma once
// The update check of the desktop's catalogue products against the update configuration.

#include "mfc/cstring.h"

class COwnSoft_PageOpr;

// Sets or clears the update flag (and badge) of every desktop program other than those the
// user added, from the shipped update list and the configuration reply text. Unreadable inputs
// clear every flag.
void CheckUpdates(const CString& configText, COwnSoft_PageOpr& desktop);
