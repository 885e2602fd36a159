// The local object store's own checks, driven with requests signed by its own signer.
#include "tests/support/temp_home.h"
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/store_crypto.h"
#include "tools/devserver/oss/store_signature.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <ctime>

namespace {

namespace http = boost::beast::http;
using devserver::oss::Request;
using devserver::oss::Response;

// These three values are shared by the whole file: the key pair goes into each store the tests
// build and into the Authorization header made by `Sign`, so an accepted request proves that both
// ends worked from the same secret.
constexpr const char* kKeyId = "LTAItestkey0001";
constexpr const char* kSecret = "testsecret/0001+abc";
constexpr const char* kBucket = "qx-test";

// A store in a temporary folder that knows one access key.
struct LocalStore {
  // Declared before `store` because members are built in order and destroyed in reverse: the
  // folder exists when the store opens its root, and the store is gone before the folder is.
  qxtest::TempDir dir;
  devserver::oss::ObjectStore store{dir.path() / "store", {{kKeyId, kSecret}}};
};

// Formats a time as an HTTP date in UTC, for example "Tue, 05 Mar 2024 14:07:31 GMT". That is 29
// characters, well within the 64-byte buffer. The tests shift `when` into the past to present a
// stale date.
std::string DateAt(std::time_t when) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

// Signs `request` (again) as it now stands.
void Sign(Request& request, const std::string& key, const devserver::oss::QueryList& subResources = {},
          const char* secret = kSecret) {
  // `key` is the object's decoded name, not the request target, and an empty key stands for the
  // bucket itself. Query parameters count towards the signature only if the caller lists them in
  // `subResources`.
  const std::string resource = devserver::oss::CanonicalResource(kBucket, key, subResources);
  // `set` replaces an earlier Authorization header, so a request can be signed again after it is
  // changed. The string to sign is read from the request, so headers that count must be in place
  // before this call.
  request.set(http::field::authorization,
              std::string("OSS ") + kKeyId + ":" +
                  devserver::oss::SignV1(secret, devserver::oss::StringToSign(request, resource)));
}

// Builds a complete request and signs it as the last step. The target is sent as given while `key`
// and `subResources` are what gets signed, so the caller has to keep the two in agreement, or make
// them differ on purpose to provoke a refusal. The default time is taken afresh at each call.
Request SignedWith(http::verb verb, const std::string& target, const std::string& body, const std::string& key,
                   const devserver::oss::QueryList& subResources, std::time_t when = std::time(nullptr),
                   const char* secret = kSecret) {
  Request request{verb, target, 11};
  request.set(http::field::host, std::string(kBucket) + ".localhost:1");
  request.set(http::field::date, DateAt(when));
  request.set(http::field::content_type, "application/octet-stream");
  // Content-MD5 carries the 16 raw digest bytes in Base64, not their hex form. A request with an
  // empty body goes without the header.
  if (!body.empty()) request.set(http::field::content_md5, devserver::oss::Base64(devserver::oss::Md5Raw(body)));
  request.body() = body;
  // Sets Content-Length from the body, so it has to follow the assignment of the body.
  request.prepare_payload();
  Sign(request, key, subResources, secret);
  return request;
}

// The short form for requests without signed sub-resources. Parameters such as `prefix` or
// `max-keys` may still stand in the target; they are then sent but left out of the signature.
Request Signed(http::verb verb, const std::string& target, const std::string& body, const std::string& key,
               std::time_t when = std::time(nullptr), const char* secret = kSecret) {
  return SignedWith(verb, target, body, key, {}, when, secret);
}

std::string Header(const Response& response, http::field name) {
  auto it = response.find(name);
  return it == response.end() ? "<none>" : std::string(it->value());
}

// The keys a listing names, in order.
std::string KeysOf(const Response& response) {
  // Each key is followed by a semicolon, so a listing of k1 and k2 gives "k1;k2;" and an empty
  // listing gives "". The 5 skips the length of "<Key>". Names are taken as they stand in the XML,
  // without unescaping.
  std::string keys;
  const std::string& body = response.body();
  for (size_t at = body.find("<Key>"); at != std::string::npos; at = body.find("<Key>", at + 1))
    keys += body.substr(at + 5, body.find("</Key>", at) - at - 5) + ";";
  return keys;
}

// Returns the error code from an XML error body, or an empty string if there is none, so comparing
// with an expected code also fails cleanly on a success reply. The 6 is the length of "<Code>".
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

