// The block upload against the local object store: stored bytes checked with md5sum, and the
// retry rules under injected failures.
#include "cloud/http_client.h"
#include "cloud/oss_sdk.h"
#include "tests/cloud/local_store.h"
#include "win32/codepage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using cloudtest::kBucket;
using cloudtest::LocalStore;
using cloudtest::Recorder;
using cloudtest::Result;
using devserver::oss::FaultAction;
using devserver::oss::FaultRule;
using devserver::oss::RequestKind;

// Also the border between the two ways of uploading: a file of exactly this size goes as one PUT,
// one byte more makes two parts.
constexpr uint64_t kMiB = 1048576;

std::string Ansi(const wchar_t* text) { return win32::WideToAnsi(text); }

// Looks at the last result alone, so a result that arrives after the "ok" makes this false again.
bool EndedWithOk(const std::vector<Result>& results) {
  return !results.empty() && results.back().code == 200 && results.back().text == "ok";
}

// With the default empty `part` every text matches, because find of an empty string succeeds at
// position 0; the count then goes by code alone.
size_t CountWith(const std::vector<Result>& results, int code, const std::string& part = "") {
  return static_cast<size_t>(std::count_if(results.begin(), results.end(), [&](const Result& r) {
    return r.code == code && r.text.find(part) != std::string::npos;
  }));
}

