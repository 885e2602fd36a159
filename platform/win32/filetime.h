#pragma once
// FILETIME (100-nanosecond intervals since 1601-01-01 UTC) and its conversions.

#include "win32/error.h"
#include "win32/types.h"

void GetSystemTimeAsFileTime(FILETIME* time);
// FALSE with ERROR_INVALID_PARAMETER for a time past the year 30827 (as Windows).
BOOL FileTimeToSystemTime(const FILETIME* time, LPSYSTEMTIME out);
// FALSE with ERROR_INVALID_PARAMETER for fields out of range.
BOOL SystemTimeToFileTime(const SYSTEMTIME* time, FILETIME* out);
// Shifted by the local time zone's offset from UTC at that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
