// Settings of the object-storage client, read from the program folder's SoftInfo\msgs.ini,
// section [Oss]:
//   endpoint  the host (and optional ":port") of the service's endpoint; buckets are reached as
//             "<bucket>.<endpoint>". Default: the service's public endpoint.
//   CaFile    a PEM file of certificate authorities trusted besides the system's, for HTTPS.
#pragma once

#include <string>

namespace cloud {

inline constexpr const char* kDefaultOssEndpoint = "oss-cn-hangzhou.aliyuncs.com";

// The endpoint host as a narrow (ANSI) text.
std::string GetOssEndpoint();

// The extra CA file ("" when none). SetOssCaFile replaces the value read from the settings file
// for the rest of the process (tests hand their own CA to the client this way).
std::string GetOssCaFile();
void SetOssCaFile(const std::string& path);

}  // namespace cloud
