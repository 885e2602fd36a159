#pragma once
// Checks of the cloud settings a log-in reply hands out before any cloud operation uses them:
// the user's folder becomes the prefix of object keys, the bucket name part of a host name.

#include <string_view>

// A relative key prefix: pieces of one or more bytes split by '/', none of them "." or "..", no
// '\\', no control character, at most 1023 bytes in all (the longest object key).
bool IsCloudKeyPrefix(std::string_view directory);
// An object-store bucket name, which becomes the first label of the storage host's name: 1 to 63
// lower-case letters, digits and '-', beginning and ending with a letter or a digit.
bool IsBucketName(std::string_view bucket);