  // The key id is a known one and only the secret differs, so the refusal comes from comparing
  // signatures and not from looking up the key.
  const Response wrongSecret =
      store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt", std::time(nullptr), "other"), kBucket);
  EXPECT_EQ(wrongSecret.result_int(), 403);
  EXPECT_EQ(CodeOf(wrongSecret), "SignatureDoesNotMatch");

  Request tampered = Signed(http::verb::put, "/a.txt", "abc", "a.txt");
  tampered.target("/b.txt");  // signed for another object
  EXPECT_EQ(CodeOf(store.Handle(tampered, kBucket)), "SignatureDoesNotMatch");

  // 16 minutes is refused here and 14 minutes is accepted below, which places the store's limit
  // for an old date between the two.
  const Response late =
      store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt", std::time(nullptr) - 16 * 60), kBucket);
  EXPECT_EQ(late.result_int(), 403);
  EXPECT_EQ(CodeOf(late), "RequestTimeTooSkewed");
  EXPECT_EQ(store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt", std::time(nullptr) - 14 * 60), kBucket)
                .result_int(),
            200);

  // The replacement body has the same length, so Content-Length stays right and the Content-MD5
  // header is what no longer fits. The expected code is the digest's own, not a signature error.
  Request badDigest = Signed(http::verb::put, "/a.txt", "abc", "a.txt");
  badDigest.body() = "abd";  // the digest (and signature) were made for other bytes
  const Response digest = store.Handle(badDigest, kBucket);
  EXPECT_EQ(digest.result_int(), 400);
  EXPECT_EQ(CodeOf(digest), "InvalidDigest");

  // With no Authorization header at all the code is AccessDenied, distinct from the one for a
  // signature that is present but wrong.
  Request unsigned_{http::verb::put, "/a.txt", 11};
  EXPECT_EQ(CodeOf(store.Handle(unsigned_, kBucket)), "AccessDenied");
  // Objects are public to read.
  Request publicGet{http::verb::get, "/a.txt", 11};
  // Besides public reading, this shows that the refused "abd" upload and the unsigned empty one,
  // both sent after the last accepted PUT, did not replace the content.
  const Response got = store.Handle(publicGet, kBucket);
  EXPECT_EQ(got.result_int(), 200);
  EXPECT_EQ(got.body(), "abc");
}

// Stores objects whose names look like climbing paths. They are legal names, so the PUT must
// succeed, yet the file has to end up under the store's root.
TEST(ObjectStore, KeysNeverNameAPathOfTheirOwn) {
  LocalStore local;
  for (const std::string key : {"../../escape.txt", "..", "a/../../b", "%2e%2e/x"}) {
    const std::string target = "/" + key;
    bool ok = true;
    // The target carries the key as written, while signing and lookup use the decoded form:
    // "%2e%2e/x" becomes "../x".
    const std::string decoded = devserver::oss::PercentDecode(key, ok);
    const Response response = local.store.Handle(Signed(http::verb::put, target, "x", decoded), kBucket);
    EXPECT_EQ(response.result_int(), 200) << key;
    const auto path = local.store.PathOfObject(kBucket, decoded);
    // `lexically_normal` folds ".." in the text of the path, so a path that climbs out would lose
    // the root prefix. `rfind(prefix, 0)` can match only at position 0, which makes it a
    // starts-with test.
    EXPECT_EQ(path.lexically_normal().string().rfind((local.dir.path() / "store").string(), 0), 0u) << key;
    EXPECT_TRUE(std::filesystem::exists(path)) << key;
  }
  // Joined unchanged to a bucket folder directly below "store", "../../escape.txt" would land at
  // exactly this place.
  EXPECT_FALSE(std::filesystem::exists(local.dir.path() / "escape.txt"));
  // "%0A" decodes to a newline, and the request is signed for that decoded name, so the refusal
  // concerns the name and not the signature.
  const Response control = local.store.Handle(Signed(http::verb::put, "/a%0Ab", "x", "a\nb"), kBucket);
  EXPECT_EQ(CodeOf(control), "InvalidObjectName");
}

