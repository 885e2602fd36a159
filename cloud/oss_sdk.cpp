#include "cloud/oss_sdk.h"

#include "cloud/io_service_pool.h"
#include "cloud/request_body.h"
#include "core/encoding.h"
#include "win32/codepage.h"

#include <boost/asio/post.hpp>

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Hands (code, text) pairs to a function in the order they were queued, one call at a time, and
// never from inside the lock of the state that queued them: the thread that finds the queue idle
// drains it, others only add to it.
class OrderedReporter {
 public:
  explicit OrderedReporter(OssResultCallback function) : function_(std::move(function)) {}

  void Enqueue(int code, std::string text) {
    std::lock_guard lock(mutex_);
    queue_.emplace_back(code, std::move(text));
  }

  void Drain() {
    {
      std::lock_guard lock(mutex_);
      if (draining_) return;
      draining_ = true;
    }
    while (true) {
      std::pair<int, std::string> next;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) {
          draining_ = false;
          return;
        }
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      if (function_) function_(next.first, std::move(next.second), nullptr);
    }
  }

 private:
  OssResultCallback function_;
  std::mutex mutex_;
  std::deque<std::pair<int, std::string>> queue_;
  bool draining_ = false;
};

bool IsSuccess(int code) { return code >= 200 && code <= 299; }

// The texts of this system are ANSI byte strings.
std::string Ansi(const wchar_t* text) { return win32::WideToAnsi(text); }

using TaskList = std::vector<std::unique_ptr<UPTASK>>;

// A task is still to be sent while it is not done and has attempts left.
bool StillToSend(const UPTASK& task, int maxAttempts) { return task.attempts < maxAttempts && !task.done; }

// Tasks are dealt to lanes by index (task j belongs to lane j % lanes): the first task of `lane`
// after task `after` still to be sent, or -1 when the lane has none left.
int NextTaskOfLane(const TaskList& tasks, int lanes, int lane, int maxAttempts, int after = -1) {
  for (int j = after + 1; j < static_cast<int>(tasks.size()); ++j) {
    if (StillToSend(*tasks[j], maxAttempts) && j % lanes == lane) return j;
  }
  return -1;
}

bool AnyStillToSend(const TaskList& tasks, int maxAttempts) {
  return std::any_of(tasks.begin(), tasks.end(),
                     [maxAttempts](const auto& task) { return StillToSend(*task, maxAttempts); });
}

}  // namespace

struct COssSdk::Credentials {
  std::string accessKeyId;
  std::string accessKeySecret;
  std::string endpoint;

  std::shared_ptr<COssApi> NewClient() const {
    return std::make_shared<COssApi>(accessKeyId, accessKeySecret, &endpoint);
  }
};

// One UploadFiles call.
struct COssSdk::Upload {
  Upload(std::shared_ptr<const Credentials> c, OssResultCallback function)
      : credentials(std::move(c)), reporter(std::move(function)) {}

  std::shared_ptr<const Credentials> credentials;
  std::recursive_mutex lock;  // guards everything below
  std::vector<std::unique_ptr<UPTASK>> tasks;
  std::vector<std::shared_ptr<COssApi>> lanes;  // null once a lane is released
  OrderedReporter reporter;
  bool finished = false;
};

// A lane's following part, read and digested while the lane's current part is on its way.
struct COssSdk::ReadAhead {
  int part = -1;                         // the part read, or being read; -1 for none
  bool reading = false;                  // its read is under way, outside the lock
  bool sendWhenRead = false;             // the lane waits for it: whoever reads it sends it
  std::optional<DigestedFileBody> body;  // once read; nothing after a failed read
};

// One multipart attempt of one file.
struct COssSdk::Multipart {
  Multipart(std::shared_ptr<const Credentials> c, OssResultCallback function)
      : credentials(std::move(c)), reporter(std::move(function)) {}

  std::shared_ptr<const Credentials> credentials;
  std::string bucket, key, localPath;
  int lanesAsked = 0;
  std::recursive_mutex lock;  // guards everything below
  std::string uploadId;
  std::vector<std::unique_ptr<UPTASK>> parts;
  std::vector<std::shared_ptr<COssApi>> lanes;
  std::vector<ReadAhead> readAhead;  // one per lane
  bool completionRequested = false;
  OrderedReporter reporter;
};

COssSdk::COssSdk(const std::string& accessKeyId, const std::string& accessKeySecret, const std::string* endpoint)
    : COssApi(accessKeyId, accessKeySecret, endpoint),
      accessKeyId_(accessKeyId),
      accessKeySecret_(accessKeySecret),
      endpoint_(endpoint),
      credentials_(std::make_shared<Credentials>(
          Credentials{accessKeyId, accessKeySecret, endpoint ? *endpoint : std::string()})) {}

