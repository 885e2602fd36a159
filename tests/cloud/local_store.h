// The local object store served on a loopback port for one test, and a recorder of results that
// tests wait on.
#pragma once

#include "tests/support/temp_home.h"
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/oss_listener.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace cloudtest {

inline constexpr const char* kKeyId = "LTAItestkey0001";
inline constexpr const char* kSecret = "testsecret/0001+abc";
inline constexpr const char* kBucket = "qx-test";

struct LocalStore {
  LocalStore();
  qxtest::TempDir dir;
  devserver::oss::ObjectStore store;
  devserver::oss::Listener listener;
  std::string endpoint;  // "localhost:PORT"
};

// One result the caller's function received.
struct Result {
  int code = 0;
  std::string text;
};

// Collects results from I/O threads; Wait* give up after a minute so that a fault shows as a
// failed test rather than a hang.
class Recorder {
 public:
  void Add(int code, std::string text);
  std::function<void(int, std::string, void*)> Callback();
  bool WaitForCount(size_t count);
  bool WaitFor(const std::function<bool(const std::vector<Result>&)>& done);
  std::vector<Result> Results();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Result> results_;
};

// md5sum's hexadecimal digest of a file, the outside reference for stored objects.
std::string Md5sumOf(const std::string& path);
// A file of `size` bytes of a pattern that differs from byte to byte and part to part.
void WritePatternFile(const std::string& path, uint64_t size);

}  // namespace cloudtest
