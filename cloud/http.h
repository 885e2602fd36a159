// The signed front end of the object storage: turns a verb, a URL and a body into one complete
// HTTP/1.1 request signed with the service's header signature
//   Authorization: OSS <access key id>:Base64(HMAC-SHA1(secret, string to sign))
// starts a CHttpClient on the process-wide I/O service, and hands the parsed reply to the
// caller's function on an I/O thread, exactly once per request.
//
// The request carries exactly these header lines, in this order: Authorization, Content-Length,
// Content-Md5 (only with a body), Content-Type, Date, Host.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "cloud/request_body.h"

class CIoServicePool;

// The reply's header map ("responeCode" is the status code, "-1" after a transport failure), the
// body (null after a transport failure; otherwise `length` bytes and a NUL) and its length.
using HttpResponseCallback =
    std::function<void(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length)>;

class CHttp {
 public:
  CHttp(const std::string& accessKeyId, const std::string& accessKeySecret);

  virtual void Get(const std::string& url, HttpResponseCallback callback);
  virtual void Delete(const std::string& url, HttpResponseCallback callback);
  virtual void Post(const std::string& url, const std::string& body, HttpResponseCallback callback, bool bodyIsData);
  virtual void Put(const std::string& url, const std::string& body, const std::string& contentType,
                   HttpResponseCallback callback, bool bodyIsData, int64_t fileOffset, int64_t fileLength);
  // `body` is the body itself when `bodyIsData` is true, else the path of the file whose bytes
  // (`fileLength` of them from `fileOffset`, the rest of the file when `fileLength` is 0) are the
  // body. A file body that is missing or shorter than asked fails the request (code "-1") instead
  // of sending anything. An empty `body` sends no body.
  virtual void Request(const std::string& verb, const std::string& url, const std::string& body,
                       const std::string& contentType, HttpResponseCallback callback, bool bodyIsData,
                       int64_t fileOffset, int64_t fileLength);

  // A PUT of a body read and digested ahead (ReadDigestedFileRange), sent without reading again.
  void PutDigested(const std::string& url, DigestedFileBody body, HttpResponseCallback callback);

  // The request header text through its blank line, signed. `contentMd5` is empty without a body.
  std::string BuildRequest(const std::string& verb, const std::string& authority, const std::string& resource,
                           const std::string& contentType, int64_t bodyLength, const std::string& contentMd5,
                           const std::string& date) const;
  // Base64(HMAC-SHA1(secret, string to sign)) over the ordered header map.
  std::string ComputeSignature(const std::string& verb, const std::string& canonicalResource,
                               const std::string& contentMd5, const std::map<std::string, std::string>& headers) const;

  // "/" + bucket + the decoded path of `resource`, then its signed sub-resources in the order
  // acl, delete, partNumber, uploadId, uploads ("?partNumber=2&uploadId=u"); every other query
  // key is left out. `authority` is "<bucket>.<endpoint>"; for the bare "oss" or "oss-internal"
  // endpoints no bucket is named.
  static std::string CanonicalResource(const std::string& authority, const std::string& resource);

  static void OnResponse(std::unique_ptr<char[]> body, const std::string& text, int length,
                         const HttpResponseCallback& callback);
  static void ParseResponseHeader(const std::string& text, std::map<std::string, std::string>& headers);

 private:
  // Signs and starts the request; `body` follows the header (`bodyLength` bytes, `contentMd5`
  // their digest, both empty or 0 without a body).
  void Send(const std::string& verb, const std::string& url, const std::string& contentType,
            HttpResponseCallback callback, int64_t bodyLength, const std::string& contentMd5, HttpRequestBody body);

  CIoServicePool* pool_;
  std::string accessKeyId_;
  std::string accessKeySecret_;  // used only as the HMAC key
};

// The port of a URL: the digits after a colon in its authority, else "443" for https, "80".
std::string GetUrlPort(const std::string& url);

// UTF-8 bytes to the ANSI code page; a new NUL-terminated buffer, and in `length` its byte count
// without the terminator.
std::unique_ptr<char[]> Utf8BufferToAnsi(const char* utf8, int& length);

// True when the reply header declares its body UTF-8 ("charset=UTF-8" or "charset=utf-8").
bool ReplyDeclaresUtf8(const std::string& header);
