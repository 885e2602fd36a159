/*
 * Keeps objects as files below one root folder and answers lookups from an in-memory index that
 * mutex_ guards. A body is first written to a ".staged" file without the lock; Commit then renames
 * it into place, renames its description file and updates the index under the lock. Multipart
 * parts gather in a folder per upload, which Complete renames into the bucket as a ".pieces"
 * folder instead of copying the data. Readers of such a folder pin it, so removal waits for the
 * last of them. At start, leftovers are deleted before the index is rebuilt from the descriptions.
 */
#include "tools/devserver/oss/object_files.h"

#include "tools/devserver/oss/store_crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace devserver::oss {
namespace fs = std::filesystem;

namespace {

// EVP_Digest reports how much of the buffer it filled: 32 bytes for SHA-256, so the text has 64
// digits. Callers cut it to 32 or 16 where a shorter name will do.
std::string Sha256Hex(std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return HexEncode(std::string_view(reinterpret_cast<const char*>(digest.data()), length));
}

// Takes two digits a turn, so "2f61" gives "/a"; an odd last digit is dropped. std::stoi throws
// when a pair does not start with a hex digit.
std::string HexDecode(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

void WriteWholeFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closed before the test, so that an error in writing out the last buffered bytes is noticed
  // too. A failed open also ends in the throw below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Buffer size for writing a body to its file and for the copy loop of AppendFile.
constexpr size_t kStageBlock = 128 * 1024;
// Marks a file that no description refers to yet. RemoveLeftovers goes by this ending, so each
// temporary name made in a bucket must carry it to be cleaned up after a killed run.
constexpr std::string_view kStagedSuffix = ".staged";
// Marks a folder of parts inside a bucket; LoadIndex deletes those that no description names.
constexpr std::string_view kPiecesSuffix = ".pieces";

// Reads errno, so call it straight after the failed system call, before another call can change
// the value.
std::runtime_error SystemError(const std::string& what, const fs::path& path) {
  return std::runtime_error(what + " " + path.string() + ": " + std::strerror(errno));
}

// write() may take fewer bytes than it was given, so the loop goes on with the rest; a call
// interrupted by a signal is simply repeated.
void WriteAll(int fd, const char* data, size_t size, const fs::path& path) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError("cannot write", path);
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Appends `size` bytes of `in` from `offset` to `out`, in the kernel where the file system allows it.
void AppendFile(int out, const fs::path& outPath, int in, uint64_t offset, uint64_t size) {
  // copy_file_range advances this variable and leaves the file position of `in` alone. If it
  // copies 1 MiB and then gives up, the pread loop below carries on at that same point. The output
  // has no such offset and grows at its own file position.
  off_t from = static_cast<off_t>(offset);
  uint64_t left = size;
  while (left > 0) {
    const ssize_t n = ::copy_file_range(in, &from, out, nullptr, left, 0);
    if (n < 0 && errno == EINTR) continue;
    // These errors say that the kernel cannot copy between these two files, not that the data is
    // bad. `from` and `left` keep their values for the loop below.
    if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
    if (n < 0) throw SystemError("cannot copy to", outPath);
    // Zero means the input ended early; without the throw, `left` would stay as it is and the loop
    // would not end.
    if (n == 0) throw std::runtime_error("a part of " + outPath.string() + " is shorter than it was");
    left -= static_cast<uint64_t>(n);
  }
  const auto buffer = std::make_unique_for_overwrite<char[]>(kStageBlock);
  while (left > 0) {
    const ssize_t n = ::pread(in, buffer.get(), static_cast<size_t>(std::min<uint64_t>(left, kStageBlock)), from);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw SystemError("cannot read a part of", outPath);
    if (n == 0) throw std::runtime_error("a part of " + outPath.string() + " is shorter than it was");
    WriteAll(out, buffer.get(), static_cast<size_t>(n), outPath);
    from += n;
    left -= static_cast<uint64_t>(n);
  }
}

// PutPart writes and Slices reads by this name, "7.part" for 7. As it depends on the number alone,
// a part sent again overwrites its earlier file.
std::string PartFileName(int number) { return std::to_string(number) + ".part"; }

// The text has two digits per byte, so 8 bytes give 16 characters.
std::string RandomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  return HexEncode(raw);
}

}  // namespace

