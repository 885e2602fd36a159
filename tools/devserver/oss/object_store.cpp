/*
 * Answers the HTTP requests of a local object store. Handle parses and classifies a request,
 * counts it and picks an injected fault, then lets Impl check it and carry it out on ObjectFiles.
 * Object PUTs and upload parts are streamed to a file once their head has passed the checks; other
 * bodies are read into memory first. Refusals are XML error replies, and exceptions from these
 * steps become such replies too. An object's data leaves as file slices in Delivery, not in the
 * response body. Impl's mutex guards counters and test settings, while ObjectFiles locks for
 * itself.
 */
#include "tools/devserver/oss/object_store.h"

#include "tools/devserver/oss/byte_range.h"
#include "tools/devserver/oss/object_files.h"
#include "tools/devserver/oss/store_crypto.h"
#include "tools/devserver/oss/store_signature.h"
#include "tools/devserver/oss/store_xml.h"
#include "tools/devserver/oss/unsupported_operations.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <vector>

namespace devserver::oss {
namespace http = boost::beast::http;

namespace {

// Applies in both directions: at 10:00 a request dated from 09:45 to 10:15 is accepted, both ends
// included.
constexpr auto kAllowedSkew = std::chrono::minutes(15);
constexpr int kMaxKeysLimit = 1000;
// A delete request with more keys than this is refused whole, before anything is removed.
constexpr size_t kMaxDeleteKeys = 1000;

// When `ok` is false the other fields may be incomplete; Handle still classifies and counts the
// request, then answers InvalidURI.
struct Target {
  std::string key;  // decoded, without the leading "/"
  QueryList query;
  bool ok = true;
};

// A query is form-encoded: a "+" stands for a space (the path keeps its "+").
std::string PlusAsSpace(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '+', ' ');
  return out;
}

// Declared ahead because Impl's methods call DeclaredLength; both are defined after Impl.
bool StreamsBody(RequestKind kind);
std::optional<uint64_t> DeclaredLength(const RequestHead& request);

// "/a%20b?prefix=x+y&uploads" gives the key "a b" and the pairs ("prefix", "x y") and ("uploads",
// ""). Pairs keep their order and duplicates. A part that cannot be decoded clears `ok`, but
// parsing goes on.
Target ParseTarget(std::string_view target) {
  Target parsed;
  const auto questionMark = target.find('?');
  // Without a "?" the position is npos, and substr then takes the whole target.
  std::string_view path = target.substr(0, questionMark);
  if (path.empty() || path.front() != '/') {
    parsed.ok = false;
    return parsed;
  }
  bool ok = true;
  parsed.key = PercentDecode(path.substr(1), ok);
  parsed.ok = ok;
  if (questionMark == std::string_view::npos) return parsed;
  std::string_view rest = target.substr(questionMark + 1);
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    // After the last pair `rest` becomes empty, which ends the loop.
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    if (pair.empty()) continue;
    const auto equals = pair.find('=');
    bool nameOk = true, valueOk = true;
    // The "+" is replaced before decoding, so that a real plus sent as "%2B" survives. A pair
    // without "=" is all name.
    std::string name = PercentDecode(PlusAsSpace(pair.substr(0, equals)), nameOk);
    std::string value =
        equals == std::string_view::npos ? std::string() : PercentDecode(PlusAsSpace(pair.substr(equals + 1)), valueOk);
    if (!nameOk || !valueOk) parsed.ok = false;
    parsed.query.emplace_back(std::move(name), std::move(value));
  }
  return parsed;
}

// Returns the first match. Null means that the name is absent, while a bare "uploads" gives a
// pointer to an empty string; Classify relies on that difference. The pointer is good as long as
// the query is.
const std::string* QueryValue(const QueryList& query, std::string_view name) {
  for (const auto& [key, value] : query) {
    if (key == name) return &value;
  }
  return nullptr;
}

