#pragma once
// The machine's drives. On this system a drive is a mounted disk file system (ext4, xfs, btrfs,
// vfat, ...; never a memory or kernel file system), each device once, named by its mount point.

#include "win32/types.h"

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// The drive roots as a list of NUL-terminated texts ended by an empty one. Returns the length
// written without the final NUL, or the size needed (with it) when the buffer is too small.
DWORD GetLogicalDriveStringsW(DWORD bufferLength, LPWSTR buffer);
// DRIVE_FIXED (DRIVE_REMOVABLE for a device the system marks removable) for a drive root,
// DRIVE_REMOTE for a network file system, DRIVE_RAMDISK for a memory one, DRIVE_NO_ROOT_DIR for
// a path that is not a mount point.
UINT GetDriveTypeW(LPCWSTR root);
