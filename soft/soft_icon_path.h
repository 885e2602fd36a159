#pragma once
// The icon file of a desktop software record.

#include "soft/soft_record.h"

// SoftType -1000: IconPath in the OwnIcon folder when it ends in ".ico" (any case), else IconPath
// itself (a skin picture). A catalogue product: the catalogue entry's icon file in the SysIcon
// folder, and IconPath becomes that file name; 0 with nothing changed when the catalogue is
// empty, lacks the id, or names its icon with anything but a plain file name. When a catalogue
// product's file is missing it is fetched from the entry's icon address (blocking, bounded by the socket time-outs;
// a failed fetch leaves no file, so a later call tries again). 1 otherwise.
int GetSoftIconPath(CString& path, CDesktopSoftRecord& record);

// True when the name is one file name: not empty, no separators, no drive, not "." or "..", no
// control characters.
bool IsPlainFileName(const CString& name);