TEST(ObjectStore, ObjectsOutliveTheStore) {
  qxtest::TempDir dir;
  {
    // The inner scope destroys this store before the second one opens the same folder. What
    // `reopened` finds must therefore come from disk and not from memory.
    devserver::oss::ObjectStore store(dir.path(), {{kKeyId, kSecret}});
    ASSERT_EQ(store.Handle(Signed(http::verb::put, "/kept.txt", "kept", "kept.txt"), kBucket).result_int(), 200);
  }
  devserver::oss::ObjectStore reopened(dir.path(), {{kKeyId, kSecret}});
  EXPECT_TRUE(reopened.HasObject(kBucket, "kept.txt"));
}

TEST(ObjectStore, HeadRepliesCarryNoBody) {
  LocalStore local;
  ASSERT_EQ(local.store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt"), kBucket).result_int(), 200);
  // A GET error would explain itself in XML; for HEAD the body must be empty and the length 0,
  // leaving the status to tell the client what happened.
  const Response missing = local.store.Handle(Request{http::verb::head, "/missing.txt", 11}, kBucket);
  EXPECT_EQ(missing.result_int(), 404);
  EXPECT_EQ(missing.body(), "");
  EXPECT_EQ(Header(missing, http::field::content_length), "0");
  // Here Content-Length describes the object, 3 bytes for "abc", although no body is sent. The
  // ETag must equal the one a GET gives.
  const Response found = local.store.Handle(Request{http::verb::head, "/a.txt", 11}, kBucket);
  EXPECT_EQ(found.result_int(), 200);
  EXPECT_EQ(found.body(), "");
  EXPECT_EQ(Header(found, http::field::content_length), "3");
  EXPECT_EQ(Header(found, http::field::etag),
            Header(local.store.Handle(Request{http::verb::get, "/a.txt", 11}, kBucket), http::field::etag));
  // Last-Modified is an HTTP date of this minute.
  const std::string modified = Header(found, http::field::last_modified);
  // 22 characters reach to the end of the minutes, as in "Tue, 05 Mar 2024 14:07", so the seconds
  // are left out of the comparison.
  EXPECT_EQ(modified.substr(0, 22), devserver::oss::HttpDateNow().substr(0, 22));
}

TEST(ObjectStore, ListingsKeepWholeSecondsAndReadPlusAsSpace) {
  LocalStore local;
  // In a path a "+" is a plus.
  for (const auto& [target, key] :
       {std::pair{"/a%20b.txt", "a b.txt"}, {"/a+b.txt", "a+b.txt"}, {"/a%20c.txt", "a c.txt"}})
    ASSERT_EQ(local.store.Handle(Signed(http::verb::put, target, "x", key), kBucket).result_int(), 200);
  // In a query, unlike in a path, "+" stands for a space and a literal plus is written "%2B". The
  // stored keys sort as "a b.txt", "a c.txt", "a+b.txt", since a space (0x20) comes before a plus
  // (0x2B). A marker is exclusive: "marker=a+b.txt" means "a b.txt" and leaves the two later keys.
  // Read as a literal plus, it would name the last key and leave nothing.
  struct Case {
    std::string query;
    std::string keys;
  } cases[] = {
      {"prefix=a+b.txt", "a b.txt;"},
      {"prefix=a%20b", "a b.txt;"},
      {"prefix=a%2Bb", "a+b.txt;"},
      {"marker=a+b.txt", "a c.txt;a+b.txt;"},
      {"marker=a+c.txt&max-keys=1", "a+b.txt;"},
  };
  for (const auto& c : cases) {
    // The empty key signs for the bucket itself; the listing parameters are not part of the
    // signature.
    const Response listing = local.store.Handle(Signed(http::verb::get, "/?" + c.query, "", ""), kBucket);
    EXPECT_EQ(listing.result_int(), 200) << c.query;
    EXPECT_EQ(KeysOf(listing), c.keys) << c.query;
  }
  const Response all = local.store.Handle(Signed(http::verb::get, "/", "", ""), kBucket);
  const std::string& body = all.body();
  const auto at = body.find("<LastModified>");
  ASSERT_NE(at, std::string::npos);
  // 14 is the length of "<LastModified>" and 19 that of a time such as "2024-03-05T14:07:31", so
  // the five characters that follow are the fraction and the zone.
  EXPECT_EQ(body.substr(at + 14 + 19, 5), ".000Z") << body.substr(at, 40);
  // "%zz" is not a hexadecimal pair, so the query cannot be decoded and the listing is refused as
  // a whole.
  const Response badTriplet = local.store.Handle(Signed(http::verb::get, "/?prefix=%zz", "", ""), kBucket);
  EXPECT_EQ(badTriplet.result_int(), 400);
  EXPECT_EQ(CodeOf(badTriplet), "InvalidURI");
}

// Walks through a multipart upload by hand: initiate, send one part, complete. The ETag in the
// completion's header, in its XML body and in a later HEAD must be the same.
TEST(ObjectStore, CompletedUploadsAnswerWithTheirETag) {
  LocalStore local;
  auto& store = local.store;
  const Response started =
      store.Handle(SignedWith(http::verb::post, "/big.bin?uploads", "", "big.bin", {{"uploads", ""}}), kBucket);
  ASSERT_EQ(started.result_int(), 200);
  const std::string& startBody = started.body();
  // 10 is the length of "<UploadId>". The id found here has to accompany each later request of
  // this upload, in the target and in the signed sub-resources.
  const auto idAt = startBody.find("<UploadId>") + 10;
  const std::string id = startBody.substr(idAt, startBody.find("</UploadId>") - idAt);
  const Response part = store.Handle(SignedWith(http::verb::put, "/big.bin?partNumber=1&uploadId=" + id, "part one",
                                                "big.bin", {{"partNumber", "1"}, {"uploadId", id}}),
                                     kBucket);
  ASSERT_EQ(part.result_int(), 200);
  // The completion names each part by its number and by the ETag the store returned when that part
  // was uploaded.
  const std::string list = "<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>" +
                           Header(part, http::field::etag) + "</ETag></Part></CompleteMultipartUpload>";
  const Response done = store.Handle(
      SignedWith(http::verb::post, "/big.bin?uploadId=" + id, list, "big.bin", {{"uploadId", id}}), kBucket);
  ASSERT_EQ(done.result_int(), 200);
  const std::string etag = Header(done, http::field::etag);
  EXPECT_NE(etag, "<none>");
  // The header value includes its double quotes, so it is escaped before being looked for in the
  // XML.
  EXPECT_NE(done.body().find("<ETag>" + devserver::oss::XmlEscape(etag) + "</ETag>"), std::string::npos);
  EXPECT_EQ(Header(store.Handle(Request{http::verb::head, "/big.bin", 11}, kBucket), http::field::etag), etag);
}

// Uploads `parts` as one multipart object `key`; the completion's answer.
Response UploadInParts(devserver::oss::ObjectStore& store, const std::string& key,
                       const std::vector<std::string>& parts) {
  const Response started =
      store.Handle(SignedWith(http::verb::post, "/" + key + "?uploads", "", key, {{"uploads", ""}}), kBucket);
  const std::string& startBody = started.body();
  const auto idAt = startBody.find("<UploadId>") + 10;
  const std::string id = startBody.substr(idAt, startBody.find("</UploadId>") - idAt);
  std::string list = "<CompleteMultipartUpload>";
  for (size_t i = 0; i < parts.size(); ++i) {
    // Part numbers start at 1, so `parts[0]` is sent and listed as part 1.
    const std::string number = std::to_string(i + 1);
    const Response part =
        store.Handle(SignedWith(http::verb::put, "/" + key + "?partNumber=" + number + "&uploadId=" + id, parts[i], key,
                                {{"partNumber", number}, {"uploadId", id}}),
                     kBucket);
    // An EXPECT, since GoogleTest's ASSERT macros return without a value and cannot be used in a
    // function that returns a Response.
    EXPECT_EQ(part.result_int(), 200);
    list += "<Part><PartNumber>" + number + "</PartNumber><ETag>" + Header(part, http::field::etag) + "</ETag></Part>";
  }
  list += "</CompleteMultipartUpload>";
  return store.Handle(SignedWith(http::verb::post, "/" + key + "?uploadId=" + id, list, key, {{"uploadId", id}}),
                      kBucket);
}

// Counts regular files at any depth. Directories add 0, so folders left empty do not disturb the
// expected numbers.
size_t FilesBelow(const std::filesystem::path& root) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) count += entry.is_regular_file();
  return count;
}

