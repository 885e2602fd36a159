// The local object store: the subset of the object-storage REST interface the client uses
// (virtual-hosted buckets, both listing forms, put, get with a byte range, multipart upload with
// its part list, multi-delete, public get), checking
// every request's V1 signature, its Date and its Content-MD5 the way the real service does.
// Objects live as files below a storage root; a key never names a path outside it.
#pragma once

#include "tools/devserver/oss/store_body.h"

#include <boost/beast/http.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::oss {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
// A request whose body is still to come, through a BodyReader.
using RequestHead = boost::beast::http::request<boost::beast::http::empty_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

// The largest body of one object PUT or one part (the service's 5 GiB); such bodies go to a
// file as they arrive. Every other request body is held in memory, up to kMaxInMemoryBody.
inline constexpr uint64_t kMaxStreamedBody = uint64_t{5} << 30;
inline constexpr uint64_t kMaxInMemoryBody = uint64_t{8} << 20;

// The kinds of request the store tells apart; fault switches count requests per kind.
enum class RequestKind {
  kAny,
  kListObjects,
  kPutObject,
  kGetObject,
  kInitiateMultipart,
  kUploadPart,
  kCompleteMultipart,
  kDeleteMultiple,
  kAbortMultipart,
  kListParts,
  kOther,
};

// How a faulted request is answered.
enum class FaultAction {
  kNone,
  kStatus500,         // "InternalError" document, status 500
  kStatus403,         // "AccessDenied" document, status 403
  kReset,             // the connection is dropped without an answer
  kStall,             // nothing is sent until the client gives up
  kCutBody,           // the reply announces its full length but half the body is sent
  kChunked,           // the reply body goes out in chunked transfer coding
  kLowerCaseHeaders,  // every header name of the reply is sent in lower case
  kNotXml,            // the reply body is replaced by text that is not XML
  kOversized,         // the reply body is padded far beyond any sane reply size
};

// One fault switch: the `nth` (1-based) request of `kind` counted from when the switch was set,
// and `count` requests after it, are answered with `action`.
struct FaultRule {
  RequestKind kind = RequestKind::kAny;
  int nth = 1;
  int count = 1;
  FaultAction action = FaultAction::kNone;
  // When not empty, only requests whose decoded object key contains this text count.
  std::string keyContains;
};

// What the transport has to do besides sending `response` (set by Handle for faults that a
// plain response cannot express).
struct Delivery {
  FaultAction action = FaultAction::kNone;
  // The reply body when it is (a range of) an object's files: the transport sends these slices
  // in order after the response's header, which announces their length; the response itself
  // has no body then.
  std::vector<FileSlice> body;
};

class ObjectStore {
 public:
  ObjectStore(std::filesystem::path storageRoot, std::map<std::string, std::string> secretsByKeyId);

  // Answers one request addressed to `bucket` (taken from the Host header by the caller) whose
  // body `body` delivers, telling the transport how to deliver the answer (a body from a file;
  // reset, stall, cut, chunked). The body of an object PUT or a part goes to disk as it
  // arrives; a body that breaks off or goes over its bound leaves nothing behind. A request
  // may be answered before its body is read (a refusal): the transport then reads the rest
  // itself or closes the connection.
  Response Handle(const RequestHead& head, BodyReader& body, std::string_view bucket, Delivery& delivery);
  // A request with its body in memory; a reply body from a file comes in the response.
  Response Handle(const Request& request, std::string_view bucket);
  // How large a body this request may have.
  static uint64_t BodyLimit(const RequestHead& head);

  // Fault switches. Each added rule starts counting at zero when it is added.
  void AddFault(FaultRule rule);
  void ClearFaults();
  // Replies carry "Content-Type: application/xml; charset=UTF-8" instead of "application/xml".
  void SetCharsetInContentType(bool on);
  // The clock the Date check uses (tests move it to check the 15-minute window).
  void SetClockSkew(std::chrono::seconds skew);

  // Inspection for tests. PathOfObject is the object's bytes as one file (a multipart object's
  // parts are joined for it).
  std::filesystem::path PathOfObject(std::string_view bucket, std::string_view key) const;
  bool HasObject(std::string_view bucket, std::string_view key) const;
  int RequestCount(RequestKind kind) const;
  int SignatureFailures() const;
  // Multipart uploads started and neither completed nor aborted.
  size_t OpenUploads() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

// The bytes that carry `response` to the client, shaped by `action`: chunked transfer coding
// (small chunks), lower-case header names, or (for kCutBody) the header with only half the body;
// any other action gives the ordinary HTTP/1.1 form. A transport that sends a kCutBody reply
// closes the connection right after it; kReset closes without sending; kStall sends nothing and
// waits for the client to give up.
std::string RenderReply(const Response& response, FaultAction action);

// Splits "<bucket>.localhost:PORT" (or "<bucket>.localhost") into the bucket name; empty when the
// host names no bucket.
std::string BucketFromHost(std::string_view host);

// The current time as an HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"), as the Date header of the
// store's replies and of the requests signed against it carries it.
std::string HttpDateNow();

}  // namespace devserver::oss
