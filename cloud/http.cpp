/*
 * Builds and signs HTTP requests for an OSS-style object store and reports each outcome through a
 * callback as a header map, a body and its length. The verb methods go through one function that
 * turns the body argument into nothing, a byte buffer or a file range; an upload that brings its
 * own digest skips that step. Both ways meet in the sending step, which splits the URL, signs the
 * request text and hands it to a client on the I/O pool. A request refused before sending reaches
 * the callback as a reply whose "responeCode" is "-1".
 */
#include "cloud/http.h"

#include "cloud/http_client.h"
#include "cloud/io_service_pool.h"
#include "core/encoding.h"
#include "win32/codepage.h"

#include <boost/asio/post.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// File bodies up to this size are read into the request buffer and written in one operation;
// larger ones are streamed from the file while the request is written.
constexpr int64_t kInlineFileBody = 16ll << 20;

// Returns -1 for a character that is no hex digit, which PercentDecoded tests before it combines
// two digits.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%XX" triplets decoded; anything else is kept as it stands.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The length test keeps both digits inside the text: "%2F" gives 2 * 16 + 15 = 47, a slash,
    // while a trailing "%2" is copied as it is.
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// Splits at '&' first and decodes afterwards, so an encoded "%26" inside a value does not start a
// new pair. A name without '=' gets an empty value: "uploads&partNumber=2" gives ("uploads", "")
// and ("partNumber", "2").
std::vector<std::pair<std::string, std::string>> QueryPairs(const std::string& query) {
  std::vector<std::pair<std::string, std::string>> pairs;
  size_t at = 0;
  while (at <= query.size()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string piece = query.substr(at, end - at);
    if (!piece.empty()) {
      const auto equals = piece.find('=');
      pairs.emplace_back(PercentDecoded(piece.substr(0, equals)),
                         equals == std::string::npos ? std::string() : PercentDecoded(piece.substr(equals + 1)));
    }
    // After the last piece this is one past the query's size, which ends the loop.
    at = end + 1;
  }
  return pairs;
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// MD5 of a file range as Base64; empty when the range cannot be read whole.
std::string Md5Base64OfFileRange(const std::string& path, int64_t offset, int64_t length) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  in.seekg(offset);
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  EVP_DigestInit_ex(context, EVP_md5(), nullptr);
  std::vector<char> buffer(1 << 20);
  int64_t left = length;
  // Reads in blocks of 1 MiB, so memory use does not grow with the range. A file that ends early
  // fails the stream with some of the range left over, and that remainder is what makes the result
  // empty below.
  while (left > 0 && in) {
    const auto want = static_cast<std::streamsize>(std::min<int64_t>(left, static_cast<int64_t>(buffer.size())));
    in.read(buffer.data(), want);
    EVP_DigestUpdate(context, buffer.data(), static_cast<size_t>(in.gcount()));
    left -= in.gcount();
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  EVP_DigestFinal_ex(context, digest.data(), &size);
  EVP_MD_CTX_free(context);
  if (left != 0) return {};
  return Base64Encode(digest.data(), size);
}

// A blank or a control character would split the request line or start a header of its own.
bool IsSafeUrl(const std::string& url) {
  return std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
}

// Posts the callback to the pool instead of calling it here, so it never runs inside the caller's
// own call. Parsing an empty text fills the headers with the same "-1" code that a reply without
// an HTTP status line gets.
void ReportTransportFailure(CIoServicePool* pool, HttpResponseCallback callback) {
  boost::asio::post(pool->GetService(), [callback = std::move(callback)] {
    std::map<std::string, std::string> headers;
    CHttp::ParseResponseHeader("", headers);
    if (callback) callback(std::move(headers), nullptr, 0);
  });
}

}  // namespace

CHttp::CHttp(const std::string& accessKeyId, const std::string& accessKeySecret)
    : pool_(GetIoService()), accessKeyId_(accessKeyId), accessKeySecret_(accessKeySecret) {}

void CHttp::Get(const std::string& url, HttpResponseCallback callback) {
  Request("GET", url, "", "", std::move(callback), false, 0, 0);
}

void CHttp::Delete(const std::string& url, HttpResponseCallback callback) {
  Request("DELETE", url, "", "", std::move(callback), false, 0, 0);
}

