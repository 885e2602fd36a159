#pragma once
// CZipArchiveManager: unpacks a whole ZIP archive into a folder (the pushed web package, the
// user tools). The archive is unpacked into a temporary folder beside the target first; only when
// every entry came out whole are its files moved into the target, replacing files of the same
// name and leaving the others. A failure leaves the target as it was and writes a run-log line;
// a move that fails half way (a folder of the target refusing writes) takes back the moves done.

#include "win32/types.h"

class CZipArchiveManager {
 public:
  CZipArchiveManager() = default;
  virtual ~CZipArchiveManager();

  // 1 when the archive was opened and every entry extracted into the target folder (created when
  // missing); 0 when the archive is missing, is a folder, does not open, or an entry is damaged,
  // unsafe or cannot be written (the target folder is then untouched).
  int UnzipAll(LPCWSTR archivePath, LPCWSTR targetFolder);
};
