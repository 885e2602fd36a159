#pragma once
// The object store's modification times as the cloud files page shows them.

#include "mfc/cstring.h"

// "2014-05-08T06:20:15.000Z" (UTC) -> "2014-05-08 14:20:15": the time of the users' zone, a fixed
// eight hours east of UTC. The fraction, the "Z", the seconds and the whole time part may be missing
// ("2014-05-08T06:20:15Z", "2014-05-08T06:20", "2014-05-08"). A text that is no valid date and time gives "Invalid
// DateTime".
CString ConvertOssTime(const CString& ossTime);
