// The REST operations against the local object store, which checks every signature.
#include "cloud/oss_api.h"
#include "tests/cloud/local_store.h"
#include "win32/codepage.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using cloudtest::kBucket;
using cloudtest::LocalStore;
using devserver::oss::FaultAction;
using devserver::oss::FaultRule;
using devserver::oss::RequestKind;

std::string Ansi(const wchar_t* text) { return win32::WideToAnsi(text); }

// What one ListObjects call reported, copied out of the callback so that a test can examine it
// after the call has ended. `hasRecord` tells a listing that came with an empty record from a
// failure that came with none.
struct Listing {
  int code = 0;
  std::string text;
  bool hasRecord = false;
  // `keys` and `sizes` run in parallel: entry i of both describes the same object.
  std::vector<std::string> keys;
  std::vector<int64_t> sizes;
  std::vector<std::string> prefixes;
  int pages = 0;
  // For each page handed on ahead of the result: where its objects start, and how many the
  // record held then.
  std::vector<std::pair<size_t, size_t>> pieces;
};

// The result of an operation whose third callback argument the tests do not look at.
struct Reply {
  int code = 0;
  std::string text;
};

// Turns the asynchronous calls into blocking ones: each helper starts an operation, waits on a
// future that the callback fulfils, and returns what was reported. Every test gets a fresh store
// on its own port, so request and failure counts start from nothing.
class OssApiTest : public ::testing::Test {
 protected:
  OssApiTest() : api(cloudtest::kKeyId, cloudtest::kSecret, &local.endpoint) {}

  Listing List(const std::string& prefix, const std::string& delimiter, const std::string& maxKeys = "100") {
    // A promise can be moved but not copied, while a callback held in a std::function must be
    // copyable; the shared pointer gives all copies the same promise.
    auto promise = std::make_shared<std::promise<Listing>>();
    auto future = promise->get_future();
    // Written by the page callback and read by the result callback, so both hold the vector
    // through a shared pointer.
    auto pieces = std::make_shared<std::vector<std::pair<size_t, size_t>>>();
    api.ListObjects(
        kBucket, prefix, delimiter, "", maxKeys, nullptr,
        [promise, pieces](int code, std::string text, void* data) {
          // `pieces` is copied when the result arrives, so it shows just the pages handed on
          // before the result.
          Listing listing{code, std::move(text), data != nullptr, {}, {}, {}, 0, *pieces};
          // On a connection failure `data` is null and the lists stay empty. Otherwise keys and
          // sizes are copied here, inside the callback, and the test keeps no pointer into the
          // record.
          if (auto* list = static_cast<objectList*>(data)) {
            for (const auto& object : list->objects) {
              listing.keys.push_back(object->key);
              listing.sizes.push_back(object->size);
            }
            listing.prefixes = list->commonPrefixes;
            listing.pages = list->pages;
          }
          promise->set_value(std::move(listing));
        },
        [pieces](const objectList& list, size_t firstOfPage) {
          // `objects` grows from page to page, so the second number is a running total and not the
          // size of this page.
          pieces->emplace_back(firstOfPage, list.objects.size());
        });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  }

  // `start` receives the finished callback and has to launch exactly one operation with it,
  // because a promise can be fulfilled once. Lambdas passed in may capture locals by reference,
  // since `start` runs before this function returns.
  template <typename Start>
  Reply Call(Start start) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    start([promise](int code, std::string text, void*) { promise->set_value(Reply{code, std::move(text)}); });
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  }

  // The same upload.bin is overwritten for each object. That works because Call returns after the
  // result has arrived, so no earlier upload is still reading the file.
  Reply Put(const std::string& key, const std::string& bytes) {
    const std::string path = (local.dir.path() / "upload.bin").string();
    qxtest::WriteFileBytes(path, bytes);
    return Call([&](OssResultCallback done) { api.PutObject(kBucket, path, key, std::move(done)); });
  }

  // Declared before `api`, which is built with a pointer to `local.endpoint`: members are
  // constructed in this order and destroyed in reverse, so the endpoint outlives the client.
  LocalStore local;
  COssApi api;
};

