#pragma once
// The command ids of the cloud files page: its menu and button commands, and the result messages
// that the worker, the object-storage completions and the download threads send it through the
// main frame (WM_COMMAND with a CCallBakMessage_Base as lParam).

#include "win32/types.h"

enum CloudFileCommand : UINT {
  kCmdUploadFiles = 32786,
  kCmdRefreshList = 32787,
  kCmdDeleteFiles = 32788,
  kCmdDownloadFiles = 32790,
  kCmdShareFile = 32791,
  kCmdSaveFilesAs = 32792,

  kResUsedSpaceChanged = 32796,
  kResFolderCreated = 32797,
  kResDeleteRefused = 32798,
  kResListed = 32799,
  kResUploadRefused = 32800,
  kResDeleteResult = 32801,
  kResUploadProgress = 32802,
  kResDownloadEnded = 32803,
  kResDownloadTaken = 32804,
  kResFreedSpace = 32805,  // a direct call of the page from a delete completion, no message
};

// `result` of kResDeleteResult and kResFreedSpace.
enum DeleteResultCode { kDeleteDone = 2, kDeleteFailed = 3, kDeleteAlreadyGone = 4 };
// `result` of kResUploadProgress.
enum UploadResultCode { kUploadStarted = 0, kUploadStep = 1, kUploadDone = 2, kUploadFailed = 3 };
