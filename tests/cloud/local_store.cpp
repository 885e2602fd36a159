#include "tests/cloud/local_store.h"

#include <cstdio>
#include <fstream>
#include <iconv.h>

namespace cloudtest {
namespace {

// glibc loads its GBK converter on each conversion and unloads it after the last one closes;
// ThreadSanitizer takes the unloads on the I/O threads for races inside the dynamic loader.
// Holding one converter open keeps the module loaded for the whole test program.
struct KeepGbkLoaded {
  KeepGbkLoaded() : converter(iconv_open("UTF-8", "GBK")) {}
  ~KeepGbkLoaded() {
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  }
  iconv_t converter;
} keepGbkLoaded;

}  // namespace

LocalStore::LocalStore()
    : store(dir.path() / "store", {{kKeyId, kSecret}}), listener(store), endpoint(listener.Endpoint()) {}

void Recorder::Add(int code, std::string text) {
  // Notified under the lock: a waiter that sees the result may destroy the recorder at once.
  std::lock_guard lock(mutex_);
  results_.push_back(Result{code, std::move(text)});
  changed_.notify_all();
}

std::function<void(int, std::string, void*)> Recorder::Callback() {
  return [this](int code, std::string text, void*) { Add(code, std::move(text)); };
}

bool Recorder::WaitForCount(size_t count) {
  return WaitFor([count](const std::vector<Result>& results) { return results.size() >= count; });
}

bool Recorder::WaitFor(const std::function<bool(const std::vector<Result>&)>& done) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::seconds(120), [&] { return done(results_); });
}

std::vector<Result> Recorder::Results() {
  std::lock_guard lock(mutex_);
  return results_;
}

std::string Md5sumOf(const std::string& path) {
  const std::string command = "md5sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {};
  char digest[33] = {};
  const size_t read = fread(digest, 1, 32, pipe);
  pclose(pipe);
  return std::string(digest, read);
}

void WritePatternFile(const std::string& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  uint32_t state = 2463534242u;
  std::string block(64 * 1024, '\0');
  uint64_t left = size;
  while (left > 0) {
    for (char& c : block) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      c = static_cast<char>(state);
    }
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, block.size()));
    out.write(block.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
}

}  // namespace cloudtest