TEST_F(OssApiTest, PutObjectStoresTheFileUnderItsName) {
  const auto dir = local.dir.path() / "dir";
  std::filesystem::create_directories(dir);
  qxtest::WriteFileBytes(dir / "a.txt", "hello world");
  // An empty object name takes the file name; the path's backslashes count as separators.
  const std::string windowsStylePath = (local.dir.path().string() + "\\dir\\a.txt");
  // The empty key makes the client derive the name: from "...\dir\a.txt" it must keep "a.txt",
  // without the directory.
  const Reply reply =
      Call([&](OssResultCallback done) { api.PutObject(kBucket, windowsStylePath, "", std::move(done)); });
  EXPECT_EQ(reply.code, 200);
  EXPECT_EQ(reply.text, "\"5EB63BBBE01EEED093CB22BB8F5ACDC3\"");  // md5("hello world"), quoted
  ASSERT_TRUE(local.store.HasObject(kBucket, "a.txt"));
  EXPECT_EQ(qxtest::ReadFileBytes(local.store.PathOfObject(kBucket, "a.txt")), "hello world");
  EXPECT_EQ(local.store.SignatureFailures(), 0);
}

TEST_F(OssApiTest, LargeFilesAreStreamedFromDisk) {
  const std::string path = (local.dir.path() / "large.bin").string();
  cloudtest::WritePatternFile(path, (20u << 20) + 3);  // above what is read into one buffer
  const Reply reply = Call([&](OssResultCallback done) { api.PutObject(kBucket, path, "large.bin", std::move(done)); });
  EXPECT_EQ(reply.code, 200);
  EXPECT_EQ(cloudtest::Md5sumOf(local.store.PathOfObject(kBucket, "large.bin").string()), cloudtest::Md5sumOf(path));
  EXPECT_EQ(local.store.SignatureFailures(), 0);
}

TEST_F(OssApiTest, AMissingFileIsNotUploaded) {
  const Reply reply = Call([&](OssResultCallback done) {
    api.PutObject(kBucket, (local.dir.path() / "gone.txt").string(), "gone.txt", std::move(done));
  });
  // Code -1 together with a request count of 0 shows that the failure was found locally, before
  // anything went to the server.
  EXPECT_EQ(reply.code, -1);
  EXPECT_FALSE(local.store.HasObject(kBucket, "gone.txt"));
  EXPECT_EQ(local.store.RequestCount(RequestKind::kAny), 0);
}

TEST_F(OssApiTest, APartBeyondTheEndOfItsFileIsNotSent) {
  const std::string path = (local.dir.path() / "short.bin").string();
  qxtest::WriteFileBytes(path, std::string(1000, 's'));
  const Reply reply = Call([&](OssResultCallback done) {
    // Offset 500 plus length 1000 asks for bytes up to 1500 of a file that has 1000. The upload id
    // can be made up because no request is to leave the client.
    api.UploadPart(kBucket, "short.bin", path, "no-upload", 0, 500, 1000, std::move(done));
  });
  EXPECT_EQ(reply.code, -1);
  EXPECT_EQ(local.store.RequestCount(RequestKind::kAny), 0);
}

TEST_F(OssApiTest, AWrongSecretIsRefusedWithTheServiceDocument) {
  // Only the secret differs from the fixture's client, so the refusal comes from the signature and
  // not from the key id or the endpoint.
  COssApi wrong(cloudtest::kKeyId, "not-the-secret", &local.endpoint);
  const Reply reply = Call([&](OssResultCallback done) { wrong.CreateFolder(kBucket, "docs", std::move(done)); });
  EXPECT_EQ(reply.code, 403);
  EXPECT_NE(reply.text.find("<Code>SignatureDoesNotMatch</Code>"), std::string::npos);
  EXPECT_EQ(local.store.SignatureFailures(), 1);
}

TEST_F(OssApiTest, ListingFollowsPagesAndReportsOnce) {
  // File i holds i bytes, so a size paired with the wrong key shows up below. Zero-padded numbers
  // make name order equal to number order, and f000.txt covers the empty file.
  for (int i = 0; i < 230; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "docs/f%03d.txt", i);
    ASSERT_EQ(Put(name, std::string(static_cast<size_t>(i), 'x')).code, 200);
  }
  // With delimiter "/" the two inner files must fold into the prefixes "docs/sub/" and "docs/zz/",
  // and "other.txt" must not appear at all, being outside "docs/".
  ASSERT_EQ(Put("docs/sub/inner.txt", "i").code, 200);
  ASSERT_EQ(Put("docs/zz/inner.txt", "i").code, 200);
  ASSERT_EQ(Put("other.txt", "o").code, 200);
  // Both counters are read after the puts, so the differences below belong to the listing alone.
  const int before = local.store.RequestCount(RequestKind::kListObjects);
  const uint64_t connectionsBefore = local.listener.Connections();
  const Listing listing = List("docs/", "/", "50");
  EXPECT_EQ(listing.code, 200);
  ASSERT_TRUE(listing.hasRecord);
  ASSERT_EQ(listing.keys.size(), 230u);
  for (int i = 0; i < 230; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "docs/f%03d.txt", i);
    EXPECT_EQ(listing.keys[i], name);
    EXPECT_EQ(listing.sizes[i], i);
  }
  // The prefixes sort behind the files and arrive on the last page: after 50 + 100 entries, 82 are
  // left, namely 80 objects and these 2.
  EXPECT_EQ(listing.prefixes, (std::vector<std::string>{"docs/sub/", "docs/zz/"}));
  // 50 on the first page, then pages of 100: 232 entries make 3 pages.
  EXPECT_EQ(listing.pages, 3);
  // The pages before the last are handed on in order as they come; the last comes with the result.
  EXPECT_EQ(listing.pieces, (std::vector<std::pair<size_t, size_t>>{{0, 50}, {50, 150}}));
  EXPECT_EQ(local.store.RequestCount(RequestKind::kListObjects) - before, 3);
  // The pages follow one another over one kept-open connection (perhaps one the puts left).
  EXPECT_LE(local.listener.Connections() - connectionsBefore, 1u);
}