COssSdk::~COssSdk() = default;

void COssSdk::UploadFiles(UPTASKList tasks, int lanesAsked, OssResultCallback callback) {
  auto upload = std::make_shared<Upload>(credentials_, std::move(callback));
  std::unique_lock lock(upload->lock);
  for (UPTASK* task : tasks) upload->tasks.emplace_back(task);
  const int count = static_cast<int>(upload->tasks.size());
  const int lanes = std::max(0, std::min(lanesAsked, count));
  if (lanes == 0) {
    // Nothing can be started, so no completion would ever report the end.
    upload->finished = true;
    upload->reporter.Enqueue(200, "ok");
    lock.unlock();
    boost::asio::post(GetIoService()->GetService(), [upload] { upload->reporter.Drain(); });
    return;
  }
  for (int i = 0; i < lanes; ++i) upload->lanes.push_back(upload->credentials->NewClient());
  for (int i = 0; i < count; ++i) {
    upload->tasks[i]->index = i;
    upload->tasks[i]->laneClient = upload->lanes[i % lanes];
  }
  std::vector<TaskStart> starts;
  for (int i = 0; i < lanes; ++i) starts.push_back(PrepareTask(upload, i, i));
  lock.unlock();
  for (const TaskStart& start : starts) SendTask(upload, start);
  upload->reporter.Drain();
}

COssSdk::TaskStart COssSdk::PrepareTask(const std::shared_ptr<Upload>& upload, int taskIndex, int lane) {
  const UPTASK& task = *upload->tasks[taskIndex];
  TaskStart start{upload->lanes[lane], taskIndex, lane,
                  GetFileLength(task.localPath) > static_cast<int64_t>(kPartSize)};
  if (!start.inParts)
    upload->reporter.Enqueue(1000, Ansi(L"端口") + std::to_string(lane) + Ansi(L" 正在上传：") + task.key);
  return start;
}

void COssSdk::SendTask(const std::shared_ptr<Upload>& upload, const TaskStart& start) {
  // The caller's fields of a task (bucket, key, file) do not change while it is uploaded.
  const UPTASK& task = *upload->tasks[start.task];
  auto done = [upload, taskIndex = start.task, lane = start.lane](int code, std::string text, void*) {
    OnPutObjectDone(upload, taskIndex, lane, code, text);
  };
  if (start.inParts) {
    // Also a retry goes up in parts again, under a new upload id.
    StartMultipart(upload->credentials, task.bucket, task.key, task.localPath, 5, std::move(done));
    return;
  }
  start.laneClient->PutObject(task.bucket, task.localPath, task.key, std::move(done));
}

void COssSdk::OnPutObjectDone(const std::shared_ptr<Upload>& upload, int taskIndex, int lane, int code,
                              const std::string& text) {
  std::optional<TaskStart> next;  // sent once the lock is released
  {
    std::lock_guard lock(upload->lock);
    if (code == 1000 || code == 1100) {
      upload->reporter.Enqueue(code, text);
    } else if (!upload->finished) {
      UPTASK& task = *upload->tasks[taskIndex];
      if (IsSuccess(code)) {
        task.done = 1;
        task.etag = text;
        upload->reporter.Enqueue(code, task.localPath);
      } else if (++task.attempts >= kMaxFileAttempts) {
        upload->reporter.Enqueue(1001,
                                 Ansi(L"文件：") + task.localPath + Ansi(L"经过五次上传，仍然上传失败，这是一个悲剧!"));
      }
      const int nextTask =
          NextTaskOfLane(upload->tasks, static_cast<int>(upload->lanes.size()), lane, kMaxFileAttempts);
      if (nextTask >= 0) {
        next = PrepareTask(upload, nextTask, lane);
      } else {
        // No request refers to the lane client, so it can go at once.
        upload->lanes[lane].reset();
        task.laneClient.reset();
      }
      if (!AnyStillToSend(upload->tasks, kMaxFileAttempts)) {
        upload->finished = true;
        upload->reporter.Enqueue(200, "ok");
      }
    }
  }
  if (next) SendTask(upload, *next);
  upload->reporter.Drain();
}

void COssSdk::MultipartUpload(const std::string& bucket, const std::string& key, const std::string& localPath,
                              int lanes, OssResultCallback callback) {
  StartMultipart(credentials_, bucket, key, localPath, lanes, std::move(callback));
}