// With bodyIsData the body is the content itself; otherwise it is the path of a file, sent whole
// because offset and length are both 0.
void CHttp::Post(const std::string& url, const std::string& body, HttpResponseCallback callback, bool bodyIsData) {
  Request("POST", url, body, "", std::move(callback), bodyIsData, 0, 0);
}

// For a file body, fileLength 0 means everything from fileOffset to the end of the file.
void CHttp::Put(const std::string& url, const std::string& body, const std::string& contentType,
                HttpResponseCallback callback, bool bodyIsData, int64_t fileOffset, int64_t fileLength) {
  Request("PUT", url, body, contentType, std::move(callback), bodyIsData, fileOffset, fileLength);
}

void CHttp::Request(const std::string& verb, const std::string& url, const std::string& body,
                    const std::string& contentType, HttpResponseCallback callback, bool bodyIsData, int64_t fileOffset,
                    int64_t fileLength) {
  if (!IsSafeUrl(url)) return ReportTransportFailure(pool_, std::move(callback));
  // An empty body counts as no body whatever bodyIsData says, so GET and DELETE end here.
  if (body.empty()) return Send(verb, url, contentType, std::move(callback), 0, "", {});
  if (bodyIsData) {
    // The bytes are copied into a buffer the request owns, since the caller's string is only
    // borrowed for this call.
    HttpBodyBytes bytes{std::unique_ptr<char[]>(new char[body.size()]), body.size()};
    std::memcpy(bytes.data.get(), body.data(), body.size());
    return Send(verb, url, contentType, std::move(callback), static_cast<int64_t>(body.size()), Md5Base64(body),
                std::move(bytes));
  }
  const int64_t size = GetFileLength(body);
  // For a 10 MiB file with offset 4 MiB and length 0 this gives the remaining 6 MiB.
  const int64_t length = fileLength == 0 ? size - fileOffset : fileLength;
  if (size < 0 || fileOffset < 0 || length < 0 || fileOffset + length > size) {
    return ReportTransportFailure(pool_, std::move(callback));  // missing or short file
  }
  // The limit is inclusive: exactly 16 MiB is still read into memory, where one call yields both
  // the bytes and their digest.
  if (length <= kInlineFileBody) {
    auto read = ReadDigestedFileRange(body, fileOffset, length);
    if (!read) return ReportTransportFailure(pool_, std::move(callback));
    return Send(verb, url, contentType, std::move(callback), length, read->contentMd5, std::move(read->bytes));
  }
  // A streamed file is read twice, here for the digest and again while sending, because the
  // Content-Md5 header goes out before the body. The file must stay unchanged until the request
  // has been written, or digest and body disagree.
  const std::string systemPath = win32::ToSystemPath(win32::AnsiToWide(body));
  const std::string contentMd5 = Md5Base64OfFileRange(systemPath, fileOffset, length);
  if (contentMd5.empty()) return ReportTransportFailure(pool_, std::move(callback));
  Send(verb, url, contentType, std::move(callback), length, contentMd5, HttpFileBody{systemPath, fileOffset, length});
}

// The digest is sent as given and not computed again, so it must belong to exactly these bytes.
// The empty content type leaves BuildRequest's default in place.
void CHttp::PutDigested(const std::string& url, DigestedFileBody body, HttpResponseCallback callback) {
  if (!IsSafeUrl(url)) return ReportTransportFailure(pool_, std::move(callback));
  const auto length = static_cast<int64_t>(body.bytes.size);
  Send("PUT", url, "", std::move(callback), length, body.contentMd5, std::move(body.bytes));
}

