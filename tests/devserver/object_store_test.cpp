// The local object store's own checks, driven with requests signed by its own signer.
#include "tests/support/temp_home.h"
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/store_crypto.h"
#include "tools/devserver/oss/store_signature.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

namespace http = boost::beast::http;
using devserver::oss::Request;
using devserver::oss::Response;

constexpr const char* kKeyId = "LTAItestkey0001";
constexpr const char* kSecret = "testsecret/0001+abc";
constexpr const char* kBucket = "qx-test";

// A store in a temporary folder that knows one access key.
struct LocalStore {
  qxtest::TempDir dir;
  devserver::oss::ObjectStore store{dir.path() / "store", {{kKeyId, kSecret}}};
};

std::string DateAt(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

Request Signed(http::verb verb, const std::string& target, const std::string& body, const std::string& key,
               std::time_t when = std::time(nullptr), const char* secret = kSecret) {
  Request request{verb, target, 11};
  request.set(http::field::host, std::string(kBucket) + ".localhost:1");
  request.set(http::field::date, DateAt(when));
  request.set(http::field::content_type, "application/octet-stream");
  if (!body.empty()) request.set(http::field::content_md5, devserver::oss::Base64(devserver::oss::Md5Raw(body)));
  request.body() = body;
  request.prepare_payload();
  const std::string resource = devserver::oss::CanonicalResource(kBucket, key, {});
  request.set(http::field::authorization,
              std::string("OSS ") + kKeyId + ":" +
                  devserver::oss::SignV1(secret, devserver::oss::StringToSign(request, resource)));
  return request;
}

std::string CodeOf(const Response& response) {
  const std::string& body = response.body();
  const auto start = body.find("<Code>");
  if (start == std::string::npos) return {};
  return body.substr(start + 6, body.find("</Code>") - start - 6);
}

TEST(ObjectStore, ChecksSignatureDateAndDigest) {
  LocalStore local;
  auto& store = local.store;
  EXPECT_EQ(store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt"), kBucket).result_int(), 200);

  const Response wrongSecret =
      store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt", std::time(nullptr), "other"), kBucket);
  EXPECT_EQ(wrongSecret.result_int(), 403);
  EXPECT_EQ(CodeOf(wrongSecret), "SignatureDoesNotMatch");

  Request tampered = Signed(http::verb::put, "/a.txt", "abc", "a.txt");
  tampered.target("/b.txt");  // signed for another object
  EXPECT_EQ(CodeOf(store.Handle(tampered, kBucket)), "SignatureDoesNotMatch");

  const Response late = store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt", std::time(nullptr) - 16 * 60),
                                     kBucket);
  EXPECT_EQ(late.result_int(), 403);
  EXPECT_EQ(CodeOf(late), "RequestTimeTooSkewed");
  EXPECT_EQ(store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt", std::time(nullptr) - 14 * 60),
                         kBucket)
                .result_int(),
            200);

  Request badDigest = Signed(http::verb::put, "/a.txt", "abc", "a.txt");
  badDigest.body() = "abd";  // the digest (and signature) were made for other bytes
  const Response digest = store.Handle(badDigest, kBucket);
  EXPECT_EQ(digest.result_int(), 400);
  EXPECT_EQ(CodeOf(digest), "InvalidDigest");

  Request unsigned_{http::verb::put, "/a.txt", 11};
  EXPECT_EQ(CodeOf(store.Handle(unsigned_, kBucket)), "AccessDenied");
  // Objects are public to read.
  Request publicGet{http::verb::get, "/a.txt", 11};
  const Response got = store.Handle(publicGet, kBucket);
  EXPECT_EQ(got.result_int(), 200);
  EXPECT_EQ(got.body(), "abc");
}

TEST(ObjectStore, KeysNeverNameAPathOfTheirOwn) {
  LocalStore local;
  for (const std::string key : {"../../escape.txt", "..", "a/../../b", "%2e%2e/x"}) {
    const std::string target = "/" + key;
    bool ok = true;
    const std::string decoded = devserver::oss::PercentDecode(key, ok);
    const Response response = local.store.Handle(Signed(http::verb::put, target, "x", decoded), kBucket);
    EXPECT_EQ(response.result_int(), 200) << key;
    const auto path = local.store.PathOfObject(kBucket, decoded);
    EXPECT_EQ(path.lexically_normal().string().rfind((local.dir.path() / "store").string(), 0), 0u) << key;
    EXPECT_TRUE(std::filesystem::exists(path)) << key;
  }
  EXPECT_FALSE(std::filesystem::exists(local.dir.path() / "escape.txt"));
  const Response control = local.store.Handle(Signed(http::verb::put, "/a%0Ab", "x", "a\nb"), kBucket);
  EXPECT_EQ(CodeOf(control), "InvalidObjectName");
}

TEST(ObjectStore, ObjectsOutliveTheStore) {
  qxtest::TempDir dir;
  {
    devserver::oss::ObjectStore store(dir.path(), {{kKeyId, kSecret}});
    ASSERT_EQ(store.Handle(Signed(http::verb::put, "/kept.txt", "kept", "kept.txt"), kBucket).result_int(), 200);
  }
  devserver::oss::ObjectStore reopened(dir.path(), {{kKeyId, kSecret}});
  EXPECT_TRUE(reopened.HasObject(kBucket, "kept.txt"));
}

}  // namespace