std::string IsoTime(std::chrono::system_clock::time_point when) {
  // The service keeps whole seconds: its times always end in ".000Z", and clients rely on it.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  // gmtime_r fills this local struct, so concurrent requests do not share a static buffer.
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
  return text;
}

std::string IsoTimeNow() { return IsoTime(std::chrono::system_clock::now()); }

// Cuts at the first dot: "2014-05-08T06:20:15.123Z" becomes "2014-05-08T06:20:15.000Z". A text
// without a dot comes back unchanged.
std::string WholeSecondIsoTime(std::string_view iso) {
  const auto dot = iso.find('.');
  if (dot == std::string_view::npos) return std::string(iso);
  return std::string(iso.substr(0, dot)) + ".000Z";
}

std::string HttpDateOfIsoTime(std::string_view iso) {
  std::tm parsed{};
  const std::string copy(iso);
  // Parsing stops after the seconds, so the fraction and the "Z" are not looked at.
  if (strptime(copy.c_str(), "%Y-%m-%dT%H:%M:%S", &parsed) == nullptr) return {};
  // timegm reads the fields as UTC, whatever the local zone is; going back through gmtime_r
  // supplies the weekday that %a prints.
  const std::time_t when = timegm(&parsed);
  std::tm utc{};
  gmtime_r(&when, &utc);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
  return text;
}

StagedFile::~StagedFile() {
  // An empty path means that the file was committed or that its ownership moved to another
  // StagedFile.
  if (path_.empty()) return;
  // The overload with an error code is used because a destructor must not throw.
  std::error_code ignored;
  fs::remove(path_, ignored);
}

// std::exchange leaves the source path empty for certain. A moved-from path has no guaranteed
// value, and if it still named the file, the source's destructor would delete it under the new
// owner.
StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), md5Raw_(std::move(other.md5Raw_)), size_(other.size_) {}

// The order matters: RemoveLeftovers iterates "uploads", which must exist, and LoadIndex expects
// the uploads to be cleared already.
ObjectFiles::ObjectFiles(fs::path root) : root_(std::move(root)) {
  fs::create_directories(root_ / "uploads");
  RemoveLeftovers();
  LoadIndex();
}

// Deletes staged files without asking whether they are in use, so it belongs in the constructor,
// before any request can stage a body.
void ObjectFiles::RemoveLeftovers() {
  std::error_code ignored;
  // Uploads live only as long as the store that started them.
  for (const auto& upload : fs::directory_iterator(root_ / "uploads")) fs::remove_all(upload.path(), ignored);
  for (const auto& bucketEntry : fs::directory_iterator(root_)) {
    if (!bucketEntry.is_directory() || bucketEntry.path().filename() == "uploads") continue;
    for (const auto& entry : fs::directory_iterator(bucketEntry.path())) {
      const std::string name = entry.path().filename().string();
      if (name.size() > kStagedSuffix.size() && name.ends_with(kStagedSuffix)) fs::remove(entry.path(), ignored);
    }
  }
}

// Holds the lock just long enough to draw a number for the file name. The body is read without it,
// so a slow sender does not hold up other requests.
StagedFile ObjectFiles::StageIn(const fs::path& folder, BodyReader& body) {
  fs::path path;
  {
    std::lock_guard lock(mutex_);
    path = folder / ("body-" + std::to_string(++nextTemp_) + std::string(kStagedSuffix));
  }
  // O_EXCL makes the call fail when the name exists, so a body cannot overwrite another file.
  const UniqueFd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out) throw SystemError("cannot create", path);
  StagedFile staged(path, {}, 0);  // removes the file if anything below throws
  Md5Stream md5;
  uint64_t size = 0;
  const auto buffer = std::make_unique_for_overwrite<char[]>(kStageBlock);
  // A result of zero ends the body. Digest and size are taken from the same blocks that are
  // written, so the file need not be read again.
  while (const size_t n = body.Read(buffer.get(), kStageBlock)) {
    md5.Update(buffer.get(), n);
    WriteAll(out.get(), buffer.get(), n, path);
    size += n;
  }
  // The returned object takes over the file. `staged` has to let go of it first, or its destructor
  // would delete the file on return.
  staged.Committed();
  return StagedFile(path, md5.FinishRaw(), size);
}

