#include "cloud/oss_api.h"

#include "cloud/content_type.h"
#include "cloud/io_service_pool.h"
#include "core/encoding.h"
#include "core/settings.h"
#include "win32/codepage.h"

#include <boost/asio/post.hpp>
#include <pugixml.hpp>

#include <cctype>
#include <cstdlib>
#include <mutex>

namespace {

// The texts of this system are ANSI byte strings.
const std::string kConnectionError = win32::WideToAnsi(L"连接错误");
// A listing never asks for more pages than this, whatever the service answers.
constexpr int kMaxListingPages = 100000;

int CodeOf(const std::map<std::string, std::string>& header) {
  auto it = header.find("responeCode");
  if (it == header.end()) return -1;
  char* end = nullptr;
  const long code = std::strtol(it->second.c_str(), &end, 10);
  return end == it->second.c_str() ? -1 : static_cast<int>(code);
}

bool IsTransportFailure(const std::map<std::string, std::string>& header) {
  auto it = header.find("responeCode");
  return it == header.end() || it->second == "-1";
}

// A header value by name, also when the service spelled the name in another case.
std::string HeaderValue(const std::map<std::string, std::string>& header, const std::string& name) {
  if (auto it = header.find(name); it != header.end()) return it->second;
  for (const auto& [key, value] : header) {
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(),
                   [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); })) {
      return value;
    }
  }
  return {};
}

// CHttp has already turned the body into ANSI when the reply declared UTF-8.
bool BodyAlreadyAnsi(const std::map<std::string, std::string>& header) {
  for (const auto& [key, value] : header) {
    if (value.find("charset=UTF-8") != std::string::npos || value.find("charset=utf-8") != std::string::npos) {
      return true;
    }
  }
  return false;
}

std::string BodyText(const std::unique_ptr<char[]>& body, int length) {
  return body ? std::string(body.get(), static_cast<size_t>(length)) : std::string();
}

std::string EncodeForUrl(const std::string& ansiText) { return CURLEncode::URLEncode(AnsiToUtf8(ansiText)); }

std::string EscapeXmlKey(const std::string& key) {
  std::string escaped = ReplaceAll(key, "&", "&amp;");
  escaped = ReplaceAll(escaped, "<", "&lt;");
  return ReplaceAll(escaped, ">", "&gt;");
}

}  // namespace

struct COssApi::Shared {
  Shared(const std::string& id, const std::string& secret, std::string endpointHost)
      : http(id, secret), endpoint(std::move(endpointHost)) {}
  CHttp http;
  const std::string endpoint;
};

COssApi::COssApi(const std::string& accessKeyId, const std::string& accessKeySecret, const std::string* endpoint)
    : shared_(std::make_shared<Shared>(accessKeyId, accessKeySecret, endpoint ? *endpoint : std::string())) {}

COssApi::~COssApi() = default;

std::string COssApi::ObjectUrl(const std::string& bucket, const std::string& objectName) const {
  return "http://" + bucket + "." + shared_->endpoint + "/" + EncodeForUrl(objectName);
}

std::string COssApi::PartUrl(const std::string& bucket, const std::string& objectName, const std::string& uploadId,
                             int partIndex) const {
  return ObjectUrl(bucket, ReplaceAll(objectName, "\\", "/")) + "?partNumber=" + std::to_string(partIndex + 1) +
         "&uploadId=" + CURLEncode::URLEncode(uploadId);
}

// One listing under way: its record, the caller's functions, and the order of its pages.
struct COssApi::Listing {
  std::shared_ptr<Shared> shared;
  std::shared_ptr<objectList> list;
  OssResultCallback callback;
  OssListingPageHook pageHook;
  // A page asks for the next one before it adds its objects and hands them on, so the next
  // reply may come in meanwhile; its handler waits here until the page before is done.
  std::mutex pageOrder;
};

void COssApi::ListObjects(const std::string& bucket, const std::string& prefix, const std::string& delimiter,
                          const std::string& marker, const std::string& maxKeys, objectList* list,
                          OssResultCallback callback, OssListingPageHook pageHook) {
  auto listing = std::make_shared<Listing>();
  listing->shared = shared_;
  listing->list.reset(list);
  if (!listing->list) {
    listing->list = std::make_shared<objectList>();
    listing->list->bucket = bucket;
    listing->list->prefix = prefix;
    listing->list->delimiter = delimiter;
  }
  listing->callback = std::move(callback);
  listing->pageHook = std::move(pageHook);
  RequestPage(listing, marker, maxKeys);
}

