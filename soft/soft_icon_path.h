#pragma once
// The icon file of a desktop software record.

#include "soft/soft_record.h"

class CSoftIconFetcher;

// SoftType -1000: IconPath in the OwnIcon folder when it ends in ".ico" (any case), else IconPath
// itself (a skin picture). A catalogue product: the catalogue entry's icon file in the SysIcon
// folder, and IconPath becomes that file name; 0 with nothing changed when the catalogue is
// empty, lacks the id, or names its icon with anything but a plain file name. When a catalogue
// product's file is missing, `fetcher` (when given) fetches it from the entry's icon address in
// the background; the caller shows the icon once it has arrived. 1 otherwise.
int GetSoftIconPath(CString& path, CDesktopSoftRecord& record, CSoftIconFetcher* fetcher = nullptr);

// True when the name is one file name: not empty, no separators, no drive, not "." or "..", no
// control characters.
bool IsPlainFileName(const CString& name);