// The bucket's folder is made on demand. Staging inside it means that Commit later renames within
// one folder.
StagedFile ObjectFiles::Stage(std::string_view bucket, BodyReader& body) {
  fs::create_directories(BucketFolder(bucket));
  return StageIn(BucketFolder(bucket), body);
}

fs::path ObjectFiles::BucketFolder(std::string_view bucket) const {
  // Bucket names are checked by the caller to be [a-z0-9-]; they are still hashed so that the
  // folder name never depends on outside text.
  return root_ / ("bucket-" + Sha256Hex(bucket).substr(0, 32));
}

// The id comes back in requests, so it is hashed like the names of buckets and keys; text such as
// ".." cannot become part of the path.
fs::path ObjectFiles::UploadFolder(std::string_view uploadId) const {
  return root_ / "uploads" / Sha256Hex(uploadId).substr(0, 32);
}

// Shares its stem with MetaPath, so an object's two files differ just in their extension. The key
// cannot be read back from the name; it stands in the description.
fs::path ObjectFiles::DataPath(std::string_view bucket, std::string_view key) const {
  return BucketFolder(bucket) / (Sha256Hex(key) + ".obj");
}

fs::path ObjectFiles::MetaPath(std::string_view bucket, std::string_view key) const {
  return BucketFolder(bucket) / (Sha256Hex(key) + ".meta");
}

void ObjectFiles::LoadIndex() {
  for (const auto& bucketEntry : fs::directory_iterator(root_)) {
    if (!bucketEntry.is_directory()) continue;
    // Filled while the descriptions are read; the second pass over the folder needs the complete
    // set to tell which folders of parts are unused.
    std::set<std::string> piecesInUse;
    for (const auto& entry : fs::directory_iterator(bucketEntry.path())) {
      if (entry.path().extension() != ".meta") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bucketHex, keyHex, etag, modified, typeHex;
      uint64_t size = 0;
      // Fields are split at white space, which is why bucket, key and content type are stored in
      // hex. A description lacking one of these fields is passed over, and its object is not
      // indexed.
      if (!(in >> bucketHex >> keyHex >> etag >> modified >> size >> typeHex)) continue;
      ObjectMeta meta{etag, modified, size, HexDecode(typeHex), {}, {}};
      size_t count = 0;
      // These fields are optional: the line of a one-file object ends after its content type.
      if (in >> meta.pieceFolder >> count) {
        for (size_t i = 0; i < count; ++i) {
          std::pair<int, uint64_t> piece;
          if (!(in >> piece.first >> piece.second)) break;
          meta.pieces.push_back(piece);
        }
        // Fewer pairs than announced means a description that breaks off. It is skipped before its
        // folder is noted as in use, so the pass below deletes that folder.
        if (meta.pieces.size() != count) continue;
        piecesInUse.insert(meta.pieceFolder);
      }
      index_[HexDecode(bucketHex)][HexDecode(keyHex)] = std::move(meta);
    }
    // Parts of a completion that a killed run did not finish describing.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(bucketEntry.path())) {
      if (entry.path().extension() == kPiecesSuffix && !piecesInUse.count(entry.path().filename().string()))
        fs::remove_all(entry.path(), ignored);
    }
  }
}