void COssSdk::StartMultipart(const std::shared_ptr<const Credentials>& credentials, const std::string& bucket,
                             const std::string& key, const std::string& localPath, int lanes,
                             OssResultCallback callback) {
  auto multipart = std::make_shared<Multipart>(credentials, std::move(callback));
  multipart->bucket = bucket;
  multipart->key = key;
  multipart->localPath = localPath;
  multipart->lanesAsked = lanes;
  credentials->NewClient()->InitMultipartUpload(
      bucket, key, [multipart](int code, std::string text, void*) { OnInitMultipartUpload(multipart, code, text); });
}

void COssSdk::OnInitMultipartUpload(const std::shared_ptr<Multipart>& multipart, int code, const std::string& text) {
  std::vector<std::pair<std::shared_ptr<COssApi>, int>> firstParts;  // (lane client, lane), sent after the lock
  {
    std::lock_guard lock(multipart->lock);
    const int64_t size = GetFileLength(multipart->localPath);
    const uint64_t partCount = size > 0 ? (static_cast<uint64_t>(size) + kPartSize - 1) / kPartSize : 0;
    if (!IsSuccess(code) || partCount == 0 || partCount > kMaxParts) {
      if (IsSuccess(code)) {
        // The file vanished or is too large for 1 MiB parts: drop the upload, fail the attempt.
        multipart->uploadId = text;
        AbandonMultipart(multipart, -1, "");
      } else {
        multipart->reporter.Enqueue(code, text);
      }
    } else {
      multipart->uploadId = text;
      for (uint64_t k = 0; k < partCount; ++k) {
        auto part = std::make_unique<UPTASK>();
        part->bucket = multipart->bucket;
        part->key = multipart->key;
        part->localPath = multipart->localPath;
        part->uploadId = text;
        part->index = static_cast<int>(k);
        part->offset = k * kPartSize;
        part->length = std::min<uint64_t>(kPartSize, static_cast<uint64_t>(size) - part->offset);
        multipart->parts.push_back(std::move(part));
      }
      const int lanes = static_cast<int>(std::max<uint64_t>(
          1, std::min<uint64_t>(static_cast<uint64_t>(std::max(1, multipart->lanesAsked)), partCount)));
      for (int i = 0; i < lanes; ++i) multipart->lanes.push_back(multipart->credentials->NewClient());
      multipart->readAhead.resize(static_cast<size_t>(lanes));
      for (size_t k = 0; k < multipart->parts.size(); ++k)
        multipart->parts[k]->laneClient = multipart->lanes[k % lanes];
      multipart->reporter.Enqueue(1000, Ansi(L"分块上传：") + multipart->localPath + Ansi(L" 同时io数：") +
                                            std::to_string(lanes) + Ansi(L" 文件分块数：") + std::to_string(partCount));
      for (int i = 0; i < lanes; ++i) firstParts.emplace_back(multipart->lanes[i], i);
    }
  }
  for (auto& [laneClient, lane] : firstParts) {
    SendPart(multipart, std::move(laneClient), lane, lane, std::nullopt, ReadNext::kOnThePool);
  }
  multipart->reporter.Drain();
}

void COssSdk::SendPart(const std::shared_ptr<Multipart>& multipart, std::shared_ptr<COssApi> laneClient, int part,
                       int lane, std::optional<DigestedFileBody> body, ReadNext readNext) {
  for (;;) {
    {
      // The parts list is made once, before any part is sent, and a part's fields do not change;
      // a part still to be sent keeps the list from being cleared.
      const UPTASK& task = *multipart->parts[part];
      const auto offset = static_cast<int64_t>(task.offset);
      const auto length = static_cast<int64_t>(task.length);
      auto done = [multipart, part, lane](int c, std::string t, void*) {
        OnUploadPartDone(multipart, part, lane, c, t);
      };
      if (!body) body = ReadDigestedFileRange(task.localPath, offset, length);
      if (body) {
        laneClient->UploadPart(task.bucket, task.key, task.uploadId, task.index, std::move(*body), std::move(done));
      } else {
        // Unreadable now: the request from the file fails the part the usual way, and it is retried.
        laneClient->UploadPart(task.bucket, task.key, task.localPath, task.uploadId, task.index, offset, length,
                               std::move(done));
      }
    }
    // The lane's following part is read while this one travels.
    if (readNext == ReadNext::kOnThePool) {
      boost::asio::post(GetIoService()->GetService(), [multipart, lane, part] {
        if (auto next = ReadAheadOfLane(multipart, lane, part)) {
          SendPart(multipart, std::move(next->laneClient), next->part, lane, std::move(next->body), ReadNext::kHere);
        }
      });
      return;
    }
    auto next = ReadAheadOfLane(multipart, lane, part);
    if (!next) return;
    part = next->part;
    body = std::move(next->body);
    laneClient = std::move(next->laneClient);
  }
}

