// The object store's files: one data file and one description file per object, named by a digest
// of bucket and key so that no key can name a path of its own; multipart parts wait in a folder
// per upload, and that folder becomes the data of the object it completes (its parts are not
// copied again). An index of the keys in byte order is kept in memory and rebuilt from the
// description files when the store starts.
#pragma once

#include "tools/devserver/oss/store_body.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace devserver::oss {

struct ObjectMeta {
  std::string etag;          // with its double quotes, as sent in replies
  std::string lastModified;  // "2014-05-08T06:20:15.000Z"
  uint64_t size = 0;
  std::string contentType = "application/octet-stream";
  // A completed multipart object: the folder of the bucket that holds its parts' files, and
  // (part number, size) of each in order. Empty for an object of one data file.
  std::string pieceFolder;
  std::vector<std::pair<int, uint64_t>> pieces;
};

struct PartRecord {
  std::string etag;  // quoted
  uint64_t size = 0;
  std::string lastModified;  // as ObjectMeta's
};

// A file in the store's folder that a body is written to as it arrives, with the body's MD5
// taken on the way: it becomes an object or a part when committed, and is removed otherwise.
class StagedFile {
 public:
  StagedFile(std::filesystem::path path, std::string md5Raw, uint64_t size)
      : path_(std::move(path)), md5Raw_(std::move(md5Raw)), size_(size) {}
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  const std::filesystem::path& path() const { return path_; }
  const std::string& md5Raw() const { return md5Raw_; }
  uint64_t size() const { return size_; }
  // The file has been renamed into place: it is no longer removed.
  void Committed() { path_.clear(); }

 private:
  std::filesystem::path path_;
  std::string md5Raw_;
  uint64_t size_ = 0;
};

// An object opened for reading: its description and its data file, or the folder of its parts
// (kept from removal while `keepPieces` lives; the parts are opened one at a time when read).
struct OpenedObject {
  ObjectMeta meta;
  UniqueFd file;
  std::filesystem::path pieceFolder;
  std::shared_ptr<const void> keepPieces;

  // The bytes [first, first + length) of the object, as slices of its files.
  std::vector<FileSlice> Slices(uint64_t first, uint64_t length) &&;
};

class ObjectFiles {
 public:
  explicit ObjectFiles(std::filesystem::path root);

  std::filesystem::path DataPath(std::string_view bucket, std::string_view key) const;
  // The object's bytes as one file: a multipart object's parts are joined into its data file
  // first (for callers that want to look at the object as a file).
  std::filesystem::path JoinedDataPath(std::string_view bucket, std::string_view key);

  // Writes `body` to a new file in the bucket's folder. Throws BodyError when the body breaks
  // off, std::runtime_error when the file cannot be written; nothing is left behind then.
  StagedFile Stage(std::string_view bucket, BodyReader& body);
  // Makes the staged file the object (replacing an older one atomically).
  ObjectMeta Put(std::string_view bucket, std::string_view key, StagedFile staged, std::string_view contentType);
  std::optional<ObjectMeta> Find(std::string_view bucket, std::string_view key) const;
  // The object's description with its data opened, both of one version of it.
  std::optional<OpenedObject> Open(std::string_view bucket, std::string_view key) const;
  bool Remove(std::string_view bucket, std::string_view key);
  // Hands `visit` the keys of a bucket from the first one above `after` (all when empty), in
  // byte order, until it returns false; a page of a listing costs its own keys, not the bucket's.
  // The store is locked meanwhile: `visit` must not call back into it.
  void VisitKeysAfter(std::string_view bucket, std::string_view after,
                      const std::function<bool(const std::string& key, const ObjectMeta& meta)>& visit) const;

  // Multipart uploads.
  std::string StartUpload(std::string_view bucket, std::string_view key);
  // Writes `body` to a new file of the upload, as Stage does; nullopt when the upload is unknown
  // or belongs to another object (the body is not read then).
  std::optional<StagedFile> StagePart(std::string_view bucket, std::string_view key, std::string_view uploadId,
                                      BodyReader& body);
  // Makes the staged file the part `partNumber` (replacing an earlier one of that number); false
  // when the upload ended meanwhile.
  bool PutPart(std::string_view uploadId, int partNumber, StagedFile staged, PartRecord& record);
  enum class CompleteResult { kDone, kNoSuchUpload, kInvalidPart, kInvalidPartOrder, kTooSmall };
  // `parts` holds (part number, ETag as the client sent it) in document order. The object is
  // the parts' files joined in the file system, without reading them again; its ETag is the MD5
  // of the parts' binary MD5s and "-<count>", as the service makes it.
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
  // Removes what killed runs leave: staged files, and the parts of uploads no one can complete.
  void RemoveLeftovers();
  StagedFile StageIn(const std::filesystem::path& folder, BodyReader& body);
  // Makes `meta` the object's description; its data is `temp` (renamed into place), or the
  // pieces `meta` names when `temp` is empty. The data of the version it replaces is removed.
  void Commit(std::string_view bucket, std::string_view key, const std::filesystem::path& temp, const ObjectMeta& meta);
  std::filesystem::path MetaPath(std::string_view bucket, std::string_view key) const;
  // The description in the index; mutex_ is held.
  const ObjectMeta* FindLocked(std::string_view bucket, std::string_view key) const;
  // Keeps a folder of parts from removal while the returned pin lives; mutex_ is held.
  std::shared_ptr<const void> PinPiecesLocked(const std::filesystem::path& folder) const;
  // Removes a folder of parts that no object names any more: now, or when its last reader is done.
  void RemovePieces(const std::filesystem::path& folder) const;

  std::filesystem::path root_;
  mutable std::mutex mutex_;
  std::map<std::string, std::map<std::string, ObjectMeta>> index_;  // bucket -> key -> meta
  std::map<std::string, Upload> uploads_;
  mutable std::map<std::filesystem::path, int> pieceReaders_;
  mutable std::set<std::filesystem::path> doomedPieces_;  // to go with their last reader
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