// Writes the new description to a temporary file first, then swaps data, description and index
// entry under one lock. Open takes the same lock, so a reader gets the old version or the new one,
// not a mix.
void ObjectFiles::Commit(std::string_view bucket, std::string_view key, const fs::path& temp, const ObjectMeta& meta) {
  std::ostringstream description;
  // The field order must match what LoadIndex reads. Two parts of 102400 and 7 bytes add their
  // folder and "2 1 102400 2 7". The content type must not be empty, since an empty field would
  // not be read back.
  description << HexEncode(bucket) << ' ' << HexEncode(key) << ' ' << meta.etag << ' ' << meta.lastModified << ' '
              << meta.size << ' ' << HexEncode(meta.contentType);
  if (!meta.pieceFolder.empty()) {
    description << ' ' << meta.pieceFolder << ' ' << meta.pieces.size();
    for (const auto& [number, size] : meta.pieces) description << ' ' << number << ' ' << size;
  }
  description << '\n';
  fs::path metaTempPath;
  {
    std::lock_guard lock(mutex_);
    metaTempPath = BucketFolder(bucket) / ("meta-" + std::to_string(++nextTemp_) + std::string(kStagedSuffix));
  }
  // Used here for its clean-up alone, so digest and size are left blank.
  StagedFile metaTemp(metaTempPath, {}, 0);
  WriteWholeFile(metaTemp.path(), description.str());
  // Noted under the lock but removed after it: RemovePieces locks mutex_ itself, and std::mutex
  // cannot be locked twice by one thread.
  fs::path replacedPieces;
  {
    std::lock_guard lock(mutex_);
    auto& objects = index_[std::string(bucket)];
    auto old = objects.find(std::string(key));
    if (old != objects.end() && !old->second.pieceFolder.empty() && old->second.pieceFolder != meta.pieceFolder)
      replacedPieces = BucketFolder(bucket) / old->second.pieceFolder;
    std::error_code ignored;
    if (temp.empty()) fs::remove(DataPath(bucket, key), ignored);  // a one-file version it replaces
    else fs::rename(temp, DataPath(bucket, key));
    fs::rename(metaTemp.path(), MetaPath(bucket, key));
    metaTemp.Committed();
    // Comes after both renames, which throw on failure, so the entry is not replaced by a
    // description that did not reach its place.
    objects[std::string(key)] = meta;
  }
  // Readers of the replaced version keep their open files.
  if (!replacedPieces.empty()) RemovePieces(replacedPieces);
}

// The pin points to nothing, so testing it as a bool gives false; what counts is its deleter,
// which shared_ptr runs for a null pointer too once the last copy is gone. The deleter uses this
// object and locks mutex_, so a pin must not outlive the ObjectFiles nor be dropped while the lock
// is held.
std::shared_ptr<const void> ObjectFiles::PinPiecesLocked(const fs::path& folder) const {
  ++pieceReaders_[folder];
  return std::shared_ptr<const void>(nullptr, [this, folder](const void*) {
    bool remove = false;
    {
      std::lock_guard lock(mutex_);
      if (--pieceReaders_[folder] == 0) {
        pieceReaders_.erase(folder);
        // erase returns how many entries it took out, so the last reader deletes the folder just
        // when RemovePieces had asked for it.
        remove = doomedPieces_.erase(folder) > 0;
      }
    }
    std::error_code ignored;
    if (remove) fs::remove_all(folder, ignored);
  });
}

