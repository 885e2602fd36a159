// Request and reply bodies of the object store that need not sit in memory: a request body is
// read piece by piece from wherever it arrives, and a reply body can be a slice of an open file
// that the transport sends straight from the file.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace devserver::oss {

// The body stopped before its end (the connection closed or timed out) or went over its bound.
class BodyError : public std::runtime_error {
 public:
  enum class Cause { kBrokenOff, kTooLarge };
  BodyError(Cause cause, const std::string& what) : std::runtime_error(what), cause_(cause) {}
  Cause cause() const { return cause_; }

 private:
  Cause cause_;
};

// Where a request body comes from.
class BodyReader {
 public:
  virtual ~BodyReader() = default;
  // Copies the next bytes of the body (at most `size`) to `into`; 0 at the end of the body.
  // Throws BodyError when the body breaks off or goes over its bound.
  virtual size_t Read(char* into, size_t size) = 0;
};

// A body held in memory (tests, and requests whose body was read whole).
class StringBodyReader : public BodyReader {
 public:
  explicit StringBodyReader(std::string_view body) : rest_(body) {}
  size_t Read(char* into, size_t size) override {
    const size_t n = std::min(size, rest_.size());
    rest_.copy(into, n);
    rest_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view rest_;
};

// An owned file descriptor.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// `length` bytes of a file from `offset`: the body of a GET. Either the file is open (it stays
// readable through the descriptor even when the object is replaced or removed meanwhile), or it
// is opened from `path` when its turn comes, `keep` holding the file there until then (an object
// of many parts would otherwise hold a descriptor for each part at once).
struct FileSlice {
  UniqueFd file;
  std::filesystem::path path;
  std::shared_ptr<const void> keep;
  uint64_t offset = 0;
  uint64_t length = 0;
};

// The slice's descriptor: its own, or one opened from its path into `opened`; -1 when the file
// cannot be opened.
int DescriptorOf(const FileSlice& slice, UniqueFd& opened);

// Reads the slices whole into memory, one after the other (replies a fault reshapes, and callers
// that want the bytes).
std::string ReadSlices(const std::vector<FileSlice>& slices);

}  // namespace devserver::oss
