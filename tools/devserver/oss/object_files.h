// The object store's files: one data file and one description file per object, named by a digest
// of bucket and key so that no key can name a path of its own; multipart parts wait in a folder
// per upload. An index of the keys in byte order is kept in memory and rebuilt from the
// description files when the store starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::oss {

struct ObjectMeta {
  std::string etag;          // with its double quotes, as sent in replies
  std::string lastModified;  // "2014-05-08T06:20:15.000Z"
  uint64_t size = 0;
  std::string contentType = "application/octet-stream";
};

struct PartRecord {
  std::string etag;  // quoted
  uint64_t size = 0;
  std::string lastModified;  // as ObjectMeta's
};

class ObjectFiles {
 public:
  explicit ObjectFiles(std::filesystem::path root);

  std::filesystem::path DataPath(std::string_view bucket, std::string_view key) const;

  // Stores the bytes as the object (replacing an older one atomically).
  ObjectMeta Put(std::string_view bucket, std::string_view key, std::string_view bytes, std::string_view contentType);
  std::optional<ObjectMeta> Find(std::string_view bucket, std::string_view key) const;
  bool Read(std::string_view bucket, std::string_view key, std::string& bytes) const;
  bool Remove(std::string_view bucket, std::string_view key);
  // Hands `visit` the keys of a bucket from the first one above `after` (all when empty), in
  // byte order, until it returns false; a page of a listing costs its own keys, not the bucket's.
  // The store is locked meanwhile: `visit` must not call back into it.
  void VisitKeysAfter(std::string_view bucket, std::string_view after,
                      const std::function<bool(const std::string& key, const ObjectMeta& meta)>& visit) const;

  // Multipart uploads.
  std::string StartUpload(std::string_view bucket, std::string_view key);
  // False when the upload is unknown or belongs to another object.
  bool PutPart(std::string_view bucket, std::string_view key, std::string_view uploadId, int partNumber,
               std::string_view bytes, PartRecord& record);
  enum class CompleteResult { kDone, kNoSuchUpload, kInvalidPart, kInvalidPartOrder, kTooSmall };
  // `parts` holds (part number, ETag as the client sent it) in document order.
  CompleteResult Complete(std::string_view bucket, std::string_view key, std::string_view uploadId,
                          const std::vector<std::pair<int, std::string>>& parts, ObjectMeta& meta);
  // Drops an upload and its parts; false when it is unknown.
  bool Abort(std::string_view bucket, std::string_view key, std::string_view uploadId);
  // The parts uploaded so far by number; nullopt when the upload is unknown or belongs to
  // another object.
  std::optional<std::map<int, PartRecord>> Parts(std::string_view bucket, std::string_view key,
                                                 std::string_view uploadId) const;
  size_t OpenUploads() const;

 private:
  struct Upload {
    std::string bucket;
    std::string key;
    std::map<int, PartRecord> parts;
  };

  std::filesystem::path BucketFolder(std::string_view bucket) const;
  std::filesystem::path UploadFolder(std::string_view uploadId) const;
  void LoadIndex();
  void Commit(std::string_view bucket, std::string_view key, const std::filesystem::path& temp, const ObjectMeta& meta);

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, ObjectMeta>> index_;  // bucket -> key -> meta
  std::map<std::string, Upload> uploads_;
  uint64_t nextTemp_ = 0;
  uint64_t nextUpload_ = 0;
};

// "2014-05-08T06:20:15.000Z" for `when` (whole seconds), and for now.
std::string IsoTime(std::chrono::system_clock::time_point when);
std::string IsoTimeNow();
// The same time with its fraction of a second as ".000Z" (descriptions written before the store
// kept whole seconds carry milliseconds).
std::string WholeSecondIsoTime(std::string_view iso);
// "Thu, 08 May 2014 06:20:15 GMT" for "2014-05-08T06:20:15.000Z"; empty when it is not such a time.
std::string HttpDateOfIsoTime(std::string_view iso);

}  // namespace devserver::oss