bool ValidBucketName(std::string_view bucket) {
  if (bucket.empty() || bucket.size() > 63) return false;
  for (char c : bucket) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// Counts bytes, not characters: 1 to 1023 of them.
bool ValidObjectKey(std::string_view key) {
  if (key.empty() || key.size() > 1023 || key.front() == '/' || key.front() == '\\') return false;
  // unsigned char matters here: as signed values, the bytes of non-ASCII UTF-8 text would be below
  // 0x20 and be refused.
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::optional<std::chrono::system_clock::time_point> ParseHttpDate(std::string_view text) {
  std::tm parsed{};
  const std::string copy(text);
  const char* end = strptime(copy.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed);
  // The whole text must match, so anything after "GMT" makes the date invalid.
  if (end == nullptr || *end != '\0') return std::nullopt;
  // timegm takes the fields as UTC; mktime would shift them by the local zone.
  return std::chrono::system_clock::from_time_t(timegm(&parsed));
}

// Uses nothing but method and target, because BodyLimit has to reach the same answer before any
// body is read.
RequestKind Classify(const RequestHead& request, const Target& target) {
  const auto& q = target.query;
  switch (request.method()) {
    case http::verb::get:
    case http::verb::head:
      // Comes before the plain GET: with an uploadId in the query, a key names an upload rather
      // than the object's data.
      if (!target.key.empty() && QueryValue(q, "uploadId")) return RequestKind::kListParts;
      return target.key.empty() ? RequestKind::kListObjects : RequestKind::kGetObject;
    case http::verb::put:
      // Both names are needed for a part; a PUT with just one of them counts as an object PUT.
      if (QueryValue(q, "partNumber") && QueryValue(q, "uploadId")) return RequestKind::kUploadPart;
      return RequestKind::kPutObject;
    case http::verb::post:
      if (QueryValue(q, "uploads")) return RequestKind::kInitiateMultipart;
      if (QueryValue(q, "uploadId")) return RequestKind::kCompleteMultipart;
      if (QueryValue(q, "delete")) return RequestKind::kDeleteMultiple;
      return RequestKind::kOther;
    case http::verb::delete_:
      if (QueryValue(q, "uploadId")) return RequestKind::kAbortMultipart;
      // A plain DELETE of one object has no kind of its own; AnswerHeld recognises it by its
      // method.
      return RequestKind::kOther;
    default: return RequestKind::kOther;
  }
}

}  // namespace

std::string HttpDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// The state behind ObjectStore. `files` locks for itself and `secrets` does not change after
// construction, so neither needs the mutex.
struct ObjectStore::Impl {
  Impl(std::filesystem::path root, std::map<std::string, std::string> secretsByKeyId)
      : files(std::move(root)), secrets(std::move(secretsByKeyId)) {}

  // `seen` counts the matching requests since the rule was added, and the rule's nth and count are
  // measured against it.
  struct ActiveRule {
    FaultRule rule;
    int seen = 0;
  };

  ObjectFiles files;
  const std::map<std::string, std::string> secrets;

  mutable std::mutex mutex;  // guards everything below
  std::vector<ActiveRule> faults;
  std::map<RequestKind, int> counts;
  int signatureFailures = 0;
  bool charset = false;
  // Added to the system clock when a request's date is judged, to act out a store whose clock is
  // off.
  std::chrono::seconds skew{0};
  uint64_t requestIds = 0;

  FaultAction CountAndPickFault(RequestKind kind, const std::string& key) {
    std::lock_guard lock(mutex);
    ++counts[kind];
    // Classify does not return kAny, so this entry can hold the total of all requests.
    ++counts[RequestKind::kAny];
    FaultAction action = FaultAction::kNone;
    for (auto& active : faults) {
      if (active.rule.kind != RequestKind::kAny && active.rule.kind != kind) continue;
      // An empty keyContains matches every key.
      if (!active.rule.keyContains.empty() && key.find(active.rule.keyContains) == std::string::npos) continue;
      // Rules go on counting even when an earlier one has already supplied the action, so their
      // windows do not shift. With nth 2 and count 3, a rule covers its second, third and fourth
      // matching request; the first rule in its window wins.
      ++active.seen;
      if (action == FaultAction::kNone && active.seen >= active.rule.nth &&
          active.seen < active.rule.nth + active.rule.count) {
        action = active.rule.action;
      }
    }
    return action;
  }

  // Builds the headers common to the replies. Shared settings are copied under the lock, and the
  // rest is put together without it.
  Response Reply(const RequestHead& request, http::status status, std::string body,
                 std::string_view contentType = "application/xml") {
    Response response{status, request.version()};
    response.set(http::field::server, "AliyunOSS");
    response.set(http::field::date, HttpDateNow());
    std::string type(contentType);
    bool withCharset;
    std::string requestId;
    {
      std::lock_guard lock(mutex);
      withCharset = charset;
      // The counter is raised first, so the first reply carries 5C1B100001.
      requestId = "5C1B" + std::to_string(100000 + ++requestIds);
    }
    if (withCharset && type.find("charset") == std::string::npos) type += "; charset=UTF-8";
    response.set(http::field::content_type, type);
    response.set("x-oss-request-id", requestId);
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    // Sets Content-Length from the body, so it has to follow the body's assignment. Code that
    // changes the body later must call it again or set the length itself.
    response.prepare_payload();
    return response;
  }

  // Message and bucket are escaped here, but `extra` goes in as it is: callers must pass finished
  // elements with their values escaped. The bucket may be a name that was just refused as invalid.
  Response Error(const RequestHead& request, http::status status, std::string_view code, std::string_view message,
                 std::string_view bucket, std::string_view extra = {}) {
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Error>\n  <Code>";
    body += code;
    body += "</Code>\n  <Message>";
    body += XmlEscape(message);
    body += "</Message>\n  <RequestId>5C1B00000000000000000000</RequestId>\n  <HostId>";
    body += XmlEscape(bucket);
    body += ".localhost</HostId>\n";
    body += extra;
    body += "</Error>\n";
    return Reply(request, status, std::move(body));
  }

  // Who signed a request, as its Authorization header says.
  struct Signer {
    std::string keyId;
    std::string signature;
    std::string secret;
  };

  // The checks that need no body: the Authorization header, the key id and the Date. An error
  // reply when the request may not go on; `signer` stays empty for an anonymous public GET.
  std::optional<Response> Admit(const RequestHead& request, std::string_view bucket, RequestKind kind,
                                std::optional<Signer>& signer) {
    auto authorization = request.find(http::field::authorization);
    if (authorization == request.end()) {
      // HEAD of an object has this kind too. It is the one case that passes without a signer;
      // AnswerStreamed depends on that when it uses the signer unchecked.
      if (kind == RequestKind::kGetObject) return std::nullopt;  // public-read objects
      return Error(request, http::status::forbidden, "AccessDenied",
                   "You have no right to access this object because of bucket acl.", bucket);
    }
    Signer who;
    if (!ParseAuthorization(Sv(authorization->value()), who.keyId, who.signature)) {
      return Error(request, http::status::bad_request, "InvalidArgument", "Authorization header is invalid.", bucket);
    }
    auto secret = secrets.find(who.keyId);
    if (secret == secrets.end()) {
      return Error(request, http::status::forbidden, "InvalidAccessKeyId",
                   "The OSS Access Key Id you provided does not exist in our records.", bucket);
    }
    who.secret = secret->second;
    // x-oss-date takes precedence. If it is there but cannot be parsed, Date is not tried instead.
    auto date = request.find("x-oss-date");
    if (date == request.end()) date = request.find(http::field::date);
    std::optional<std::chrono::system_clock::time_point> when;
    if (date != request.end()) when = ParseHttpDate(Sv(date->value()));
    if (!when) {
      return Error(request, http::status::forbidden, "AccessDenied", "OSS authentication requires a valid Date.",
                   bucket);
    }
    std::chrono::seconds clockSkew;
    {
      std::lock_guard lock(mutex);
      clockSkew = skew;
    }
    // With a skew of 3600 seconds the store believes it is an hour later, so a correctly dated
    // request is refused as too old.
    const auto now = std::chrono::system_clock::now() + clockSkew;
    if (*when > now + kAllowedSkew || *when < now - kAllowedSkew) {
      // Both times, so that a client can correct its clock by the store's.
      const std::string times =
          "  <RequestTime>" + IsoTime(*when) + "</RequestTime>\n  <ServerTime>" + IsoTime(now) + "</ServerTime>\n";
      return Error(request, http::status::forbidden, "RequestTimeTooSkewed",
                   "The difference between the request time and the current time is too large.", bucket, times);
    }
    // Set last, so that a refusal leaves `signer` empty.
    signer = std::move(who);
    return std::nullopt;
  }

  // The Content-MD5 the request carries, raw; nullopt when it has none.
  static std::optional<std::string> ClaimedDigest(const RequestHead& request) {
    auto md5 = request.find(http::field::content_md5);
    // An empty header counts as none.
    if (md5 == request.end() || md5->value().empty()) return std::nullopt;
    return std::string(Sv(md5->value()));
  }

  // Refuses a body whose MD5 is not the Content-MD5 the request carries.
  std::optional<Response> DigestRefusal(const RequestHead& request, std::string_view bucket, std::string_view md5Raw) {
    const auto claimed = ClaimedDigest(request);
    // The claimed value is still the Base64 text of the header, so the computed digest is encoded
    // for the comparison. A request that claims no digest passes.
    if (!claimed || *claimed == Base64(md5Raw)) return std::nullopt;
    return Error(request, http::status::bad_request, "InvalidDigest", "The Content-MD5 you specified is not valid.",
                 bucket);
  }

  // Kept apart from SignatureRefusal because a streamed request may be told of its wrong digest
  // instead, and is not counted then.
  void CountSignatureFailure() {
    std::lock_guard lock(mutex);
    ++signatureFailures;
  }

  // Refuses a request whose signature is not the one its signer's secret gives (the caller
  // counts the failure when it answers with this refusal).
  std::optional<Response> SignatureRefusal(const RequestHead& request, const Target& target, std::string_view bucket,
                                           const Signer& signer) {
    // Client and store must build this text byte for byte alike. It is returned in the refusal, so
    // that a client can compare it with its own.
    const std::string stringToSign = StringToSign(request, CanonicalResource(bucket, target.key, target.query));
    if (SignV1(signer.secret, stringToSign) == signer.signature) return std::nullopt;
    // Escaped here, because Error inserts these elements as they are.
    std::string extra = "  <OSSAccessKeyId>" + XmlEscape(signer.keyId) + "</OSSAccessKeyId>\n";
    extra += "  <SignatureProvided>" + XmlEscape(signer.signature) + "</SignatureProvided>\n";
    extra += "  <StringToSign>" + XmlEscape(stringToSign) + "</StringToSign>\n";
    return Error(request, http::status::forbidden, "SignatureDoesNotMatch",
                 "The request signature we calculated does not match the signature you "
                 "provided. Check your key and signing method.",
                 bucket, extra);
  }

  // A request whose body is held in memory: the digest is checked before the signature.
  std::optional<Response> Authenticate(const RequestHead& request, const Target& target, std::string_view bucket,
                                       RequestKind kind, std::string_view body) {
    std::optional<Signer> signer;
    if (auto refusal = Admit(request, bucket, kind, signer)) return refusal;
    // An anonymous read is done at this point: neither its digest nor a signature is looked at.
    if (!signer) return std::nullopt;
    if (auto refusal = DigestRefusal(request, bucket, Md5Raw(body))) return refusal;
    auto refusal = SignatureRefusal(request, target, bucket, *signer);
    if (refusal) CountSignatureFailure();
    return refusal;
  }

  // Walks the sorted keys once, gathering objects and rolled-up prefixes separately; both count
  // towards the page size.
  Response List(const RequestHead& request, const Target& target, std::string_view bucket) {
    auto param = [&](std::string_view name) {
      const std::string* value = QueryValue(target.query, name);
      return value ? *value : std::string();
    };
    const std::string prefix = param("prefix");
    const std::string delimiter = param("delimiter");
    // The second listing form pages with an opaque continuation token (here the last key or
    // prefix sent) and may start after a given key.
    const bool secondForm = param("list-type") == "2";
    const std::string token = param("continuation-token");
    const std::string startAfter = param("start-after");
    // The first form starts after "marker". The second starts after its token, or after
    // "start-after" when there is no token yet.
    const std::string marker = !secondForm ? param("marker") : token.empty() ? startAfter : token;
    int maxKeys = 100;
    if (const std::string* text = QueryValue(target.query, "max-keys")) {
      char* end = nullptr;
      const long value = std::strtol(text->c_str(), &end, 10);
      // An empty text needs its own test, since strtol leaves `end` at its terminator. The test of
      // `end` refuses texts such as "10x".
      if (text->empty() || *end != '\0' || value < 1 || value > kMaxKeysLimit) {
        return Error(request, http::status::bad_request, "InvalidArgument",
                     "Argument max-keys must be an integer between 1 and 1000.", bucket);
      }
      maxKeys = static_cast<int>(value);
    }
    std::string contents, prefixes, nextMarker, lastPrefix;
    bool truncated = false;
    int emitted = 0;
    // The callback runs under the lock of ObjectFiles, so it works on local strings and must not
    // call `files`.
    files.VisitKeysAfter(bucket, marker, [&](const std::string& key, const ObjectMeta& meta) {
      if (key.compare(0, prefix.size(), prefix) != 0) {
        // With prefix "b/", the key "a" sorts before it and the walk goes on; "c" sorts after it
        // and the walk ends.
        return key < prefix;  // sorted: no later key can start with the prefix
      }
      std::string rolledUp;
      if (!delimiter.empty()) {
        // The search starts behind the prefix: with prefix "a/" and delimiter "/", the key "a/b/c"
        // rolls up to "a/b/".
        const auto at = key.find(delimiter, prefix.size());
        if (at != std::string::npos) rolledUp = key.substr(0, at + delimiter.size());
      }
      // Skips a group that was just listed, or that an earlier page ended with. With marker
      // "a/b/", the key "a/b/c" sorts after the marker but belongs to a group the client already
      // has.
      if (!rolledUp.empty() && (rolledUp == lastPrefix || (!marker.empty() && rolledUp <= marker))) {
        return true;
      }
      // Tested when one more entry would be added, so a listing that fits exactly is not called
      // truncated.
      if (emitted == maxKeys) {
        truncated = true;
        return false;
      }
      ++emitted;
      if (!rolledUp.empty()) {
        lastPrefix = rolledUp;
        // The last entry sent, key or group, is where the next page resumes.
        nextMarker = rolledUp;
        prefixes += "  <CommonPrefixes>\n    <Prefix>" + XmlEscape(rolledUp) + "</Prefix>\n  </CommonPrefixes>\n";
      } else {
        nextMarker = key;
        contents += "  <Contents>\n    <Key>" + XmlEscape(key) + "</Key>\n    <LastModified>" +
                    WholeSecondIsoTime(meta.lastModified) + "</LastModified>\n    <ETag>" + XmlEscape(meta.etag) +
                    "</ETag>\n    <Type>Normal</Type>\n    <Size>" + std::to_string(meta.size) +
                    "</Size>\n    <StorageClass>Standard</StorageClass>\n    <Owner>\n"
                    "      <ID>1000000000000001</ID>\n      <DisplayName>1000000000000001"
                    "</DisplayName>\n    </Owner>\n  </Contents>\n";
      }
      return true;
    });
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListBucketResult>\n";
    body += "  <Name>" + XmlEscape(bucket) + "</Name>\n";
    body += "  <Prefix>" + XmlEscape(prefix) + "</Prefix>\n";
    if (!secondForm) body += "  <Marker>" + XmlEscape(marker) + "</Marker>\n";
    if (secondForm && !token.empty()) body += "  <ContinuationToken>" + XmlEscape(token) + "</ContinuationToken>\n";
    if (secondForm && !startAfter.empty()) body += "  <StartAfter>" + XmlEscape(startAfter) + "</StartAfter>\n";
    body += "  <MaxKeys>" + std::to_string(maxKeys) + "</MaxKeys>\n";
    body += "  <Delimiter>" + XmlEscape(delimiter) + "</Delimiter>\n";
    body += std::string("  <IsTruncated>") + (truncated ? "true" : "false") + "</IsTruncated>\n";
    if (secondForm) body += "  <KeyCount>" + std::to_string(emitted) + "</KeyCount>\n";
    if (truncated) {
      // Both forms return the same value under different names; the client sends it back as
      // "continuation-token" or "marker".
      const char* next = secondForm ? "NextContinuationToken" : "NextMarker";
      body += std::string("  <") + next + ">" + XmlEscape(nextMarker) + "</" + next + ">\n";
    }
    body += contents + prefixes + "</ListBucketResult>\n";
    return Reply(request, http::status::ok, std::move(body));
  }

  // Serves GET and HEAD alike. The object is opened once, so size, headers and bytes belong to one
  // version even if it is replaced meanwhile.
  Response Get(const RequestHead& request, const Target& target, std::string_view bucket, Delivery& delivery) {
    auto object = files.Open(bucket, target.key);
    if (!object) {
      return Error(request, http::status::not_found, "NoSuchKey", "The specified key does not exist.", bucket);
    }
    const uint64_t size = object->meta.size;
    auto range = request.find(http::field::range);
    // Without the header an empty text is passed, which ParseRange takes as a request for the
    // whole object.
    const RangeRequest wanted = ParseRange(range == request.end() ? std::string_view() : Sv(range->value()), size);
    if (std::holds_alternative<UnsatisfiableRange>(wanted)) {
      Response refusal = Error(request, http::status::range_not_satisfiable, "InvalidRange",
                               "The requested range cannot be satisfied.", bucket);
      // Tells the client the real size, from which it can choose a range that fits.
      refusal.set(http::field::content_range, "bytes */" + std::to_string(size));
      return refusal;
    }
    http::status status = http::status::ok;
    uint64_t first = 0, length = size;
    if (const auto* part = std::get_if<ByteRange>(&wanted)) {
      status = http::status::partial_content;
      first = part->first;
      // `last` is inclusive, so bytes 10 to 19 make a length of 10.
      length = part->last - part->first + 1;
    }
    Response response = Reply(request, status, "", object->meta.contentType);
    response.set(http::field::etag, object->meta.etag);
    response.set(http::field::last_modified, HttpDateOfIsoTime(object->meta.lastModified));
    response.set(http::field::accept_ranges, "bytes");
    if (status == http::status::partial_content) {
      response.set(http::field::content_range, "bytes " + std::to_string(first) + "-" +
                                                   std::to_string(first + length - 1) + "/" + std::to_string(size));
    }
    // Reply has set the length for its empty body; this replaces it with the number of bytes that
    // follow as slices. It stays for HEAD too.
    response.content_length(length);
    // Slices uses up the object, so the headers are set before it. HEAD asks for no slices.
    if (request.method() != http::verb::head) delivery.body = std::move(*object).Slices(first, length);
    return response;
  }

  Response ListParts(const RequestHead& request, const Target& target, std::string_view bucket) {
    // Classify chooses this kind only when uploadId is present, so the pointer is not null.
    const std::string& uploadId = *QueryValue(target.query, "uploadId");
    auto parts = files.Parts(bucket, target.key, uploadId);
    if (!parts) {
      return Error(request, http::status::not_found, "NoSuchUpload",
                   "The specified upload does not exist. The upload ID may be invalid, or the "
                   "upload may have been aborted or completed.",
                   bucket);
    }
    // Gives the fallback when the parameter is absent, and nullopt when it is there but is not a
    // whole number in the range.
    auto number = [&](std::string_view name, long fallback, long lowest, long highest) -> std::optional<long> {
      const std::string* text = QueryValue(target.query, name);
      if (!text) return fallback;
      char* end = nullptr;
      const long value = std::strtol(text->c_str(), &end, 10);
      if (text->empty() || *end != '\0' || value < lowest || value > highest) return std::nullopt;
      return value;
    };
    const auto maxParts = number("max-parts", 1000, 1, 1000);
    const auto marker = number("part-number-marker", 0, 0, 10000);
    if (!maxParts || !marker) {
      return Error(request, http::status::bad_request, "InvalidArgument",
                   "Argument max-parts or part-number-marker is not valid.", bucket);
    }
    std::string listed;
    long count = 0, next = 0;
    bool truncated = false;
    // Starts strictly above the marker, so the default of 0 begins with part 1.
    for (auto it = parts->upper_bound(static_cast<int>(*marker)); it != parts->end(); ++it) {
      // Reached only when another part exists beyond a full page, so a list that fits exactly is
      // not truncated.
      if (count == *maxParts) {
        truncated = true;
        break;
      }
      ++count;
      // Ends up as the last number listed, which the client sends as its next marker; it stays 0
      // when no part is listed.
      next = it->first;
      listed += "  <Part>\n    <PartNumber>" + std::to_string(it->first) + "</PartNumber>\n    <LastModified>" +
                it->second.lastModified + "</LastModified>\n    <ETag>" + XmlEscape(it->second.etag) +
                "</ETag>\n    <Size>" + std::to_string(it->second.size) + "</Size>\n  </Part>\n";
    }
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ListPartsResult>\n";
    body += "  <Bucket>" + XmlEscape(bucket) + "</Bucket>\n";
    body += "  <Key>" + XmlEscape(target.key) + "</Key>\n";
    body += "  <UploadId>" + XmlEscape(uploadId) + "</UploadId>\n";
    body += "  <PartNumberMarker>" + std::to_string(*marker) + "</PartNumberMarker>\n";
    body += "  <NextPartNumberMarker>" + std::to_string(next) + "</NextPartNumberMarker>\n";
    body += "  <MaxParts>" + std::to_string(*maxParts) + "</MaxParts>\n";
    body += std::string("  <IsTruncated>") + (truncated ? "true" : "false") + "</IsTruncated>\n";
    body += listed + "</ListPartsResult>\n";
    return Reply(request, http::status::ok, std::move(body));
  }

  Response Put(const RequestHead& request, StagedFile staged, std::string_view key, std::string_view bucket) {
    auto type = request.find(http::field::content_type);
    std::string contentType = type == request.end() ? "" : std::string(type->value());
    // Also keeps the type from being empty, which the description file could not hold.
    if (contentType.empty()) contentType = "application/octet-stream";
    const ObjectMeta meta = files.Put(bucket, key, std::move(staged), contentType);
    Response response = Reply(request, http::status::ok, "");
    response.set(http::field::etag, meta.etag);
    return response;
  }

  Response Initiate(const RequestHead& request, const Target& target, std::string_view bucket) {
    const std::string id = files.StartUpload(bucket, target.key);
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<InitiateMultipartUploadResult>\n";
    body += "  <Bucket>" + XmlEscape(bucket) + "</Bucket>\n";
    body += "  <Key>" + XmlEscape(target.key) + "</Key>\n";
    // The id consists of letters and digits, so it needs no escaping.
    body += "  <UploadId>" + id + "</UploadId>\n</InitiateMultipartUploadResult>\n";
    return Reply(request, http::status::ok, std::move(body));
  }

  // The part number of an UploadPart, or nullopt when it is not one of 1..10000.
  static std::optional<int> PartNumber(const Target& target) {
    // Present for certain, as Classify requires it for an upload part.
    const std::string& numberText = *QueryValue(target.query, "partNumber");
    char* end = nullptr;
    const long number = std::strtol(numberText.c_str(), &end, 10);
    if (numberText.empty() || *end != '\0' || number < 1 || number > 10000) return std::nullopt;
    return static_cast<int>(number);
  }

  Response NoSuchUpload(const RequestHead& request, std::string_view bucket) {
    return Error(request, http::status::not_found, "NoSuchUpload",
                 "The specified upload does not exist. The upload ID may be invalid, or the "
                 "upload may have been aborted or completed.",
                 bucket);
  }

  Response UploadPart(const RequestHead& request, StagedFile staged, const Target& target, int number,
                      std::string_view bucket) {
    PartRecord record;
    // The upload was there when the body began to arrive, but it may have been completed or
    // aborted since.
    if (!files.PutPart(*QueryValue(target.query, "uploadId"), number, std::move(staged), record)) {
      return NoSuchUpload(request, bucket);
    }
    Response response = Reply(request, http::status::ok, "");
    response.set(http::field::etag, record.etag);
    return response;
  }

  // Turns the XML list into pairs of number and ETag and leaves checks of order, presence and size
  // to ObjectFiles::Complete.
  Response Complete(const RequestHead& request, std::string_view requestBody, const Target& target,
                    std::string_view bucket) {
    auto malformed = [&] {
      return Error(request, http::status::bad_request, "MalformedXML",
                   "The XML you provided was not well-formed or did not validate against our "
                   "published schema.",
                   bucket);
    };
    const auto documents = ElementContents(requestBody, "CompleteMultipartUpload");
    if (documents.size() != 1) return malformed();
    std::vector<std::pair<int, std::string>> parts;
    for (std::string_view part : ElementContents(documents.front(), "Part")) {
      const auto numbers = ElementContents(part, "PartNumber");
      const auto etags = ElementContents(part, "ETag");
      // Each part must have exactly one number and one ETag; otherwise the whole document is
      // refused and the upload stays open.
      if (numbers.size() != 1 || etags.size() != 1) return malformed();
      const std::string numberText(numbers.front());
      char* end = nullptr;
      const long number = std::strtol(numberText.c_str(), &end, 10);
      auto etag = DecodeXmlText(etags.front());
      if (numberText.empty() || *end != '\0' || !etag) return malformed();
      parts.emplace_back(static_cast<int>(number), std::move(*etag));
    }
    ObjectMeta meta;
    // `meta` is filled just for kDone; the other results return from within the switch.
    switch (files.Complete(bucket, target.key, *QueryValue(target.query, "uploadId"), parts, meta)) {
      case ObjectFiles::CompleteResult::kNoSuchUpload:
        return Error(request, http::status::not_found, "NoSuchUpload", "The specified upload does not exist.", bucket);
      case ObjectFiles::CompleteResult::kInvalidPart:
        return Error(request, http::status::bad_request, "InvalidPart",
                     "One or more of the specified parts could not be found or the specified "
                     "entity tag might not have matched the part's entity tag.",
                     bucket);
      case ObjectFiles::CompleteResult::kInvalidPartOrder:
        return Error(request, http::status::bad_request, "InvalidPartOrder",
                     "The list of parts was not in ascending order.", bucket);
      case ObjectFiles::CompleteResult::kTooSmall:
        return Error(request, http::status::bad_request, "EntityTooSmall",
                     "Your proposed upload is smaller than the minimum allowed size.", bucket);
      case ObjectFiles::CompleteResult::kDone: break;
    }
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CompleteMultipartUploadResult>\n";
    body += "  <Location>http://" + XmlEscape(bucket) + ".localhost/" + XmlEscape(target.key) + "</Location>\n";
    body += "  <Bucket>" + XmlEscape(bucket) + "</Bucket>\n";
    body += "  <Key>" + XmlEscape(target.key) + "</Key>\n";
    body += "  <ETag>" + XmlEscape(meta.etag) + "</ETag>\n</CompleteMultipartUploadResult>\n";
    Response response = Reply(request, http::status::ok, std::move(body));
    response.set(http::field::etag, meta.etag);
    return response;
  }

  Response DeleteMultiple(const RequestHead& request, std::string_view requestBody, std::string_view bucket) {
    // Only the header's presence is tested here; Authenticate has already compared its value with
    // the body.
    if (request.find(http::field::content_md5) == request.end()) {
      return Error(request, http::status::bad_request, "InvalidDigest",
                   "Missing required header for this request: Content-MD5.", bucket);
    }
    auto malformed = [&] {
      return Error(request, http::status::bad_request, "MalformedXML", "The XML you provided was not well-formed.",
                   bucket);
    };
    const auto documents = ElementContents(requestBody, "Delete");
    if (documents.size() != 1) return malformed();
    // All names are collected before the first removal, so a malformed document deletes nothing.
    std::vector<std::string> keys;
    for (std::string_view object : ElementContents(documents.front(), "Object")) {
      const auto names = ElementContents(object, "Key");
      if (names.size() != 1) return malformed();
      auto key = DecodeXmlText(names.front());
      if (!key) return malformed();
      keys.push_back(std::move(*key));
    }
    if (keys.size() > kMaxDeleteKeys) return malformed();
    const auto quietFlags = ElementContents(documents.front(), "Quiet");
    // Any other text, or more than one such element, counts as not quiet.
    const bool quiet = quietFlags.size() == 1 && quietFlags.front() == "true";
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DeleteResult>\n";
    for (const auto& key : keys) {
      // The result is ignored on purpose of the protocol: deleting a missing key succeeds, so a
      // client can repeat the request.
      files.Remove(bucket, key);
      if (!quiet) body += "  <Deleted>\n    <Key>" + XmlEscape(key) + "</Key>\n  </Deleted>\n";
    }
    body += "</DeleteResult>\n";
    return Reply(request, http::status::ok, std::move(body));
  }

  Response DeleteOne(const RequestHead& request, const Target& target, std::string_view bucket) {
    files.Remove(bucket, target.key);
    Response response = Reply(request, http::status::no_content, "");
    // The reply has no content, so the type that Reply set is taken off again.
    response.erase(http::field::content_type);
    return response;
  }

  // Operations the store does not have, and keys no object can have.
  std::optional<Response> OperationRefusal(const RequestHead& request, const Target& target, std::string_view bucket,
                                           RequestKind kind) {
    const bool copySource = request.find("x-oss-copy-source") != request.end();
    if (auto operation = UnsupportedOperation(Sv(request.method_string()), target.key, target.query, copySource)) {
      return Error(request, http::status::not_implemented, "NotImplemented",
                   "The local store does not support " + std::string(*operation) + ".", bucket);
    }
    // These two kinds address the bucket, where the key is normally empty. Every other kind needs
    // a valid key, including kOther.
    const bool objectOperation = kind != RequestKind::kListObjects && kind != RequestKind::kDeleteMultiple;
    if (objectOperation && !ValidObjectKey(target.key)) {
      return Error(request, http::status::bad_request, "InvalidObjectName", "The specified object is not valid.",
                   bucket);
    }
    return std::nullopt;
  }

  // A request whose body is small enough to hold: read whole, then checked and answered.
  Response AnswerHeld(const RequestHead& request, BodyReader& reader, const Target& target, std::string_view bucket,
                      RequestKind kind, Delivery& delivery) {
    // Read before authentication because the digest check needs the whole body. Past the limit
    // ReadWhole throws, and Handle turns that into a reply.
    const std::string body = ReadWhole(reader, kMaxInMemoryBody);
    if (auto refusal = Authenticate(request, target, bucket, kind, body)) return std::move(*refusal);
    if (auto refusal = OperationRefusal(request, target, bucket, kind)) return std::move(*refusal);
    switch (kind) {
      case RequestKind::kListObjects: return List(request, target, bucket);
      case RequestKind::kGetObject: return Get(request, target, bucket, delivery);
      case RequestKind::kInitiateMultipart: return Initiate(request, target, bucket);
      case RequestKind::kListParts: return ListParts(request, target, bucket);
      case RequestKind::kCompleteMultipart: return Complete(request, body, target, bucket);
      case RequestKind::kDeleteMultiple: return DeleteMultiple(request, body, bucket);
      case RequestKind::kAbortMultipart:
        if (!files.Abort(bucket, target.key, *QueryValue(target.query, "uploadId"))) {
          return Error(request, http::status::not_found, "NoSuchUpload", "The specified upload does not exist.",
                       bucket);
        }
        return Reply(request, http::status::no_content, "");
      default:
        // Reached for a DELETE without uploadId, which Classify reports as kOther; what is left
        // over has no handler.
        if (request.method() == http::verb::delete_) return DeleteOne(request, target, bucket);
        return Error(request, http::status::method_not_allowed, "MethodNotAllowed",
                     "The specified method is not allowed against this resource.", bucket);
    }
  }

  // An object PUT or a part: every check that needs no body comes first, then the body goes to
  // a file as it arrives and becomes the object or part once its digest is right.
  Response AnswerStreamed(const RequestHead& request, BodyReader& reader, const Target& target, std::string_view bucket,
                          RequestKind kind) {
    // Refuses by the announced length before reading anything. A missing or unreadable length
    // counts as 0 and passes this test.
    if (DeclaredLength(request).value_or(0) > kMaxStreamedBody) return TooLarge(request, bucket);
    std::optional<Signer> signer;
    if (auto refusal = Admit(request, bucket, kind, signer)) return std::move(*refusal);
    // `signer` holds a value here, since Admit lets no kind but kGetObject through without one.
    if (auto refusal = SignatureRefusal(request, target, bucket, *signer)) {
      // A wrong digest is told before a wrong signature, as for any other request.
      if (ClaimedDigest(request)) {
        // Reads the body just for its digest and stores nothing. Without a Content-MD5 the body is
        // left unread and the signature refusal goes out at once.
        if (auto wrongDigest = DigestRefusal(request, bucket, DigestOf(reader))) return std::move(*wrongDigest);
      }
      CountSignatureFailure();
      return std::move(*refusal);
    }
    if (auto refusal = OperationRefusal(request, target, bucket, kind)) return std::move(*refusal);
    if (kind == RequestKind::kPutObject) {
      // From here `staged` owns the file: if the digest is wrong, returning the refusal deletes
      // it, and an existing object stays untouched.
      StagedFile staged = files.Stage(bucket, reader);
      if (auto refusal = DigestRefusal(request, bucket, staged.md5Raw())) return std::move(*refusal);
      return Put(request, std::move(staged), target.key, bucket);
    }
    // Checked before staging, so a bad number costs no disk write.
    const auto number = PartNumber(target);
    if (!number) {
      return Error(request, http::status::bad_request, "InvalidArgument",
                   "Part number must be an integer between 1 and 10000, inclusive.", bucket);
    }
    // An unknown upload is found out before the body is read.
    auto staged = files.StagePart(bucket, target.key, *QueryValue(target.query, "uploadId"), reader);
    if (!staged) return NoSuchUpload(request, bucket);
    if (auto refusal = DigestRefusal(request, bucket, staged->md5Raw())) return std::move(*refusal);
    return UploadPart(request, std::move(*staged), target, *number, bucket);
  }

  // Used both for a length announced as too large and for a body found too large while being read.
  Response TooLarge(const RequestHead& request, std::string_view bucket) {
    return Error(request, http::status::bad_request, "EntityTooLarge",
                 "Your proposed upload exceeds the maximum allowed object size.", bucket);
  }

  // Reads the rest of a body that is not kept, for its digest.
  static std::string DigestOf(BodyReader& reader) {
    Md5Stream md5;
    std::string block(64 * 1024, '\0');
    while (const size_t n = reader.Read(block.data(), block.size())) md5.Update(block.data(), n);
    return md5.FinishRaw();
  }

  static std::string ReadWhole(BodyReader& reader, uint64_t limit) {
    std::string body;
    char block[16 * 1024];
    while (const size_t n = reader.Read(block, sizeof block)) {
      // Tested before appending, so the text does not grow past the limit; a body of exactly that
      // size is accepted.
      if (body.size() + n > limit) throw BodyError(BodyError::Cause::kTooLarge, "the body is too large");
      body.append(block, n);
    }
    return body;
  }
};

namespace {

// Decides both the size limit and the path a request takes. AnswerStreamed treats everything but
// kPutObject as a part, so a new kind here needs a branch there.
bool StreamsBody(RequestKind kind) { return kind == RequestKind::kPutObject || kind == RequestKind::kUploadPart; }

// Content-Length as sent; nullopt when there is none (or it is not a number).
std::optional<uint64_t> DeclaredLength(const RequestHead& request) {
  auto length = request.find(http::field::content_length);
  if (length == request.end()) return std::nullopt;
  const std::string text(Sv(length->value()));
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would make
  // a good number look bad.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE) return std::nullopt;
  return value;
}

}  // namespace

ObjectStore::ObjectStore(std::filesystem::path storageRoot, std::map<std::string, std::string> secretsByKeyId)
    : impl_(std::make_shared<Impl>(std::move(storageRoot), std::move(secretsByKeyId))) {}

// Classifies as Handle does, so the limit a request gets fits the way its body will be taken.
uint64_t ObjectStore::BodyLimit(const RequestHead& head) {
  return StreamsBody(Classify(head, ParseTarget(Sv(head.target())))) ? kMaxStreamedBody : kMaxInMemoryBody;
}

// For callers that hold the whole request in memory: wraps the body in a reader, runs the
// streaming form and reads the slices back into the reply.
Response ObjectStore::Handle(const Request& request, std::string_view bucket) {
  const RequestHead head(request.base());
  StringBodyReader body(request.body());
  Delivery delivery;
  Response response = Handle(head, body, bucket, delivery);
  response.body() += ReadSlices(delivery.body);
  return response;
}

Response ObjectStore::Handle(const RequestHead& request, BodyReader& body, std::string_view bucket,
                             Delivery& delivery) {
  Impl& impl = *impl_;
  // Cleared first, so that a Delivery used again carries nothing over from the last request.
  delivery = Delivery{};
  const Target target = ParseTarget(Sv(request.target()));
  const RequestKind kind = Classify(request, target);
  // Comes before every check, so requests that are refused later are counted as well.
  const FaultAction fault = impl.CountAndPickFault(kind, target.key);
  switch (fault) {
    // This group of faults replies before the body is read or the signature is looked at, so
    // nothing in the store changes.
    case FaultAction::kStatus500:
      return impl.Error(request, http::status::internal_server_error, "InternalError",
                        "We encountered an internal error. Please try again.", bucket);
    case FaultAction::kStatus403:
      return impl.Error(request, http::status::forbidden, "AccessDenied", "Access denied.", bucket);
    case FaultAction::kReset:
    // The reply is bare here; delivery.action is what tells the caller how to treat the
    // connection.
    case FaultAction::kStall: delivery.action = fault; return Response{http::status::ok, request.version()};
    default: break;
  }

  // A lambda, so that each early return still passes through the fault reshaping and the HEAD rule
  // below.
  Response response = [&] {
    if (!ValidBucketName(bucket)) {
      return impl.Error(request, http::status::bad_request, "InvalidBucketName", "The specified bucket is not valid.",
                        bucket);
    }
    if (!target.ok) {
      return impl.Error(request, http::status::bad_request, "InvalidURI", "Could not parse the specified URI.", bucket);
    }
    try {
      if (StreamsBody(kind)) return impl.AnswerStreamed(request, body, target, bucket, kind);
      return impl.AnswerHeld(request, body, target, bucket, kind, delivery);
    } catch (const BodyError& error) {
      // Both causes are errors of the client, unlike the exceptions below, which are reported as
      // status 500.
      if (error.cause() == BodyError::Cause::kTooLarge) return impl.TooLarge(request, bucket);
      return impl.Error(request, http::status::bad_request, "IncompleteBody",
                        "You did not provide the number of bytes specified by the Content-Length HTTP header.", bucket);
    } catch (const std::exception& error) {
      return impl.Error(request, http::status::internal_server_error, "InternalError", error.what(), bucket);
    }
  }();

  if (fault != FaultAction::kNone && !delivery.body.empty()) {
    // A reshaped reply is made from the bytes themselves (faults are set on small objects).
    response.body() = ReadSlices(delivery.body);
    // The bytes now sit in the response body; left in the delivery, they would be sent twice.
    delivery.body.clear();
  }
  switch (fault) {
    case FaultAction::kNotXml:
      // The request itself has been carried out by now; just its reply is replaced. The length is
      // computed anew for the new body.
      response.body() = "<html><body>502 Bad Gateway</body></html>\n";
      response.set(http::field::content_type, "text/html");
      response.prepare_payload();
      break;
    case FaultAction::kOversized:
      // Adds 64 MiB (67108864) of spaces behind the real body.
      response.body() += std::string(64u << 20, ' ');
      response.prepare_payload();
      break;
    // These change how the reply is sent rather than what it says, so they are handed on to the
    // caller.
    case FaultAction::kCutBody:
    case FaultAction::kChunked:
    case FaultAction::kLowerCaseHeaders: delivery.action = fault; break;
    default: break;
  }
  // A reply to HEAD never carries a body: a client reusing the connection would read it as
  // the next reply. An object's HEAD keeps the length a GET would send; any other has none.
  if (request.method() == http::verb::head && !response.body().empty()) {
    response.body().clear();
    response.content_length(0);
  }
  return response;
}

void ObjectStore::AddFault(FaultRule rule) {
  std::lock_guard lock(impl_->mutex);
  // `seen` starts at 0, so nth counts from now on, not from the store's first request. Rules added
  // earlier are tried first.
  impl_->faults.push_back(Impl::ActiveRule{rule, 0});
}

// Request counts and signature failures are kept.
void ObjectStore::ClearFaults() {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.clear();
}

void ObjectStore::SetCharsetInContentType(bool on) {
  std::lock_guard lock(impl_->mutex);
  impl_->charset = on;
}

// Affects how Admit judges dates and the ServerTime it reports; the Date header and objects'
// modification times still follow the real clock.
void ObjectStore::SetClockSkew(std::chrono::seconds skew) {
  std::lock_guard lock(impl_->mutex);
  impl_->skew = skew;
}

// Though const, it may rewrite the stored files: a multipart object is joined into one data file
// so that its path can be returned.
std::filesystem::path ObjectStore::PathOfObject(std::string_view bucket, std::string_view key) const {
  return impl_->files.JoinedDataPath(bucket, key);
}

// Answers from the index; the disk is not looked at.
bool ObjectStore::HasObject(std::string_view bucket, std::string_view key) const {
  return impl_->files.Find(bucket, key).has_value();
}

int ObjectStore::RequestCount(RequestKind kind) const {
  std::lock_guard lock(impl_->mutex);
  auto it = impl_->counts.find(kind);
  // Looked up with find, so asking for a kind not seen yet adds no entry. kAny gives the total.
  return it == impl_->counts.end() ? 0 : it->second;
}

int ObjectStore::SignatureFailures() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->signatureFailures;
}

size_t ObjectStore::OpenUploads() const { return impl_->files.OpenUploads(); }

// Removes a port, then the suffix: "photos.localhost" gives "photos". A host without the suffix,
// or with nothing before it, gives an empty name, which ValidBucketName refuses.
std::string BucketFromHost(std::string_view host) {
  const auto colon = host.rfind(':');
  if (colon != std::string_view::npos) host = host.substr(0, colon);
  constexpr std::string_view kSuffix = ".localhost";
  if (host.size() <= kSuffix.size() || host.substr(host.size() - kSuffix.size()) != kSuffix) return {};
  return std::string(host.substr(0, host.size() - kSuffix.size()));
}

}  // namespace devserver::oss
