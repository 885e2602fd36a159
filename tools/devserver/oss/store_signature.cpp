/*
 * Builds the text that a V1 request signature covers and signs it. StringToSign joins the verb,
 * three headers and the lines from CanonicalOssHeaders, then appends the resource the caller got
 * from CanonicalResource; SignV1 turns that text into the signature. ParseAuthorization takes the
 * key id and signature out of a header value, so that a caller can compute its own signature and
 * compare the two. The functions share no changing state, and a difference of one byte in any part
 * gives another signature.
 */
#include "tools/devserver/oss/store_signature.h"

#include "tools/devserver/oss/store_crypto.h"

#include <algorithm>
#include <array>
#include <map>

namespace devserver::oss {
namespace http = boost::beast::http;

namespace {

// The query parameters the service includes in the canonical resource (in byte order); any
// other parameter (prefix, marker, max-keys, list-type, ...) is not signed.
constexpr std::array<std::string_view, 77> kSignedSubResources = {
    "acl",
    "append",
    "asyncFetch",
    "bucketInfo",
    "callback",
    "callback-var",
    "cname",
    "comp",
    "continuation-token",
    "cors",
    "delete",
    "encryption",
    "endTime",
    "img",
    "inventory",
    "inventoryId",
    "lifecycle",
    "live",
    "location",
    "logging",
    "objectMeta",
    "partNumber",
    "policy",
    "position",
    "qos",
    "qosInfo",
    "referer",
    "replication",
    "replicationLocation",
    "replicationProgress",
    "requestPayment",
    "response-cache-control",
    "response-content-disposition",
    "response-content-encoding",
    "response-content-language",
    "response-content-type",
    "response-expires",
    "restore",
    "security-token",
    "sequential",
    "startTime",
    "stat",
    "status",
    "style",
    "styleName",
    "symlink",
    "tagging",
    "transferAcceleration",
    "udf",
    "udfApplication",
    "udfApplicationLog",
    "udfId",
    "udfImage",
    "udfImageDesc",
    "udfName",
    "uploadId",
    "uploads",
    "versionId",
    "versioning",
    "versions",
    "vod",
    "website",
    "worm",
    "wormExtend",
    "wormId",
    "x-oss-ac-forward-allow",
    "x-oss-ac-source-ip",
    "x-oss-ac-subnet-mask",
    "x-oss-ac-vpc-id",
    "x-oss-enable-md5",
    "x-oss-enable-sha1",
    "x-oss-enable-sha256",
    "x-oss-hash-ctx",
    "x-oss-md5-ctx",
    "x-oss-process",
    "x-oss-request-payer",
    "x-oss-traffic-limit",
};

}  // namespace

bool IsSignedSubResource(std::string_view name) {
  // The binary search needs the table in byte order, where upper-case letters come before
  // lower-case ones: "uploadId" stands before "uploads". An entry added out of order can hide
  // itself or others. The match is exact, including case.
  return std::binary_search(kSignedSubResources.begin(), kSignedSubResources.end(), name);
}

namespace {

std::string Lower(std::string_view text) {
  std::string out(text);
  // Going through unsigned char keeps bytes above 0x7F within the range std::tolower accepts.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// The result is a view into the argument and lives no longer than it; text made of blanks alone
// gives an empty view.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string CanonicalResource(std::string_view bucket, std::string_view decodedKey, const QueryList& query) {
  std::string resource = "/";
  resource += bucket;
  resource += "/";
  resource += decodedKey;
  // The map puts the parts in name order whatever order the query had: uploadId=u, partNumber=3
  // and prefix=a on key k of bucket b give "/b/k?partNumber=3&uploadId=u". Of a repeated name,
  // emplace keeps the first value.
  std::map<std::string, std::string> signedParts;
  for (const auto& [name, value] : query) {
    if (IsSignedSubResource(name)) signedParts.emplace(name, value);
  }
  char separator = '?';
  for (const auto& [name, value] : signedParts) {
    resource += separator;
    resource += name;
    // An empty value is signed as the bare name, without "=".
    if (!value.empty()) {
      resource += '=';
      resource += value;
    }
    separator = '&';
  }
  return resource;
}

std::string CanonicalOssHeaders(const http::request_header<>& request) {
  std::map<std::string, std::string> headers;
  for (const auto& field : request) {
    std::string name = Lower(Sv(field.name_string()));
    if (name.rfind("x-oss-", 0) != 0) continue;
    std::string value(Trim(Sv(field.value())));
    auto [it, inserted] = headers.emplace(name, value);
    // A header sent twice becomes one line, its values joined in order of arrival: x-oss-meta-a
    // with 1 and then 2 gives "x-oss-meta-a:1,2".
    if (!inserted) it->second += "," + value;
  }
  std::string out;
  for (const auto& [name, value] : headers) out += name + ":" + value + "\n";
  return out;
}

std::string StringToSign(const http::request_header<>& request, std::string_view canonicalResource) {
  // A missing header gives an empty string, so its line stays in the text as a bare line break and
  // the later lines keep their places.
  auto header = [&](std::string_view name) {
    auto it = request.find(boost::beast::string_view(name.data(), name.size()));
    return it == request.end() ? std::string() : std::string(it->value());
  };
  std::string text(request.method_string());
  // A request dated by x-oss-date (clients that cannot set Date) signs that date in its place.
  const std::string ossDate = header("x-oss-date");
  text += "\n" + header("Content-MD5") + "\n" + header("Content-Type") + "\n" +
          (ossDate.empty() ? header("Date") : ossDate) + "\n";
  text += CanonicalOssHeaders(request);
  text += canonicalResource;
  return text;
}

std::string SignV1(std::string_view secret, std::string_view stringToSign) {
  return Base64(HmacSha1Raw(secret, stringToSign));
}

bool ParseAuthorization(std::string_view header, std::string& keyId, std::string& signature) {
  constexpr std::string_view kScheme = "OSS ";
  if (header.substr(0, kScheme.size()) != kScheme) return false;
  header.remove_prefix(kScheme.size());
  // The last colon separates the parts, since Base64 contains none: "OSS id:c2ln" gives "id" and
  // "c2ln". When either part is empty the outputs are left untouched.
  const auto colon = header.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == header.size()) return false;
  keyId = std::string(header.substr(0, colon));
  signature = std::string(header.substr(colon + 1));
  return true;
}

}  // namespace devserver::oss