std::optional<COssSdk::PartToSend> COssSdk::ReadAheadOfLane(const std::shared_ptr<Multipart>& multipart, int lane,
                                                            int sent) {
  int next = -1;
  std::string path;
  int64_t offset = 0, length = 0;
  {
    std::lock_guard lock(multipart->lock);
    next = NextTaskOfLane(multipart->parts, static_cast<int>(multipart->lanes.size()), lane, kMaxPartAttempts, sent);
    ReadAhead& ahead = multipart->readAhead[lane];
    if (next < 0 || ahead.part == next) return std::nullopt;  // nothing to read, or read already
    // A read under way is never taken over: the lane may wait for its part (sendWhenRead), and
    // a part its reader then dropped would be sent by nobody. This one is read when it is sent.
    if (ahead.reading) return std::nullopt;
    ahead = ReadAhead{next, true, false, std::nullopt};
    const UPTASK& task = *multipart->parts[next];
    path = task.localPath;
    offset = static_cast<int64_t>(task.offset);
    length = static_cast<int64_t>(task.length);
  }
  auto body = ReadDigestedFileRange(path, offset, length);
  std::lock_guard lock(multipart->lock);
  ReadAhead& ahead = multipart->readAhead[lane];
  if (ahead.part != next) return std::nullopt;  // the lane no longer wants it
  if (!ahead.sendWhenRead) {
    ahead.reading = false;
    ahead.body = std::move(body);
    return std::nullopt;
  }
  ahead = ReadAhead{};
  return PartToSend{next, std::move(body), multipart->lanes[lane]};
}

void COssSdk::AbandonMultipart(const std::shared_ptr<Multipart>& multipart, int code, std::string text) {
  multipart->credentials->NewClient()->AbortMultipartUpload(
      multipart->bucket, multipart->key, multipart->uploadId,
      [multipart, code, text = std::move(text)](int, std::string, void*) {
        multipart->reporter.Enqueue(code, text);
        multipart->reporter.Drain();
      });
}

void COssSdk::OnUploadPartDone(const std::shared_ptr<Multipart>& multipart, int partIndex, int lane, int code,
                               const std::string& text) {
  int nextPart = -1;
  std::shared_ptr<COssApi> nextClient;
  std::optional<DigestedFileBody> nextBody;
  {
    std::lock_guard lock(multipart->lock);
    UPTASK& part = *multipart->parts[partIndex];
    const std::string name = multipart->localPath + Ansi(L"分块--") + std::to_string(partIndex);
    if (code == 200 && !text.empty()) {
      part.done = 1;
      part.etag = text;
      multipart->reporter.Enqueue(1100, name + Ansi(L" 上传成功"));
    } else {
      ++part.attempts;
      multipart->reporter.Enqueue(1000, name + Ansi(L" 上传失败，重新上传"));
    }
    const int next =
        NextTaskOfLane(multipart->parts, static_cast<int>(multipart->lanes.size()), lane, kMaxPartAttempts);
    ReadAhead& ahead = multipart->readAhead[lane];
    if (next >= 0 && ahead.part == next && ahead.reading) {
      ahead.sendWhenRead = true;  // its reader sends it
    } else if (next >= 0) {
      nextPart = next;
      nextClient = multipart->lanes[lane];
      if (ahead.part == next) {
        nextBody = std::move(ahead.body);
        ahead = ReadAhead{};
      }
    } else {
      multipart->lanes[lane].reset();
      part.laneClient.reset();
      ahead = ReadAhead{};
    }
    if (!AnyStillToSend(multipart->parts, kMaxPartAttempts) && !multipart->completionRequested) {
      const bool allDone = std::all_of(multipart->parts.begin(), multipart->parts.end(),
                                       [](const auto& candidate) { return candidate->done; });
      multipart->completionRequested = true;
      auto client = multipart->credentials->NewClient();
      if (allDone) {
        UPTASKList list;
        for (const auto& p : multipart->parts) list.push_back(p.get());
        client->CompleteMultipartUpload(multipart->bucket, multipart->key, multipart->uploadId, list,
                                        [multipart](int c, std::string t, void*) {
                                          if (IsSuccess(c)) {
                                            multipart->reporter.Enqueue(c, std::move(t));
                                            multipart->reporter.Drain();
                                            return;
                                          }
                                          // The stored parts would stay behind: drop the upload before the attempt
                                          // fails.
                                          AbandonMultipart(multipart, c, std::move(t));
                                        });
      } else {
        // A part failed for good: a completion could only fail. Drop the upload and fail this
        // attempt of the file.
        AbandonMultipart(multipart, -1, "");
      }
      multipart->parts.clear();
    }
  }
  multipart->reporter.Drain();
  if (nextPart >= 0) SendPart(multipart, std::move(nextClient), nextPart, lane, std::move(nextBody), ReadNext::kHere);
}