void CHttp::Send(const std::string& verb, const std::string& url, const std::string& contentType,
                 HttpResponseCallback callback, int64_t bodyLength, const std::string& contentMd5,
                 HttpRequestBody body) {
  const std::string authority = GetTextBetween(url, "://", "/");
  const bool secure = url.rfind("https://", 0) == 0;
  const std::string port = GetUrlPort(url);
  const std::string host = authority.substr(0, authority.find(':'));
  // The search starts behind "://" so that a host name that also occurs in the scheme is not found
  // there.
  const auto authorityAt = url.find(authority, url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
  const std::string resource = url.substr(authorityAt + authority.size());
  std::string request = BuildRequest(verb, authority, resource, contentType, bodyLength, contentMd5, GetGmtDateText());
  // The reply handler captures the callback but not this object, so handling a reply does not need
  // the CHttp to be still alive.
  auto client = std::make_shared<CHttpClient>(
      pool_->GetService(),
      [callback = std::move(callback)](CHttpClient*, std::unique_ptr<char[]> replyBody, std::string text, int length) {
        OnResponse(std::move(replyBody), text, length, callback);
      });
  client->Start(secure ? 1 : 0, host, port, std::move(request), std::move(body));
}

// Builds the resource text that is signed; it has to match what the server derives from the
// request. Authority "b.localhost:8080" with "/dir/a%20b?uploadId=7&partNumber=2" gives "/b/dir/a
// b?partNumber=2&uploadId=7".
std::string CHttp::CanonicalResource(const std::string& authority, const std::string& resource) {
  const std::string path = resource.substr(0, resource.find('?'));
  const std::string query = resource.find('?') == std::string::npos ? "" : resource.substr(resource.find('?') + 1);
  const std::string label = authority.substr(0, authority.find('.'));
  // The first label of the host is taken as the bucket, except for the plain service names, where
  // the path stands alone.
  std::string canonical = (label == "oss" || label == "oss-internal") ? "" : "/" + label;
  canonical += path.empty() ? "/" : PercentDecoded(path);

  const auto pairs = QueryPairs(query);
  auto find = [&](const char* name) -> const std::pair<std::string, std::string>* {
    for (const auto& pair : pairs) {
      if (pair.first == name) return &pair;
    }
    return nullptr;
  };
  // Starts with the question mark, so a size above 1 means that something was appended.
  std::string subResources = "?";
  auto append = [&](const std::string& text) {
    if (subResources.size() > 1) subResources += "&";
    subResources += text;
  };
  // These checks run in alphabetical order, whatever order the URL uses. Parameters not named
  // here, such as max-keys or marker, are sent but stay out of the signature.
  if (find("acl")) append("acl");
  if (find("delete")) append("delete");
  if (const auto* part = find("partNumber")) append("partNumber=" + part->second);
  if (const auto* upload = find("uploadId")) append("uploadId=" + upload->second);
  if (find("uploads")) append("uploads");
  if (subResources.size() > 1) canonical += subResources;
  return canonical;
}

std::string CHttp::BuildRequest(const std::string& verb, const std::string& authority, const std::string& resource,
                                const std::string& contentType, int64_t bodyLength, const std::string& contentMd5,
                                const std::string& date) const {
  const std::string path = resource.empty() ? "/" : resource;
  std::map<std::string, std::string> headers;
  headers["Date"] = date;
  headers["Content-Type"] = "application/octet-stream";
  headers["Content-Length"] = std::to_string(bodyLength);
  // Left empty without a body; the loop that writes the headers then drops the line, while the
  // signed text keeps an empty line in its place.
  headers["Content-Md5"] = bodyLength > 0 ? contentMd5 : "";
  if (!contentType.empty()) headers["Content-Type"] = contentType;

  const std::string canonical = CanonicalResource(authority, path);
  headers["Authorization"] =
      "OSS " + accessKeyId_ + ":" + ComputeSignature(verb, canonical, headers["Content-Md5"], headers);

  std::string text = verb + " " + path + " HTTP/1.1\r\n";
  for (const auto& [key, value] : headers) {
    if (!value.empty()) text += key + ": " + value + "\r\n";
  }
  // Host is added after signing and is not part of the signed text. The blank line ends the
  // header, and the body follows it.
  text += "Host: " + authority + "\r\n\r\n";
  return text;
}

// Signs verb, digest, type, date and resource, with a line break after each but the last. Type and
// date come from the same map the request is written from, so the signed and the sent values
// cannot drift apart.
std::string CHttp::ComputeSignature(const std::string& verb, const std::string& canonicalResource,
                                    const std::string& contentMd5,
                                    const std::map<std::string, std::string>& headers) const {
  auto value = [&](const char* key) {
    auto it = headers.find(key);
    return it == headers.end() ? std::string() : it->second;
  };
  std::string toSign = verb + "\n" + contentMd5 + "\n" + value("Content-Type") + "\n" + value("Date") + "\n";
  // The map is sorted by name, which gives the "x-oss-" lines a fixed order.
  for (const auto& [key, text] : headers) {
    const std::string lower = Lower(key);
    if (lower.find("x-oss-") != std::string::npos) toSign += lower + ":" + text + "\n";
  }
  toSign += canonicalResource;
  return HmacSha1Base64(accessKeySecret_, toSign);
}

void CHttp::OnResponse(std::unique_ptr<char[]> body, const std::string& text, int length,
                       const HttpResponseCallback& callback) {
  std::map<std::string, std::string> headers;
  ParseResponseHeader(text, headers);
  // The conversion also changes length, so the callback gets the size of the converted text, while
  // the "Length" entry in the headers keeps the size the server declared.
  if (body && ReplyDeclaresUtf8(text)) body = Utf8BufferToAnsi(body.get(), length);
  if (callback) callback(std::move(headers), std::move(body), length);
}

// Adds to the map without clearing it. Text without "HTTP" yields just the code "-1".
void CHttp::ParseResponseHeader(const std::string& text, std::map<std::string, std::string>& headers) {
  if (text.find("HTTP") == std::string::npos) {
    headers["responeCode"] = "-1";
    return;
  }
  // The code lies between the first two blanks: "HTTP/1.1 200 OK" gives "200".
  const auto firstBlank = text.find(' ');
  const auto secondBlank = text.find(' ', firstBlank + 1);
  headers["responeCode"] =
      firstBlank == std::string::npos ? "" : text.substr(firstBlank + 1, secondBlank - firstBlank - 1);

  // Every "name: value\r\n", where the name is the run of word characters right before the
  // colon (so "Content-Length" is stored under "Length"); a later line replaces an earlier one.
  size_t from = 0;
  while (true) {
    size_t colon = text.find(": ", from);
    bool matched = false;
    // Tries one ": " after another until one has a name before it and a value ended by "\r\n"; a
    // last line without that ending is not stored.
    while (colon != std::string::npos) {
      size_t start = colon;
      while (start > from && IsWordChar(text[start - 1])) --start;
      const size_t valueStart = colon + 2;
      const size_t valueEnd = text.find_first_of("\r\n", valueStart);
      if (start < colon && valueEnd != std::string::npos && text.compare(valueEnd, 2, "\r\n") == 0) {
        headers[text.substr(start, colon - start)] = text.substr(valueStart, valueEnd - valueStart);
        // Continuing behind the whole line keeps a ": " inside a value from being read as another
        // header.
        from = valueEnd + 2;
        matched = true;
        break;
      }
      colon = text.find(": ", colon + 1);
    }
    if (!matched) return;
  }
}

std::string GetUrlPort(const std::string& url) {
  std::string rest = url;
  const bool secure = rest.rfind("https://", 0) == 0;
  if (secure) {
    rest.erase(0, 8);
  } else if (rest.rfind("http://", 0) == 0) {
    rest.erase(0, 7);
  }
  const std::string authority = rest.substr(0, rest.find('/'));
  const auto colon = authority.find(':');
  if (colon != std::string::npos) return authority.substr(colon + 1);
  return secure ? "443" : "80";
}

// Takes the UTF-8 size in length and leaves the converted size there. The buffer holds one byte
// more, a terminating zero that length does not count.
std::unique_ptr<char[]> Utf8BufferToAnsi(const char* utf8, int& length) {
  const std::string ansi = Utf8ToAnsi(std::string(utf8, static_cast<size_t>(length)));
  auto buffer = std::make_unique<char[]>(ansi.size() + 1);
  std::memcpy(buffer.get(), ansi.data(), ansi.size());
  buffer[ansi.size()] = '\0';
  length = static_cast<int>(ansi.size());
  return buffer;
}

// Matches just these two spellings, anywhere in the header text; a reply with another form is
// passed on unconverted.
bool ReplyDeclaresUtf8(const std::string& header) {
  return header.find("charset=UTF-8") != std::string::npos || header.find("charset=utf-8") != std::string::npos;
}