// Runs uploads through the SDK class and judges them by the results recorded on the way. As its
// client takes a pointer to `local.endpoint`, `local` has to stay declared before `sdk`.
class OssSdkTest : public ::testing::Test {
 protected:
  OssSdkTest() : sdk(cloudtest::kKeyId, cloudtest::kSecret, &local.endpoint) {}
  // The step timeout is static and would outlast the test that shortened it, so it is set back to
  // zero after each one.
  void TearDown() override { CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(0)); }

  std::string MakeFile(const std::string& name, uint64_t size) {
    const std::string path = (local.dir.path() / name).string();
    cloudtest::WritePatternFile(path, size);
    return path;
  }

  // Uploads the files under their names and waits for the final report.
  std::vector<Result> Upload(const std::vector<std::pair<std::string, std::string>>& keysAndPaths, int lanes = 5) {
    UPTASKList tasks;
    for (const auto& [key, path] : keysAndPaths) {
      auto* task = new UPTASK;
      task->bucket = kBucket;
      task->key = key;
      task->localPath = path;
      tasks.push_back(task);
    }
    // The callback holds a bare pointer to this local recorder, so the function has to stay here
    // until the uploads have reported their end.
    Recorder recorder;
    sdk.UploadFiles(tasks, lanes, recorder.Callback());
    EXPECT_TRUE(recorder.WaitFor([](const std::vector<Result>& r) { return EndedWithOk(r); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // nothing may follow the "ok"
    return recorder.Results();
  }

  LocalStore local;
  COssSdk sdk;
};

TEST_F(OssSdkTest, StoredObjectsEqualTheFiles) {
  struct Case {
    uint64_t size;
    size_t parts;  // 0: one PUT
    // The number of lanes the client should report, not a value passed in. Upload asks for 5 each
    // time: 2 parts need just 2 lanes, 12 parts use all 5, and a single PUT reports none, so its 0
    // goes unchecked.
    int lanes;
  } cases[] = {{1, 0, 0}, {kMiB, 0, 0}, {kMiB + 1, 2, 2}, {12 * kMiB, 12, 5}};
  for (const auto& c : cases) {
    const std::string key = "up/" + std::to_string(c.size) + ".bin";
    const std::string path = MakeFile(std::to_string(c.size) + ".bin", c.size);
    const auto results = Upload({{key, path}});
    ASSERT_TRUE(local.store.HasObject(kBucket, key)) << c.size;
    EXPECT_EQ(cloudtest::Md5sumOf(local.store.PathOfObject(kBucket, key).string()), cloudtest::Md5sumOf(path))
        << c.size;
    // Searching for the path counts the file's own success and leaves out the closing "ok", which
    // has the same code.
    EXPECT_EQ(CountWith(results, 200, path), 1u) << c.size;
    // Code 1100 comes once per finished part: 2 for 1 MiB + 1 byte, 12 for 12 MiB, and none when
    // the file goes as one PUT.
    EXPECT_EQ(CountWith(results, 1100), c.parts) << c.size;
    if (c.parts > 0) {
      EXPECT_EQ(
          CountWith(results, 1000,
                    Ansi(L" 同时io数：") + std::to_string(c.lanes) + Ansi(L" 文件分块数：") + std::to_string(c.parts)),
          1u)
          << c.size;
    } else {
      EXPECT_EQ(CountWith(results, 1000, Ansi(L"端口0 正在上传：") + key), 1u) << c.size;
    }
    EXPECT_EQ(CountWith(results, 1001), 0u);
  }
  EXPECT_EQ(local.store.SignatureFailures(), 0);
  // Every multipart upload must have been completed, leaving no parts waiting in the store.
  EXPECT_EQ(local.store.OpenUploads(), 0u);
}

// Faults are retried on two levels: a failed part is sent again by itself, and a failed file is
// started anew. A file survives 5 failed attempts and is given up after the sixth, which the two
// "put fails" rows pin down from both sides.
TEST_F(OssSdkTest, RetriesAsTheRulesSay) {
  CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(500));
  struct Case {
    const char* name;
    uint64_t size;
    // The two numbers are the first matching request to fail and how many fail from there on: {1,
    // 8} on a file of 2 parts gives 2 x 4 failed tries.
    FaultRule fault;
    bool stored;
    size_t partFailures;  // 1000 texts "上传失败，重新上传"
    size_t fileFailures;  // 1001
  } cases[] = {
      {"part fails 3 times", 3 * kMiB, {RequestKind::kUploadPart, 1, 3, FaultAction::kStatus500, {}}, true, 3, 0},
      {"part reset, then stalled", 2 * kMiB, {RequestKind::kUploadPart, 2, 2, FaultAction::kReset, {}}, true, 2, 0},
      {"part stalls past the deadline",
       2 * kMiB,
       {RequestKind::kUploadPart, 1, 1, FaultAction::kStall, {}},
       true,
       1,
       0},
      {"every part fails 4 times", kMiB + 1, {RequestKind::kUploadPart, 1, 8, FaultAction::kStatus500, {}}, true, 8, 0},
      {"initiation fails", 2 * kMiB, {RequestKind::kInitiateMultipart, 1, 1, FaultAction::kStatus403, {}}, true, 0, 0},
      {"completion fails", 2 * kMiB, {RequestKind::kCompleteMultipart, 1, 1, FaultAction::kStatus500, {}}, true, 0, 0},
      {"put fails 5 times", 10, {RequestKind::kPutObject, 1, 5, FaultAction::kStatus500, {}}, true, 0, 0},
      {"put fails 6 times", 10, {RequestKind::kPutObject, 1, 6, FaultAction::kStatus500, {}}, false, 0, 1},
      {"every attempt fails", 2 * kMiB, {RequestKind::kInitiateMultipart, 1, 6, FaultAction::kReset, {}}, false, 0, 1},
  };
  // Gives each case its own key and file, so an object stored by an earlier case cannot pass for
  // this one's.
  int n = 0;
  for (const auto& c : cases) {
    local.store.ClearFaults();
    local.store.AddFault(c.fault);
    const std::string key = "retry/" + std::to_string(++n) + ".bin";
    const std::string path = MakeFile("retry" + std::to_string(n) + ".bin", c.size);
    // The closing "ok" says that all files are dealt with, not that they were stored, so the wait
    // also ends for cases where the file is given up.
    const auto results = Upload({{key, path}});
    EXPECT_EQ(local.store.HasObject(kBucket, key), c.stored) << c.name;
    if (c.stored) {
      EXPECT_EQ(cloudtest::Md5sumOf(local.store.PathOfObject(kBucket, key).string()), cloudtest::Md5sumOf(path))
          << c.name;
    }
    EXPECT_EQ(CountWith(results, 1000, Ansi(L" 上传失败，重新上传")), c.partFailures) << c.name;
    EXPECT_EQ(CountWith(results, 1001), c.fileFailures) << c.name;
    EXPECT_EQ(CountWith(results, 200, path), c.stored ? 1u : 0u) << c.name;
    EXPECT_EQ(CountWith(results, 200, "ok"), 1u) << c.name;
    if (c.fileFailures) {
      EXPECT_EQ(CountWith(results, 1001, Ansi(L"文件：") + path + Ansi(L"经过五次上传，仍然上传失败，这是一个悲剧!")),
                1u);
    }
  }
  // Uploads that failed for good were aborted, so no parts stay behind.
  EXPECT_EQ(local.store.OpenUploads(), 0u);
}

// On one lane every part but the last has a following part read while it travels: a failed or
// stalled part is sent again before the part read ahead, and the object is the file.
TEST_F(OssSdkTest, AFailedPartGoesAgainBeforeThePartReadAhead) {
  // Shortens the wait in the stall case, where the client notices the fault through its deadline
  // and not through an error.
  CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(500));
  const struct {
    const char* name;
    FaultRule fault;
    size_t partFailures;
  } cases[] = {
      {"first part fails 3 times", {RequestKind::kUploadPart, 1, 3, FaultAction::kStatus500, {}}, 3},
      {"second part is reset", {RequestKind::kUploadPart, 2, 1, FaultAction::kReset, {}}, 1},
      {"first part stalls", {RequestKind::kUploadPart, 1, 1, FaultAction::kStall, {}}, 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    local.store.ClearFaults();
    local.store.AddFault(c.fault);
    const std::string key = "ahead/" + std::to_string(++n) + ".bin";
    // 3 MiB + 5 bytes make 4 parts, the last of 5 bytes. Parts sent in the wrong place or twice
    // would change the digest.
    const std::string path = MakeFile("ahead" + std::to_string(n) + ".bin", 3 * kMiB + 5);
    Recorder recorder;
    // Calling the multipart upload directly bypasses the retry of whole files, so success here
    // must come from sending parts again. No "ok" closes the results either: the first code other
    // than 1000 and 1100 is the outcome.
    sdk.MultipartUpload(kBucket, key, path, 1, recorder.Callback());
    ASSERT_TRUE(recorder.WaitFor([](const std::vector<Result>& r) {
      return !r.empty() && r.back().code != 1000 && r.back().code != 1100;
    })) << c.name;
    const auto results = recorder.Results();
    EXPECT_EQ(results.back().code, 200) << c.name;
    ASSERT_TRUE(local.store.HasObject(kBucket, key)) << c.name;
    EXPECT_EQ(cloudtest::Md5sumOf(local.store.PathOfObject(kBucket, key).string()), cloudtest::Md5sumOf(path))
        << c.name;
    EXPECT_EQ(CountWith(results, 1000, Ansi(L" 上传失败，重新上传")), c.partFailures) << c.name;
    // A part counts once, when it gets through, however many tries it took.
    EXPECT_EQ(CountWith(results, 1100), 4u) << c.name;
  }
  EXPECT_EQ(local.store.SignatureFailures(), 0);
}

TEST_F(OssSdkTest, TheFinalOkWaitsForTheLastRetry) {
  const std::string first = MakeFile("first.txt", 100);
  const std::string second = MakeFile("second.txt", 200);
  // The last field confines the rule to the object named "second". The first file finishes at once
  // while the other still has five failures ahead, so an "ok" sent too early would show.
  local.store.AddFault(FaultRule{RequestKind::kPutObject, 1, 5, FaultAction::kStatus500, "second"});
  const auto results = Upload({{"two/first.txt", first}, {"two/second.txt", second}}, 2);
  ASSERT_TRUE(EndedWithOk(results));
  EXPECT_EQ(CountWith(results, 200, "ok"), 1u);
  EXPECT_EQ(CountWith(results, 200, first), 1u);
  EXPECT_EQ(CountWith(results, 200, second), 1u);
  // Each attempt announces itself again: 5 failed and 1 successful make 6, all on lane 1.
  EXPECT_EQ(CountWith(results, 1000, Ansi(L"端口1 正在上传：two/second.txt")), 6u);
  EXPECT_TRUE(local.store.HasObject(kBucket, "two/second.txt"));
}

// With nothing to upload, the one result is the closing "ok"; Upload would otherwise wait in vain.
TEST_F(OssSdkTest, AnEmptyListEndsAtOnce) {
  const auto results = Upload({});
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(OssSdkTest, ManyFilesAtOnce) {
  std::vector<std::pair<std::string, std::string>> files;
  for (int i = 0; i < 40; ++i) {
    // The pattern starts the same in every file, so the sizes, from 1000 to 2443 bytes in steps of
    // 37, are what tells the files apart if contents get swapped.
    files.emplace_back("many/" + std::to_string(i), MakeFile("many" + std::to_string(i), 1000 + i * 37));
  }
  // One file of 4 parts among 40 single PUTs makes both kinds of upload share the lanes.
  files.emplace_back("many/big", MakeFile("manybig", 3 * kMiB + 5));
  const auto results = Upload(files, 5);
  for (const auto& [key, path] : files) {
    ASSERT_TRUE(local.store.HasObject(kBucket, key)) << key;
    EXPECT_EQ(qxtest::ReadFileBytes(local.store.PathOfObject(kBucket, key)), qxtest::ReadFileBytes(path)) << key;
  }
  EXPECT_EQ(CountWith(results, 1001), 0u);
}

}  // namespace
