// One task of a block upload: a whole file, or one part of a multipart upload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COssApi;

struct UPTASK {
  std::string bucket;
  std::string key;                      // object name (ANSI)
  std::string localPath;                // file to read (ANSI)
  int attempts = 0;                     // failed attempts so far
  unsigned char done = 0;               // 1 once uploaded
  std::string uploadId;                 // multipart upload id (parts only)
  std::string etag;                     // the ETag the service returned for this task
  uint64_t offset = 0;                  // first byte of the part in the file (parts only)
  uint64_t length = 0;                  // bytes of the part (parts only)
  int index = 0;                        // position in its list, from 0
  std::shared_ptr<COssApi> laneClient;  // the lane that runs it; null once the lane is released
};

using UPTASKList = std::vector<UPTASK*>;