// A prefix that matches nothing is a success with an empty record, unlike a failed connection,
// which gives no record.
TEST_F(OssApiTest, EmptyFolderListsNothing) {
  const Listing listing = List("nothing-here/", "/");
  EXPECT_EQ(listing.code, 200);
  EXPECT_TRUE(listing.hasRecord);
  EXPECT_TRUE(listing.keys.empty());
  EXPECT_TRUE(listing.prefixes.empty());
}

// Keys enter and leave the client in the ANSI code page but travel and are stored as UTF-8, so
// upload, listing and deletion each have to convert. The "&", "<" and ">" also test the escaping
// in the XML documents.
TEST_F(OssApiTest, ChineseAndAmpersandKeysRoundTrip) {
  const std::string chinese = Ansi(L"资料/年度报告 2026.txt");
  const std::string ampersand = Ansi(L"资料/a&b <c>.txt");
  ASSERT_EQ(Put(chinese, "one").code, 200);
  ASSERT_EQ(Put(ampersand, "two").code, 200);
  // The store holds the names in UTF-8.
  EXPECT_TRUE(local.store.HasObject(kBucket, win32::WideToUtf8(L"资料/年度报告 2026.txt")));
  // The directory name is spelled out as bytes here, so this check does not depend on the
  // conversion functions.
  EXPECT_TRUE(local.store.HasObject(kBucket, "\xE8\xB5\x84\xE6\x96\x99/a&b <c>.txt"));

  // The listing must decode the same with and without a charset in the Content-Type. The key with
  // "a" comes first because the store's names sort by bytes, and "a" is below any byte of a
  // Chinese character in UTF-8.
  for (bool charset : {false, true}) {
    local.store.SetCharsetInContentType(charset);
    const Listing listing = List(Ansi(L"资料/"), "/");
    EXPECT_EQ(listing.code, 200);
    EXPECT_EQ(listing.keys, (std::vector<std::string>{ampersand, chinese})) << charset;
  }
  const Reply deleted = Call([&](OssResultCallback done) {
    api.DeleteObjects(kBucket, {chinese, ampersand}, std::move(done));
  });
  EXPECT_EQ(deleted.code, 200);
  EXPECT_TRUE(List(Ansi(L"资料/"), "/").keys.empty());
}

// Three objects listed with a first page of one key give at least two requests, so a fault can
// strike before or after something was gathered. An HTTP error keeps the record and its keys; a
// broken connection or unusable body drops both and reports -1.
TEST_F(OssApiTest, ListingFaults) {
  ASSERT_EQ(Put("f/a.txt", "a").code, 200);
  ASSERT_EQ(Put("f/b.txt", "b").code, 200);
  ASSERT_EQ(Put("f/c.txt", "c").code, 200);
  struct Case {
    FaultAction action;
    // Which list request the fault hits, counted from 1. With 2, the first page has already
    // delivered f/a.txt, hence the one key in the second row.
    int nth;
    int code;
    const char* text;  // part of the text, or the whole text for "连接错误"
    bool record;
    size_t keys;
  } cases[] = {
      {FaultAction::kStatus403, 1, 403, "<Code>AccessDenied</Code>", true, 0},
      {FaultAction::kStatus403, 2, 403, "<Code>AccessDenied</Code>", true, 1},  // what was gathered so far
      {FaultAction::kReset, 2, -1, "连接错误", false, 0},
      {FaultAction::kCutBody, 1, -1, "连接错误", false, 0},
      {FaultAction::kNotXml, 1, -1, "连接错误", false, 0},
      {FaultAction::kOversized, 1, -1, "连接错误", false, 0},
      {FaultAction::kChunked, 1, 200, "<ListBucketResult>", true, 3},
      {FaultAction::kLowerCaseHeaders, 1, 200, "<ListBucketResult>", true, 3},
  };
  for (const auto& c : cases) {
    local.store.ClearFaults();
    local.store.AddFault(FaultRule{RequestKind::kListObjects, c.nth, 1, c.action, {}});
    const Listing listing = List("f/", "/", "1");
    EXPECT_EQ(listing.code, c.code) << static_cast<int>(c.action);
    // The client's own message is compared whole, whereas a server document is only searched for a
    // telling part.
    if (c.code == -1) {
      EXPECT_EQ(listing.text, Ansi(L"连接错误"));
    } else {
      EXPECT_NE(listing.text.find(c.text), std::string::npos) << static_cast<int>(c.action);
    }
    EXPECT_EQ(listing.hasRecord, c.record) << static_cast<int>(c.action);
    EXPECT_EQ(listing.keys.size(), c.keys) << static_cast<int>(c.action);
  }
}