TEST(ObjectStore, AMultipartObjectIsItsPartsReadInOrderAcrossRestartsAndReplacement) {
  LocalStore local;
  // Three parts of different lengths and letters, so a part that is lost, swapped or cut short
  // changes the joined content.
  const std::vector<std::string> parts = {std::string(200 * 1024, 'a'), std::string(150 * 1024, 'b'), "tail"};
  const std::string whole = parts[0] + parts[1] + parts[2];
  // The ETag is the MD5 of the parts' binary MD5s and the count, as the service makes it.
  const std::string etag =
      "\"" +
      devserver::oss::Md5HexUpper(devserver::oss::Md5Raw(parts[0]) + devserver::oss::Md5Raw(parts[1]) +
                                  devserver::oss::Md5Raw(parts[2])) +
      "-3\"";
  ASSERT_EQ(Header(UploadInParts(local.store, "joined.bin", parts), http::field::etag), etag);
  {
    // Another store on the same folder (a restart) reads the same object.
    devserver::oss::ObjectStore restarted{local.dir.path() / "store", {{kKeyId, kSecret}}};
    // The first store is still alive and is asked the same questions, so both must give identical
    // answers from the one folder.
    for (auto* store : {&local.store, &restarted}) {
      const Response got = store->Handle(Request{http::verb::get, "/joined.bin", 11}, kBucket);
      EXPECT_EQ(got.body(), whole);
      EXPECT_EQ(Header(got, http::field::etag), etag);
      Request across{http::verb::get, "/joined.bin", 11};
      // The range runs from 204798 to 358401, both ends included: the last two bytes of the first
      // part, all 153600 of the second and "ta" from the third, 153604 in total. One reply thus
      // crosses both part boundaries.
      across.set(http::field::range, "bytes=" + std::to_string(200 * 1024 - 2) + "-" + std::to_string(350 * 1024 + 1));
      const Response ranged = store->Handle(across, kBucket);
      EXPECT_EQ(ranged.result_int(), 206);
      EXPECT_EQ(ranged.body(), whole.substr(200 * 1024 - 2, 150 * 1024 + 4));
    }
  }
  // Replaced by a plain PUT and then deleted, the object leaves no file behind.
  const size_t before = FilesBelow(local.dir.path() / "store");
  ASSERT_EQ(local.store.Handle(Signed(http::verb::put, "/joined.bin", "plain", "joined.bin"), kBucket).result_int(),
            200);
  EXPECT_EQ(local.store.Handle(Request{http::verb::get, "/joined.bin", 11}, kBucket).body(), "plain");
  // The three part files go and one file for the plain content comes; the count of other files
  // stays as it was.
  EXPECT_EQ(FilesBelow(local.dir.path() / "store"), before - 3 + 1);
  ASSERT_EQ(local.store.Handle(Signed(http::verb::delete_, "/joined.bin", "", "joined.bin"), kBucket).result_int(),
            204);
  EXPECT_EQ(FilesBelow(local.dir.path() / "store"), 0u);
}