void COssApi::RequestPage(const std::shared_ptr<Listing>& listing, const std::string& marker,
                          const std::string& maxKeys) {
  const objectList& list = *listing->list;
  std::string url = "http://" + list.bucket + "." + listing->shared->endpoint +
                    "/?max-keys=" + CURLEncode::URLEncode(maxKeys) + "&prefix=" + EncodeForUrl(list.prefix) +
                    "&delimiter=" + EncodeForUrl(list.delimiter);
  if (!marker.empty()) url += "&marker=" + EncodeForUrl(marker);
  listing->shared->http.Get(
      url, [listing, marker](std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length) {
        OnListObjects(listing, std::move(header), std::move(body), length, marker);
      });
}

void COssApi::OnListObjects(const std::shared_ptr<Listing>& listing, std::map<std::string, std::string> header,
                            std::unique_ptr<char[]> body, int length, const std::string& marker) {
  std::lock_guard order(listing->pageOrder);
  objectList& list = *listing->list;
  const OssResultCallback& callback = listing->callback;
  if (IsTransportFailure(header)) return callback(-1, kConnectionError, nullptr);
  const int code = CodeOf(header);
  if (!body) return callback(code, "", nullptr);
  const bool alreadyAnsi = BodyAlreadyAnsi(header);
  const std::string raw = BodyText(body, length);
  body.reset();
  // The page's text goes to the caller only with the last page or a refusal; a page in between
  // is not converted as a whole.
  auto text = [&] { return alreadyAnsi ? raw : Utf8ToAnsi(raw); };
  if (code < 200 || code > 299) return callback(code, text(), &list);

  pugi::xml_document document;
  const pugi::xml_node result =
      document.load_buffer(raw.data(), raw.size()) ? document.child("ListBucketResult") : pugi::xml_node();
  if (!result) return callback(-1, kConnectionError, nullptr);  // a page that is no listing
  auto field = [&](const char* value) { return alreadyAnsi ? std::string(value) : Utf8ToAnsi(value); };

  // The listing ends when the service says so, and also when a marker would not move it on.
  const std::string nextMarker = field(result.child_value("NextMarker"));
  const bool truncated = std::string_view(result.child_value("IsTruncated")) != "false";
  const bool goOn = !nextMarker.empty() && truncated && nextMarker != marker && list.pages + 1 < kMaxListingPages;
  // The next page is on its way while this one's objects are taken.
  if (goOn) RequestPage(listing, nextMarker, "100");

  const size_t firstOfPage = list.objects.size();
  for (pugi::xml_node contents : result.children("Contents")) {
    auto info = std::make_unique<objectInfo>();
    info->key = field(contents.child_value("Key"));
    info->lastModified = field(contents.child_value("LastModified"));
    info->size = std::strtoll(contents.child_value("Size"), nullptr, 10);
    list.objects.push_back(std::move(info));
  }
  for (pugi::xml_node prefixes : result.children("CommonPrefixes")) {
    list.commonPrefixes.push_back(field(prefixes.child_value("Prefix")));
  }
  list.nextMarker = nextMarker;
  ++list.pages;
  if (goOn) {
    if (listing->pageHook) listing->pageHook(list, firstOfPage);
    return;
  }
  if (!truncated) list.nextMarker.clear();
  callback(code, text(), &list);
}

void COssApi::PutObject(const std::string& bucket, const std::string& filePath, const std::string& objectName,
                        OssResultCallback callback) {
  const std::string path = ReplaceAll(filePath, "\\", "/");
  std::string name = objectName;
  if (name.empty()) {
    const auto slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  shared_->http.Put(
      ObjectUrl(bucket, name), path, GetContentType(path),
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]>, int length) {
        OnPutObject(std::move(header), length, callback);
      },
      false, 0, 0);
}

void COssApi::OnPutObject(std::map<std::string, std::string> header, int, const OssResultCallback& callback) {
  if (IsTransportFailure(header)) return callback(-1, "", nullptr);
  callback(CodeOf(header), HeaderValue(header, "ETag"), nullptr);
}

void COssApi::CreateFolder(const std::string& bucket, const std::string& folderName, OssResultCallback callback) {
  shared_->http.Put(
      ObjectUrl(bucket, folderName + "/"), "", "",
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]> body,
                                       int length) {
        OnCreateFolder(std::move(header), std::move(body), length, callback);
      },
      true, 0, 0);
}

void COssApi::OnCreateFolder(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length,
                             const OssResultCallback& callback) {
  if (IsTransportFailure(header)) return callback(-1, "", nullptr);
  callback(CodeOf(header), BodyText(body, length), nullptr);
}

void COssApi::InitMultipartUpload(const std::string& bucket, const std::string& objectName,
                                  OssResultCallback callback) {
  shared_->http.Post(
      ObjectUrl(bucket, objectName) + "?uploads", "",
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]> body,
                                       int length) {
        OnInitMultipartUpload(std::move(header), std::move(body), length, callback);
      },
      true);
}

