/*
 * Decides from the method, key and query alone whether a request asks for something the store
 * lacks, and names it. The checks run from the general to the particular and the first match wins,
 * so their order decides which name is reported.
 */
#include "tools/devserver/oss/unsupported_operations.h"

#include <array>

namespace devserver::oss {

namespace {

// Sub-resources that name an operation the store does not have, whatever the method.
struct UnsupportedSubResource {
  std::string_view name;
  std::string_view operation;
};
// Names are compared whole, so "inventoryId" does not match "inventory". If a query holds several
// of these, the entry that comes first here gives the name. The texts are literals, so the
// returned view stays valid.
constexpr std::array<UnsupportedSubResource, 27> kUnsupportedSubResources = {{
    {"acl", "object and bucket ACLs"},
    {"append", "AppendObject"},
    {"bucketInfo", "GetBucketInfo"},
    {"comp", "image and live-channel operations"},
    {"cors", "bucket CORS rules"},
    {"encryption", "bucket encryption"},
    {"img", "image processing"},
    {"inventory", "bucket inventory"},
    {"lifecycle", "bucket lifecycle rules"},
    {"live", "live channels"},
    {"location", "GetBucketLocation"},
    {"logging", "bucket logging"},
    {"objectMeta", "GetObjectMeta"},
    {"policy", "bucket policy"},
    {"qos", "bucket QoS"},
    {"referer", "bucket referer rules"},
    {"replication", "bucket replication"},
    {"restore", "RestoreObject"},
    {"select", "SelectObject"},
    {"stat", "GetBucketStat"},
    {"style", "image styles"},
    {"symlink", "symbolic links"},
    {"tagging", "object and bucket tagging"},
    {"versioning", "bucket versioning"},
    {"versions", "ListObjectVersions"},
    {"website", "static website hosting"},
    {"worm", "retention policies"},
}};

// Only the presence of the parameter counts; its value is not looked at.
bool Has(const QueryList& query, std::string_view name) {
  for (const auto& [key, value] : query)
    if (key == name) return true;
  return false;
}

}  // namespace

std::optional<std::string_view> UnsupportedOperation(std::string_view method, std::string_view key,
                                                     const QueryList& query, bool copySource) {
  for (const auto& entry : kUnsupportedSubResources)
    if (Has(query, entry.name)) return entry.operation;
  if (Has(query, "x-oss-process")) return "image and document processing";
  // This has to come before the empty-key checks, or a copy request without a key would be
  // reported as PutBucket. With uploadId in the query, the same PUT is a part copy.
  if (method == "PUT" && copySource) return Has(query, "uploadId") ? "UploadPartCopy" : "CopyObject";
  if ((method == "GET" || method == "HEAD") && Has(query, "uploads")) return "ListMultipartUploads";
  if (key.empty()) {
    if (method == "PUT") return "PutBucket";
    if (method == "DELETE") return "DeleteBucket";
  }
  // A POST passes only with one of these three parameters; POST with "uploads" is let through,
  // while GET or HEAD with it was named above.
  if (method == "POST" && !Has(query, "uploads") && !Has(query, "uploadId") && !Has(query, "delete"))
    return "PostObject";
  return std::nullopt;
}

}  // namespace devserver::oss