TEST(ObjectStore, AReplyFromManyPartsHoldsOneFileOpenAtATimeAndOutlivesAReplacement) {
  LocalStore local;
  // More parts than this process may then have files open.
  std::vector<std::string> parts;
  // 80 parts exceed the limit of 64 open files set below. The letter changes from one part to the
  // next, so neighbours in the wrong order would show.
  for (int i = 0; i < 80; ++i) parts.push_back(std::string(100 * 1024, static_cast<char>('A' + i % 26)));
  std::string whole;
  for (const auto& part : parts) whole += part;
  ASSERT_EQ(UploadInParts(local.store, "many.bin", parts).result_int(), 200);

  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit few = before;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again without special rights.
  few.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  devserver::oss::RequestHead head{http::verb::get, "/many.bin", 11};
  devserver::oss::StringBodyReader noBody("");
  // This form of `Handle` puts the content into `delivery` as slices to be read later, instead of
  // into the response's body.
  devserver::oss::Delivery delivery;
  const Response answer = local.store.Handle(head, noBody, kBucket, delivery);
  // Restored before the next assertion, because a failing ASSERT leaves the test at once and the
  // low limit would then stay for the tests that follow in this process.
  setrlimit(RLIMIT_NOFILE, &before);
  ASSERT_EQ(answer.result_int(), 200);

  // Replaced before its reply is sent, the old version is still what the reply carries; its
  // parts go once the reply is done with them.
  ASSERT_EQ(local.store.Handle(Signed(http::verb::put, "/many.bin", "new", "many.bin"), kBucket).result_int(), 200);
  EXPECT_EQ(devserver::oss::ReadSlices(delivery.body), whole);
  // The 80 old parts are still on disk beside the files of the new object, because `delivery`
  // still holds slices of them.
  EXPECT_GT(FilesBelow(local.dir.path() / "store"), 80u);
  // Dropping the slices gives up the last hold on the old version, and its part files are removed
  // with it.
  delivery.body.clear();
  EXPECT_EQ(FilesBelow(local.dir.path() / "store"), 2u);  // the new object's data and description
}

