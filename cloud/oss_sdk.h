// The block upload: a list of local files goes to the object storage over parallel lanes, each
// lane a COssApi client of its own. A file of up to 1 MiB goes up with one PUT; a larger one as a
// multipart upload in 1 MiB parts spread over up to five lanes of its own. A file is tried at
// most 6 times, a part at most 4 times.
//
// Results reach the caller's function, in order and one call at a time:
//   1000  a log text (an attempt starts, or a part failed and is retried)
//   1100  local path + "分块--" + part + " 上传成功"
//   200..299 with the local path: one file uploaded
//   1001  "文件：" + local path + "经过五次上传，仍然上传失败，这是一个悲剧!"
//   200 "ok": every file of the list is finished (uploaded or failed for good); always the last.
//
// The caller's function is never called while the upload's lock is held, so a slow receiver
// holds up no other lane. The state of an upload is shared by its pending requests, so neither
// the COssSdk nor a released lane client needs to outlive them.
#pragma once

#include "cloud/oss_api.h"
#include "cloud/uptask.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class COssSdk : public COssApi {
 public:
  static constexpr uint64_t kPartSize = 1048576;
  static constexpr int kMaxFileAttempts = 6;
  static constexpr int kMaxPartAttempts = 4;
  static constexpr uint64_t kMaxParts = 10000;  // the service's limit for one multipart upload

  COssSdk(const std::string& accessKeyId, const std::string& accessKeySecret, const std::string* endpoint);
  ~COssSdk() override;

  // Uploads every task of the list (bucket, key and local path set; index 0.. in list order) and
  // takes ownership of the tasks. Returns at once.
  void UploadFiles(UPTASKList tasks, int lanes, OssResultCallback callback);
  // Uploads one file in parts; progress (1000, 1100) and at the end the code and text of the
  // completion request (or of the failed initiation) reach the function.
  void MultipartUpload(const std::string& bucket, const std::string& key, const std::string& localPath, int lanes,
                       OssResultCallback callback);

  struct Credentials;
  struct Upload;
  struct Multipart;
  struct ReadAhead;

 private:
  // What starting task `task` on lane `lane` takes: chosen (and told) with the upload's lock
  // held, sent after it is released, since sending reads the file and takes its digest.
  struct TaskStart {
    std::shared_ptr<COssApi> laneClient;
    int task = 0;
    int lane = 0;
    bool inParts = false;  // larger than one part: a multipart upload of its own
  };
  static TaskStart PrepareTask(const std::shared_ptr<Upload>& upload, int task, int lane);
  static void SendTask(const std::shared_ptr<Upload>& upload, const TaskStart& start);
  static void StartMultipart(const std::shared_ptr<const Credentials>& credentials, const std::string& bucket,
                             const std::string& key, const std::string& localPath, int lanes,
                             OssResultCallback callback);
  static void OnPutObjectDone(const std::shared_ptr<Upload>& upload, int task, int lane, int code,
                              const std::string& text);
  static void OnInitMultipartUpload(const std::shared_ptr<Multipart>& multipart, int code, const std::string& text);
  static void AbandonMultipart(const std::shared_ptr<Multipart>& multipart, int code, std::string text);
  // Sends part `part` of the upload on lane `lane`, from `body` when it was read ahead, then
  // has the lane's following part read. Called without the upload's lock: reading a part and
  // taking its digest must not hold up the other lanes.
  enum class ReadNext {
    kHere,       // on the calling thread, once the part is sent
    kOnThePool,  // on a thread of the pool, so that the first parts of all lanes leave at once
  };
  static void SendPart(const std::shared_ptr<Multipart>& multipart, std::shared_ptr<COssApi> laneClient, int part,
                       int lane, std::optional<DigestedFileBody> body, ReadNext readNext);
  // A part read ahead that its lane already waits for.
  struct PartToSend {
    int part = 0;
    std::optional<DigestedFileBody> body;
    std::shared_ptr<COssApi> laneClient;
  };
  // Reads and digests the part of lane `lane` after part `sent`, unless it is read already; the
  // part when the lane finished `sent` meanwhile and waits for it, to be sent by the caller.
  static std::optional<PartToSend> ReadAheadOfLane(const std::shared_ptr<Multipart>& multipart, int lane, int sent);
  static void OnUploadPartDone(const std::shared_ptr<Multipart>& multipart, int part, int lane, int code,
                               const std::string& text);

  std::string accessKeyId_;
  std::string accessKeySecret_;
  const std::string* endpoint_;
  std::shared_ptr<const Credentials> credentials_;
};
