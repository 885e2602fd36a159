#pragma once
// The temporary files a killed run leaves behind: a whole-file write in progress
// (".<name>.tmp-XXXXXX" beside its target) and a download in progress ("<name>.part-XXXXXX").
// Only the one running copy of the program may remove them, since another copy's writes in
// progress look the same.

#include "mfc/cstring.h"

// True for a name a write or download in progress gives its temporary file.
bool IsStaleTemporaryName(const CString& fileName);
// Removes every such file below `folder` (links are not followed); the number removed.
int RemoveStaleTemporaryFiles(const CString& folder);