void COssApi::OnInitMultipartUpload(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length,
                                    const OssResultCallback& callback) {
  if (IsTransportFailure(header)) return callback(-1, kConnectionError, nullptr);
  const int code = CodeOf(header);
  if (!body) return callback(code, "", nullptr);
  const std::string text = BodyText(body, length);
  if (code >= 200 && code <= 299 && text.find("<UploadId>") == std::string::npos) {
    return callback(-1, kConnectionError, nullptr);  // accepted, but no upload id to go on with
  }
  callback(code, GetTextBetween(text, "<UploadId>", "</UploadId>"), nullptr);
}

void COssApi::UploadPart(const std::string& bucket, const std::string& objectName, const std::string& filePath,
                         const std::string& uploadId, int partIndex, int64_t offset, int64_t length,
                         OssResultCallback callback) {
  if (length <= 0) {
    // A part always has bytes; a length of 0 would send the whole file instead.
    return boost::asio::post(GetIoService()->GetService(), [callback] { callback(-1, "", nullptr); });
  }
  shared_->http.Put(
      PartUrl(bucket, objectName, uploadId, partIndex), filePath, "",
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]>, int n) {
        OnPutObject(std::move(header), n, callback);
      },
      false, offset, length);
}

void COssApi::UploadPart(const std::string& bucket, const std::string& objectName, const std::string& uploadId,
                         int partIndex, DigestedFileBody body, OssResultCallback callback) {
  if (body.bytes.size == 0) {
    return boost::asio::post(GetIoService()->GetService(), [callback] { callback(-1, "", nullptr); });
  }
  shared_->http.PutDigested(
      PartUrl(bucket, objectName, uploadId, partIndex), std::move(body),
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]>, int n) {
        OnPutObject(std::move(header), n, callback);
      });
}

std::string COssApi::CompleteMultipartUploadXml(const UPTASKList& parts) {
  std::string xml = "<CompleteMultipartUpload>";
  for (size_t i = 0; i < parts.size(); ++i) {
    xml += "<Part><PartNumber>" + std::to_string(i + 1) + "</PartNumber><ETag>" + ReplaceAll(parts[i]->etag, "\"", "") +
           "</ETag></Part>";
  }
  return xml + "</CompleteMultipartUpload>";
}

void COssApi::CompleteMultipartUpload(const std::string& bucket, const std::string& objectName,
                                      const std::string& uploadId, const UPTASKList& parts,
                                      OssResultCallback callback) {
  const std::string xml = CompleteMultipartUploadXml(parts);
  WriteRunLogA(xml.c_str());
  // The part list is data; it is never taken for the name of a file.
  shared_->http.Post(
      ObjectUrl(bucket, objectName) + "?uploadId=" + CURLEncode::URLEncode(uploadId), xml,
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]> body,
                                       int length) {
        OnCompleteMultipartUpload(std::move(header), std::move(body), length, callback);
      },
      true);
}

void COssApi::OnCompleteMultipartUpload(std::map<std::string, std::string> header, std::unique_ptr<char[]> body,
                                        int length, const OssResultCallback& callback) {
  if (IsTransportFailure(header)) return callback(-1, "", nullptr);
  callback(CodeOf(header), BodyText(body, length), nullptr);
}

void COssApi::AbortMultipartUpload(const std::string& bucket, const std::string& objectName,
                                   const std::string& uploadId, OssResultCallback callback) {
  shared_->http.Delete(ObjectUrl(bucket, objectName) + "?uploadId=" + CURLEncode::URLEncode(uploadId),
                       [callback = std::move(callback)](std::map<std::string, std::string> header,
                                                        std::unique_ptr<char[]> body, int length) {
                         if (IsTransportFailure(header)) return callback(-1, "", nullptr);
                         callback(CodeOf(header), BodyText(body, length), nullptr);
                       });
}

std::string COssApi::DeleteObjectsXml(const std::vector<std::string>& keys) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Delete><Quiet>true</Quiet> ";
  for (const auto& key : keys) xml += "<Object><Key>" + EscapeXmlKey(key) + "</Key></Object>";
  return xml + "</Delete>";
}

void COssApi::DeleteObjects(const std::string& bucket, const std::vector<std::string>& keys,
                            OssResultCallback callback) {
  shared_->http.Post(
      "http://" + bucket + "." + shared_->endpoint + "/?delete", AnsiToUtf8(DeleteObjectsXml(keys)),
      [callback = std::move(callback)](std::map<std::string, std::string> header, std::unique_ptr<char[]> body,
                                       int length) {
        OnDeleteObjects(std::move(header), std::move(body), length, callback);
      },
      true);
}

void COssApi::OnDeleteObjects(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length,
                              const OssResultCallback& callback) {
  if (IsTransportFailure(header)) return callback(-1, "", nullptr);
  callback(CodeOf(header), BodyText(body, length), nullptr);
}