// Walks one upload through initiation, three parts, a refused completion and a good one; the text
// of the first reply is the upload id that the later calls pass on.
TEST_F(OssApiTest, MultipartRequestsAndTheirDocuments) {
  const Reply init =
      Call([&](OssResultCallback done) { api.InitMultipartUpload(kBucket, "big.bin", std::move(done)); });
  ASSERT_EQ(init.code, 200);
  ASSERT_FALSE(init.text.empty());
  const std::string path = (local.dir.path() / "parts.bin").string();
  // 307200 + 10 = 307210 bytes. The "q" tail lies in the last part, so losing or misplacing the
  // end changes the object.
  std::string bytes(300 * 1024, 'p');
  bytes += std::string(10, 'q');
  qxtest::WriteFileBytes(path, bytes);
  std::vector<std::unique_ptr<UPTASK>> parts;
  for (int i = 0; i < 3; ++i) {
    const int64_t offset = i * 102400;
    // The last part takes what remains: 307210 - 204800 = 102410 bytes, slightly more than the two
    // before it.
    const int64_t length = i < 2 ? 102400 : static_cast<int64_t>(bytes.size()) - 204800;
    const Reply part = Call([&](OssResultCallback done) {
      // Parts are passed with an index from 0, while the completion document numbers them from 1.
      api.UploadPart(kBucket, "big.bin", path, init.text, i, offset, length, std::move(done));
    });
    ASSERT_EQ(part.code, 200) << i;
    parts.push_back(std::make_unique<UPTASK>());
    parts.back()->etag = part.text;
  }
  UPTASKList list;
  // The list holds plain pointers; `parts` owns the tasks and has to live until the last
  // completion call has ended.
  for (auto& part : parts) list.push_back(part.get());
  const std::string xml = COssApi::CompleteMultipartUploadXml(list);
  // rfind with position 0 can match at the very start only, which makes this a prefix test.
  EXPECT_EQ(xml.rfind("<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>", 0), 0u);
  // ETags are quoted in the replies, but no quote character may reach the document.
  EXPECT_EQ(xml.find('"'), std::string::npos);
  EXPECT_NE(xml.find("</ETag></Part><Part><PartNumber>3</PartNumber>"), std::string::npos);

  // A wrong ETag is refused by the store, the right list completes the object.
  UPTASK wrong;
  wrong.etag = "\"00000000000000000000000000000000\"";
  // Just the middle entry is exchanged, so the refusal is due to that ETag. The refused attempt
  // must leave the upload open, as the next call completes it under the same id.
  UPTASKList wrongList = {list[0], &wrong, list[2]};
  const Reply refused = Call([&](OssResultCallback done) {
    api.CompleteMultipartUpload(kBucket, "big.bin", init.text, wrongList, std::move(done));
  });
  EXPECT_EQ(refused.code, 400);
  EXPECT_NE(refused.text.find("InvalidPart"), std::string::npos);
  const Reply completed = Call([&](OssResultCallback done) {
    api.CompleteMultipartUpload(kBucket, "big.bin", init.text, list, std::move(done));
  });
  EXPECT_EQ(completed.code, 200);
  EXPECT_EQ(qxtest::ReadFileBytes(local.store.PathOfObject(kBucket, "big.bin")), bytes);
}

// The document is built by a static function, so this test needs neither a client nor a store.
TEST(OssDocuments, DeleteDocumentEscapesKeys) {
  EXPECT_EQ(COssApi::DeleteObjectsXml({"a&b.txt", "<x>"}),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Delete><Quiet>true</Quiet> "
            "<Object><Key>a&amp;b.txt</Key></Object><Object><Key>&lt;x&gt;</Key></Object></Delete>");
}

}  // namespace
