// The request signature and the request bytes of the signed front end, checked against the
// worked example of the service's documentation and against the store's own signer.
#include "cloud/http.h"
#include "tools/devserver/oss/store_signature.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

constexpr const char* kDocSecret = "OtxrzxIsfpFjA7SwPzILwy8Bw21TLhquhboDYROV";

// PUT /nelson to bucket oss-example with Content-MD5, Content-Type text/html, the Date below and
// the headers X-OSS-Meta-Author: foo@bar.com and X-OSS-Magic: abracadabra.
TEST(Signature, MatchesTheDocumentedExample) {
  CHttp http("44CF9590006BF252F707", kDocSecret);
  const std::map<std::string, std::string> headers = {
      {"Content-Md5", "ODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM="},
      {"Content-Type", "text/html"},
      {"Date", "Thu, 17 Nov 2005 18:49:58 GMT"},
      {"X-OSS-Magic", "abracadabra"},
      {"X-OSS-Meta-Author", "foo@bar.com"},
  };
  EXPECT_EQ(http.ComputeSignature("PUT", "/oss-example/nelson", headers.at("Content-Md5"), headers),
            "26NBxoKdsyly4EDv6inkoDft/yA=");
}

TEST(Signature, StoreSignerAgreesOnTheDocumentedExample) {
  boost::beast::http::request<boost::beast::http::string_body> request{boost::beast::http::verb::put, "/nelson", 11};
  request.set("Content-MD5", "ODBGOERFMDMzQTczRUY3NUE3NzA5QzdFNUYzMDQxNEM=");
  request.set("Content-Type", "text/html");
  request.set("Date", "Thu, 17 Nov 2005 18:49:58 GMT");
  request.set("X-OSS-Meta-Author", "foo@bar.com");
  request.set("X-OSS-Magic", "abracadabra");
  const std::string resource = devserver::oss::CanonicalResource("oss-example", "nelson", {});
  EXPECT_EQ(devserver::oss::SignV1(kDocSecret, devserver::oss::StringToSign(request, resource)),
            "26NBxoKdsyly4EDv6inkoDft/yA=");
}

TEST(Signature, CanonicalResourceKeepsOnlySignedSubResources) {
  struct Case {
    const char* authority;
    const char* resource;
    const char* canonical;
  } cases[] = {
      {"bkt.oss-cn-hangzhou.aliyuncs.com", "/", "/bkt/"},
      {"bkt.localhost:8080", "/?max-keys=100&prefix=a%2Fb&delimiter=%2F&marker=x", "/bkt/"},
      {"bkt.localhost", "/obj.bin?uploadId=U1&partNumber=3", "/bkt/obj.bin?partNumber=3&uploadId=U1"},
      {"bkt.localhost", "/?delete", "/bkt/?delete"},
      {"bkt.localhost", "/big.iso?uploads", "/bkt/big.iso?uploads"},
      {"bkt.localhost", "/a.txt?acl", "/bkt/a.txt?acl"},
      {"oss.aliyuncs.com", "/bkt/a.txt", "/bkt/a.txt"},
      {"oss-internal.aliyuncs.com", "/bkt/a.txt", "/bkt/a.txt"},
      // An encoded name is signed decoded; a "?" or "partNumber=" inside a name is no sub-resource.
      {"bkt.localhost", "/%E4%B8%AD%20a%26b.txt", "/bkt/中 a&b.txt"},
      {"bkt.localhost", "/x%3FpartNumber%3D2.txt", "/bkt/x?partNumber=2.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CHttp::CanonicalResource(c.authority, c.resource), c.canonical) << c.resource;
  }
}

TEST(Signature, GetRequestIsByteExact) {
  CHttp http("id1", "secret1");
  const std::string date = "Tue, 01 Dec 2026 08:00:00 GMT";
  const std::string text =
      http.BuildRequest("GET", "bkt.localhost:9000", "/?max-keys=10&prefix=&delimiter=%2F", "", 0, "", date);
  const std::map<std::string, std::string> signed_ = {{"Content-Type", "application/octet-stream"}, {"Date", date}};
  const std::string signature = http.ComputeSignature("GET", "/bkt/", "", signed_);
  EXPECT_EQ(text,
            "GET /?max-keys=10&prefix=&delimiter=%2F HTTP/1.1\r\n"
            "Authorization: OSS id1:" +
                signature +
                "\r\n"
                "Content-Length: 0\r\n"
                "Content-Type: application/octet-stream\r\n"
                "Date: " +
                date +
                "\r\n"
                "Host: bkt.localhost:9000\r\n\r\n");
  // The signed text has an empty Content-MD5 line.
  EXPECT_EQ(signature, devserver::oss::SignV1("secret1", "GET\n\napplication/octet-stream\n" + date + "\n/bkt/"));
}

TEST(Signature, PutRequestCarriesLengthMd5AndType) {
  CHttp http("id1", "secret1");
  const std::string date = "Tue, 01 Dec 2026 08:00:00 GMT";
  const std::string md5 = "XrY7u+Ae7tCTyyK7j1rNww==";
  const std::string text = http.BuildRequest("PUT", "bkt.localhost", "/a.txt", "text/plain", 11, md5, date);
  const std::string signature =
      devserver::oss::SignV1("secret1", "PUT\n" + md5 + "\ntext/plain\n" + date + "\n/bkt/a.txt");
  EXPECT_EQ(text,
            "PUT /a.txt HTTP/1.1\r\n"
            "Authorization: OSS id1:" +
                signature +
                "\r\n"
                "Content-Length: 11\r\n"
                "Content-Md5: " +
                md5 +
                "\r\n"
                "Content-Type: text/plain\r\n"
                "Date: " +
                date +
                "\r\n"
                "Host: bkt.localhost\r\n\r\n");
}

TEST(Signature, UrlPorts) {
  EXPECT_EQ(GetUrlPort("http://b.localhost:8080/x"), "8080");
  EXPECT_EQ(GetUrlPort("http://b.example.com/x"), "80");
  EXPECT_EQ(GetUrlPort("https://b.example.com"), "443");
  EXPECT_EQ(GetUrlPort("http://b.example.com/?marker=https://x:1"), "80");
}

TEST(ReplyHeader, ParsedAsTheFrontEndReadsIt) {
  std::map<std::string, std::string> headers;
  CHttp::ParseResponseHeader(
      "HTTP/1.1 403 Forbidden\r\nContent-Length: 12\r\nETag: \"AB\"\r\nDate: Thu, 17 Nov 2005 18:49:58 GMT\r\n"
      "x-oss-request-id: 1\r\nETag: \"CD\"\r\n\r\n",
      headers);
  EXPECT_EQ(headers["responeCode"], "403");
  EXPECT_EQ(headers["Length"], "12");
  EXPECT_EQ(headers["ETag"], "\"CD\"");  // a later line replaces an earlier one
  EXPECT_EQ(headers["Date"], "Thu, 17 Nov 2005 18:49:58 GMT");
  EXPECT_EQ(headers["id"], "1");

  for (const char* tag : {"RESOLVERERR", "CONNECTERR", "SHAKEERR", "WRITEERR", "HEADREADERR", "CONTENTREADERR"}) {
    std::map<std::string, std::string> failed;
    CHttp::ParseResponseHeader(tag, failed);
    EXPECT_EQ(failed, (std::map<std::string, std::string>{{"responeCode", "-1"}})) << tag;
  }
}

}  // namespace
