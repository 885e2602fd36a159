#pragma once
// Names that come from a server and become file names: reduced to one harmless file-name part,
// so that a name can never lead out of the folder it is stored in.

#include "mfc/cstring.h"

// `name` without path separators, drive colons, wildcard and quote characters and control
// characters, without trailing dots and spaces, and not a device name (CON, NUL, COM1...).
// `fallback` when nothing usable is left (it must itself be a plain name, such as an id).
CString SafeFileNamePart(const CString& name, const CString& fallback);