TEST(ObjectStore, RangesAnswerWithTheirBytesOrInvalidRange) {
  LocalStore local;
  ASSERT_EQ(local.store.Handle(Signed(http::verb::put, "/digits", "0123456789", "digits"), kBucket).result_int(), 200);
  struct Case {
    std::string range;
    int status;
    std::string body;  // for 206 and 200
    std::string contentRange;
  } cases[] = {
      {"bytes=0-9", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=2-4", 206, "234", "bytes 2-4/10"},
      {"bytes=7-", 206, "789", "bytes 7-9/10"},
      {"bytes=-3", 206, "789", "bytes 7-9/10"},
      {"bytes=-30", 206, "0123456789", "bytes 0-9/10"},
      {"bytes=5-100", 206, "56789", "bytes 5-9/10"},
      {"bytes=10-", 416, "", "bytes */10"},
      {"bytes=10-12", 416, "", "bytes */10"},
      {"bytes=4-2", 416, "", "bytes */10"},
      {"bytes=0-1,3-4", 416, "", "bytes */10"},
      {"bytes=-0", 416, "", "bytes */10"},
      {"bytes=a-1", 416, "", "bytes */10"},
      {"items=0-1", 200, "0123456789", "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    Request get{http::verb::get, "/digits", 11};
    get.set(http::field::range, c.range);
    const Response answer = local.store.Handle(get, kBucket);
    EXPECT_EQ(answer.result_int(), c.status);
    EXPECT_EQ(Header(answer, http::field::content_range), c.contentRange);
    // A 416 reply has the error XML as its body, so its code is checked there instead of object
    // bytes.
    if (c.status == 416) {
      EXPECT_EQ(CodeOf(answer), "InvalidRange");
    } else {
      EXPECT_EQ(answer.body(), c.body);
    }
  }
  // HEAD honours the range as well: bytes 2 to 4 give a length of 3, with the body still empty.
  Request head{http::verb::head, "/digits", 11};
  head.set(http::field::range, "bytes=2-4");
  const Response headed = local.store.Handle(head, kBucket);
  EXPECT_EQ(headed.result_int(), 206);
  EXPECT_EQ(Header(headed, http::field::content_length), "3");
  EXPECT_EQ(headed.body(), "");
}

// The id of the upload a successful initiation started.
std::string UploadIdOf(const Response& started) {
  const std::string& body = started.body();
  const auto at = body.find("<UploadId>") + 10;
  return body.substr(at, body.find("</UploadId>") - at);
}

TEST(ObjectStore, OperationsItLacksAreNotImplementedAndChangeNothing) {
  LocalStore local;
  auto& store = local.store;
  ASSERT_EQ(store.Handle(Signed(http::verb::put, "/a.txt", "abc", "a.txt"), kBucket).result_int(), 200);
  // The copy header is added after the request was signed, and "x-oss-" headers are part of what
  // is signed, so `Sign` has to run again. Otherwise the signature would be refused before the
  // copy was considered.
  Request copy = Signed(http::verb::put, "/copy.txt", "", "copy.txt");
  copy.set("x-oss-copy-source", "/qx-test/a.txt");
  Sign(copy, "copy.txt");
  // Each request is signed correctly, sub-resources included, so that a 501 can only concern the
  // operation itself.
  struct Case {
    std::string name;
    Request request;
  } cases[] = {
      {"copy", copy},
      {"list uploads", SignedWith(http::verb::get, "/?uploads", "", "", {{"uploads", ""}})},
      {"acl", SignedWith(http::verb::get, "/a.txt?acl", "", "a.txt", {{"acl", ""}})},
      {"append",
       SignedWith(http::verb::post, "/a.txt?append&position=3", "def", "a.txt", {{"append", ""}, {"position", "3"}})},
      {"create bucket", Signed(http::verb::put, "/", "", "")},
      {"delete bucket", Signed(http::verb::delete_, "/", "", "")},
  };
  for (auto& c : cases) {
    const Response answer = store.Handle(c.request, kBucket);
    EXPECT_EQ(answer.result_int(), 501) << c.name;
    EXPECT_EQ(CodeOf(answer), "NotImplemented") << c.name;
  }
  EXPECT_FALSE(store.HasObject(kBucket, "copy.txt"));
  // The unchanged content shows that neither the append nor the bucket deletion had a partial
  // effect.
  EXPECT_EQ(store.Handle(Request{http::verb::get, "/a.txt", 11}, kBucket).body(), "abc");
}

TEST(ObjectStore, ListPartsNamesTheUploadedPartsInPages) {
  LocalStore local;
  auto& store = local.store;
  const std::string id = UploadIdOf(
      store.Handle(SignedWith(http::verb::post, "/big.bin?uploads", "", "big.bin", {{"uploads", ""}}), kBucket));
  // `extra` holds paging parameters, which go into the target but not into the signature;
  // `uploadId` goes into both.
  auto listParts = [&](const std::string& extra, const std::string& uploadId) {
    return store.Handle(
        SignedWith(http::verb::get, "/big.bin?uploadId=" + uploadId + extra, "", "big.bin", {{"uploadId", uploadId}}),
        kBucket);
  };
  // An upload without parts still gives a listing. The closing bracket in "<Part>" keeps the
  // search from matching "<PartNumber>".
  EXPECT_EQ(listParts("", id).body().find("<Part>"), std::string::npos);
  // Sent out of order on purpose: the pages below must follow the part numbers and not the order
  // of arrival.
  for (const char* number : {"2", "1", "3"})
    ASSERT_EQ(
        store
            .Handle(SignedWith(http::verb::put, "/big.bin?partNumber=" + std::string(number) + "&uploadId=" + id,
                               std::string("part ") + number, "big.bin", {{"partNumber", number}, {"uploadId", id}}),
                    kBucket)
            .result_int(),
        200);
  const Response first = listParts("&max-parts=2", id);
  ASSERT_EQ(first.result_int(), 200);
  const std::string& page = first.body();
  EXPECT_NE(page.find("<PartNumber>1</PartNumber>"), std::string::npos);
  EXPECT_NE(page.find("<PartNumber>2</PartNumber>"), std::string::npos);
  EXPECT_EQ(page.find("<PartNumber>3</PartNumber>"), std::string::npos);
  EXPECT_NE(page.find("<IsTruncated>true</IsTruncated>"), std::string::npos);
  EXPECT_NE(page.find("<NextPartNumberMarker>2</NextPartNumberMarker>"), std::string::npos);
  // Each part's content is like "part 1", which is 6 bytes.
  EXPECT_NE(page.find("<Size>6</Size>"), std::string::npos);
  // The marker is exclusive: 2, the value the first page gave as its next marker, resumes at part
  // 3.
  const Response rest = listParts("&part-number-marker=2", id);
  EXPECT_NE(rest.body().find("<PartNumber>3</PartNumber>"), std::string::npos);
  EXPECT_EQ(rest.body().find("<PartNumber>2</PartNumber>"), std::string::npos);
  EXPECT_NE(rest.body().find("<IsTruncated>false</IsTruncated>"), std::string::npos);

  const Response unknown = listParts("", "no-such-upload");
  EXPECT_EQ(unknown.result_int(), 404);
  EXPECT_EQ(CodeOf(unknown), "NoSuchUpload");
  EXPECT_EQ(CodeOf(listParts("&max-parts=0", id)), "InvalidArgument");
}

TEST(ObjectStore, SecondFormListingsPageWithASignedContinuationToken) {
  LocalStore local;
  for (const char* key : {"k1", "k2", "k3"})
    ASSERT_EQ(local.store.Handle(Signed(http::verb::put, std::string("/") + key, "x", key), kBucket).result_int(), 200);
  const Response first = local.store.Handle(Signed(http::verb::get, "/?list-type=2&max-keys=2", "", ""), kBucket);
  ASSERT_EQ(first.result_int(), 200);
  EXPECT_EQ(KeysOf(first), "k1;k2;");
  EXPECT_NE(first.body().find("<KeyCount>2</KeyCount>"), std::string::npos);
  const auto at = first.body().find("<NextContinuationToken>");
  ASSERT_NE(at, std::string::npos);
  // 23 is the length of "<NextContinuationToken>".
  const std::string token = first.body().substr(at + 23, first.body().find("</NextContinuationToken>") - at - 23);
  const std::string target = "/?list-type=2&max-keys=2&continuation-token=" + token;
  // Unlike `list-type` and `max-keys`, the continuation token belongs to the signed sub-resources.
  // Three keys at two a page leave just k3 for this one.
  const Response second =
      local.store.Handle(SignedWith(http::verb::get, target, "", "", {{"continuation-token", token}}), kBucket);
  EXPECT_EQ(second.result_int(), 200) << second.body();
  EXPECT_EQ(KeysOf(second), "k3;");
  // A token left out of the signature is refused, as the service refuses it.
  EXPECT_EQ(CodeOf(local.store.Handle(Signed(http::verb::get, target, "", ""), kBucket)), "SignatureDoesNotMatch");
}

TEST(ObjectStore, RequestsDatedByOssDateSignThatDate) {
  LocalStore local;
  // Builds the request without a Date header, so "x-oss-date" is the one time the store can check.
  // It is set before `Sign`, which makes it part of the signature.
  auto datedByOssDate = [](std::time_t when) {
    Request request{http::verb::put, "/dated.txt", 11};
    request.set(http::field::host, std::string(kBucket) + ".localhost:1");
    request.set("x-oss-date", DateAt(when));
    request.body() = "dated";
    request.prepare_payload();
    Sign(request, "dated.txt");
    return request;
  };
  EXPECT_EQ(local.store.Handle(datedByOssDate(std::time(nullptr)), kBucket).result_int(), 200);
  // The signature is valid for the old date, so 30 minutes of delay is what gets this request
  // refused.
  const Response late = local.store.Handle(datedByOssDate(std::time(nullptr) - 30 * 60), kBucket);
  EXPECT_EQ(CodeOf(late), "RequestTimeTooSkewed");
  // The refusal names both times, so that a client can correct its clock.
  EXPECT_NE(late.body().find("<ServerTime>"), std::string::npos) << late.body();
  EXPECT_NE(late.body().find("<RequestTime>"), std::string::npos) << late.body();
}

}  // namespace