// Call it once the index no longer names the folder: then no new pin can appear after the count is
// checked. Checking and marking happen under one lock, so the last reader cannot leave in between
// and miss the mark.
void ObjectFiles::RemovePieces(const fs::path& folder) const {
  {
    std::lock_guard lock(mutex_);
    if (pieceReaders_.count(folder)) {
      doomedPieces_.insert(folder);
      return;
    }
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

ObjectMeta ObjectFiles::Put(std::string_view bucket, std::string_view key, StagedFile staged,
                            std::string_view contentType) {
  ObjectMeta meta{
      "\"" + HexUpper(staged.md5Raw()) + "\"", IsoTimeNow(), staged.size(), std::string(contentType), {}, {}};
  Commit(bucket, key, staged.path(), meta);
  // Comes after Commit: if that throws, `staged` still owns the file and removes it.
  staged.Committed();
  return meta;
}

// The pointer leads into index_, so it is good only while the lock is held; Find and Open copy the
// description before they let go.
const ObjectMeta* ObjectFiles::FindLocked(std::string_view bucket, std::string_view key) const {
  auto b = index_.find(std::string(bucket));
  if (b == index_.end()) return nullptr;
  auto k = b->second.find(std::string(key));
  return k == b->second.end() ? nullptr : &k->second;
}

std::optional<ObjectMeta> ObjectFiles::Find(std::string_view bucket, std::string_view key) const {
  std::lock_guard lock(mutex_);
  const ObjectMeta* meta = FindLocked(bucket, key);
  if (!meta) return std::nullopt;
  return *meta;
}

std::optional<OpenedObject> ObjectFiles::Open(std::string_view bucket, std::string_view key) const {
  // Under the lock, so that the description and the data are of one version of the object.
  std::lock_guard lock(mutex_);
  const ObjectMeta* meta = FindLocked(bucket, key);
  if (!meta) return std::nullopt;
  OpenedObject object{*meta, {}, {}, {}};
  if (meta->pieceFolder.empty()) {
    // The open descriptor keeps the old bytes readable after the name is replaced or removed, so a
    // one-file object needs no pin.
    object.file = UniqueFd(::open(DataPath(bucket, key).c_str(), O_RDONLY | O_CLOEXEC));
    if (!object.file) return std::nullopt;
  } else {
    object.pieceFolder = BucketFolder(bucket) / meta->pieceFolder;
    object.keepPieces = PinPiecesLocked(object.pieceFolder);
  }
  return object;
}

// Callable on an rvalue only, because the open file moves into the slice. With parts of 100 and 50
// bytes, first 90 and length 20 give bytes 90 to 99 of the first part and 0 to 9 of the second. A
// length of zero gives no slices.
std::vector<FileSlice> OpenedObject::Slices(uint64_t first, uint64_t length) && {
  std::vector<FileSlice> slices;
  if (meta.pieceFolder.empty()) {
    if (length > 0) slices.push_back(FileSlice{std::move(file), {}, {}, first, length});
    return slices;
  }
  uint64_t start = 0;  // of the current part within the object
  for (const auto& [number, size] : meta.pieces) {
    if (length == 0) break;
    // Parts that end at or before `first` are skipped. After a slice is taken, `first` is either
    // the start of the next part or the end of the range.
    if (first < start + size) {
      const uint64_t offset = first - start;
      const uint64_t take = std::min(length, size - offset);
      slices.push_back(FileSlice{{}, pieceFolder / PartFileName(number), keepPieces, offset, take});
      first += take;
      length -= take;
    }
    start += size;
  }
  return slices;
}

fs::path ObjectFiles::JoinedDataPath(std::string_view bucket, std::string_view key) {
  auto object = Open(bucket, key);
  // An unknown object gets a path too, at which no file need exist.
  if (!object || object->meta.pieceFolder.empty()) return DataPath(bucket, key);
  ObjectMeta meta = object->meta;
  fs::path temp;
  {
    std::lock_guard lock(mutex_);
    temp = BucketFolder(bucket) / ("joined-" + std::to_string(++nextTemp_) + std::string(kStagedSuffix));
  }
  UniqueFd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!out) throw SystemError("cannot create", temp);
  StagedFile joined(temp, {}, 0);
  for (const FileSlice& slice : std::move(*object).Slices(0, meta.size)) {
    UniqueFd opened;
    const int in = DescriptorOf(slice, opened);
    if (in < 0) throw SystemError("cannot open", slice.path);
    AppendFile(out.get(), temp, in, slice.offset, slice.length);
  }
  out.Reset();
  // With these cleared, Commit writes a one-file description and drops the old folder. ETag and
  // modification time stay those of the multipart object. `object` still pins the folder here, so
  // it is deleted when this method returns.
  meta.pieceFolder.clear();
  meta.pieces.clear();
  Commit(bucket, key, temp, meta);
  joined.Committed();
  return DataPath(bucket, key);
}

bool ObjectFiles::Remove(std::string_view bucket, std::string_view key) {
  fs::path pieces;
  {
    std::lock_guard lock(mutex_);
    auto b = index_.find(std::string(bucket));
    if (b == index_.end()) return false;
    auto k = b->second.find(std::string(key));
    if (k == b->second.end()) return false;
    if (!k->second.pieceFolder.empty()) pieces = BucketFolder(bucket) / k->second.pieceFolder;
    b->second.erase(k);
    std::error_code ignored;
    // The description goes before the data. LoadIndex starts from descriptions, so a run killed
    // between the two does not bring the object back.
    fs::remove(MetaPath(bucket, key), ignored);
    fs::remove(DataPath(bucket, key), ignored);
  }
  if (!pieces.empty()) RemovePieces(pieces);
  return true;
}

void ObjectFiles::VisitKeysAfter(std::string_view bucket, std::string_view after,
                                 const std::function<bool(const std::string&, const ObjectMeta&)>& visit) const {
  std::lock_guard lock(mutex_);
  auto b = index_.find(std::string(bucket));
  if (b == index_.end()) return;
  // upper_bound starts strictly above `after`, which need not be an existing key.
  auto it = after.empty() ? b->second.begin() : b->second.upper_bound(std::string(after));
  for (; it != b->second.end(); ++it) {
    if (!visit(it->first, it->second)) return;
  }
}

std::string ObjectFiles::StartUpload(std::string_view bucket, std::string_view key) {
  std::string id;
  {
    std::lock_guard lock(mutex_);
    // The random part has a fixed length of 16 digits, so the counter behind it keeps ids distinct
    // even if the random digits repeat.
    id = RandomHex(8) + std::to_string(++nextUpload_);
    uploads_[id] = Upload{std::string(bucket), std::string(key), {}};
  }
  // Made before the id is returned, so a client that knows the id finds the folder in place.
  fs::create_directories(UploadFolder(id));
  return id;
}

std::optional<StagedFile> ObjectFiles::StagePart(std::string_view bucket, std::string_view key,
                                                 std::string_view uploadId, BodyReader& body) {
  {
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(std::string(uploadId));
    // The id alone is not enough: bucket and key must be those the upload was started for. PutPart
    // looks the upload up again, as it may end while the body arrives.
    if (it == uploads_.end() || it->second.bucket != bucket || it->second.key != key) return std::nullopt;
  }
  // Staged beside the uploads, not in this one: a completion may make its folder an object meanwhile.
  return StageIn(root_ / "uploads", body);
}

// The rename happens under the lock, so Complete cannot take the upload between the lookup and the
// rename. On false, `staged` goes out of scope and its file is removed.
bool ObjectFiles::PutPart(std::string_view uploadId, int partNumber, StagedFile staged, PartRecord& record) {
  record = PartRecord{"\"" + HexUpper(staged.md5Raw()) + "\"", staged.size(), IsoTimeNow()};
  std::lock_guard lock(mutex_);
  auto it = uploads_.find(std::string(uploadId));
  if (it == uploads_.end()) return false;
  fs::rename(staged.path(), UploadFolder(uploadId) / PartFileName(partNumber));
  staged.Committed();
  it->second.parts[partNumber] = record;
  return true;
}

// Checks the list and detaches the upload under the lock, then works out the ETag, renames the
// folder and commits. A refused list leaves the upload as it was, so the client may send another.
ObjectFiles::CompleteResult ObjectFiles::Complete(std::string_view bucket, std::string_view key,
                                                  std::string_view uploadId,
                                                  const std::vector<std::pair<int, std::string>>& parts,
                                                  ObjectMeta& meta) {
  // Drops quotes and raises the case, so that "ab12" with or without quotes equals AB12.
  auto unquote = [](std::string_view etag) {
    std::string out;
    for (char c : etag) {
      if (c == '"') continue;
      out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
  };
  Upload upload;
  {
    // Checked and taken out in one step: no part can change or arrive once the list is checked.
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(std::string(uploadId));
    if (it == uploads_.end() || it->second.bucket != bucket || it->second.key != key) {
      return CompleteResult::kNoSuchUpload;
    }
    if (parts.empty()) return CompleteResult::kInvalidPart;
    int previous = 0;
    for (size_t i = 0; i < parts.size(); ++i) {
      const auto& [number, etag] = parts[i];
      // Strictly rising numbers also rule out duplicates, and starting from 0 rules out zero and
      // negative numbers.
      if (number <= previous) return CompleteResult::kInvalidPartOrder;
      previous = number;
      auto found = it->second.parts.find(number);
      if (found == it->second.parts.end() || unquote(found->second.etag) != unquote(etag)) {
        return CompleteResult::kInvalidPart;
      }
      // Every part but the last must hold at least 100 KiB, as the service requires.
      if (i + 1 < parts.size() && found->second.size < 100 * 1024) return CompleteResult::kTooSmall;
    }
    upload = std::move(it->second);
    uploads_.erase(it);
  }
  // The parts' digests were taken as they arrived; the data is not read again.
  std::string digests;
  uint64_t total = 0;
  std::vector<std::pair<int, uint64_t>> pieces;
  const fs::path folder = UploadFolder(uploadId);
  std::error_code ignored;
  for (const auto& [number, etag] : parts) {
    const std::string hex = unquote(etag);
    // Turns each ETag back into the 16 bytes of its MD5. It matched a recorded ETag above, so the
    // digits are valid hex. Two parts give 32 bytes, whose MD5 followed by "-2" is the object's
    // ETag.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
      digests.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    const uint64_t size = upload.parts[number].size;
    total += size;
    pieces.emplace_back(number, size);
    // What remains after the loop are the parts that the client uploaded but did not list; their
    // files must go before the folder becomes the object.
    upload.parts.erase(number);
  }
  for (const auto& unlisted : upload.parts) fs::remove(folder / PartFileName(unlisted.first), ignored);
  // The upload's folder becomes the object's data.
  fs::create_directories(BucketFolder(bucket));
  // The random part gives each completion its own folder, so a new version of a key does not
  // collide with the old one, which may still be read.
  const std::string pieceFolder = Sha256Hex(key).substr(0, 16) + "-" + RandomHex(8) + std::string(kPiecesSuffix);
  try {
    fs::rename(folder, BucketFolder(bucket) / pieceFolder);
    meta = ObjectMeta{"\"" + Md5HexUpper(digests) + "-" + std::to_string(parts.size()) + "\"",
                      IsoTimeNow(),
                      total,
                      "application/octet-stream",
                      pieceFolder,
                      std::move(pieces)};
    Commit(bucket, key, {}, meta);
  } catch (...) {
    // The folder is at its old or its new place, depending on which step failed, so both are
    // tried. The upload has already left uploads_, and nothing else would clear it in this run.
    fs::remove_all(folder, ignored);
    fs::remove_all(BucketFolder(bucket) / pieceFolder, ignored);
    throw;
  }
  return CompleteResult::kDone;
}

bool ObjectFiles::Abort(std::string_view bucket, std::string_view key, std::string_view uploadId) {
  {
    std::lock_guard lock(mutex_);
    auto it = uploads_.find(std::string(uploadId));
    if (it == uploads_.end() || it->second.bucket != bucket || it->second.key != key) return false;
    // Once the entry is gone, PutPart refuses the id, so the folder can be deleted without the
    // lock.
    uploads_.erase(it);
  }
  std::error_code ignored;
  fs::remove_all(UploadFolder(uploadId), ignored);
  return true;
}

std::optional<std::map<int, PartRecord>> ObjectFiles::Parts(std::string_view bucket, std::string_view key,
                                                            std::string_view uploadId) const {
  std::lock_guard lock(mutex_);
  auto it = uploads_.find(std::string(uploadId));
  if (it == uploads_.end() || it->second.bucket != bucket || it->second.key != key) return std::nullopt;
  // Returned as a copy, which the caller can walk without the lock.
  return it->second.parts;
}

size_t ObjectFiles::OpenUploads() const {
  std::lock_guard lock(mutex_);
  return uploads_.size();
}

}  // namespace devserver::oss
