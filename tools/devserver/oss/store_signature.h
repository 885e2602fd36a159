// Recomputes the V1 header signature of a request the way the object-storage service does:
// "OSS " + key id + ":" + Base64(HMAC-SHA1(secret, VERB \n Content-MD5 \n Content-Type \n Date \n
// CanonicalizedOSSHeaders CanonicalizedResource)).
#pragma once

#include <boost/beast/http.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver::oss {

using QueryList = std::vector<std::pair<std::string, std::string>>;

// Whether the service signs the query parameter `name` ("uploadId", "continuation-token", ...).
bool IsSignedSubResource(std::string_view name);

// "/" + bucket + "/" + key, then the signed sub-resources of the query in name order
// ("?acl", "?delete", "?partNumber=3&uploadId=u", ...). Other query keys are not signed.
std::string CanonicalResource(std::string_view bucket, std::string_view decodedKey, const QueryList& query);

// The "x-oss-" headers: lower-cased names in order, "name:value\n" each.
std::string CanonicalOssHeaders(const boost::beast::http::request_header<>& request);

std::string StringToSign(const boost::beast::http::request_header<>& request, std::string_view canonicalResource);

// Base64(HMAC-SHA1(secret, stringToSign)).
std::string SignV1(std::string_view secret, std::string_view stringToSign);

// Splits "OSS keyid:signature"; false when the header has another form.
bool ParseAuthorization(std::string_view header, std::string& keyId, std::string& signature);

}  // namespace devserver::oss
