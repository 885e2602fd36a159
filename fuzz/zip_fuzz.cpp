// Arbitrary bytes as a ZIP archive: unpacked through the kit and through the whole-folder
// unpacking, after which nothing may exist outside the target folder, no temporary folder may be
// left behind and no link may have been made.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/zip_archive_manager.h"
#include "win32/codepage.h"
#include "zip/zip_archive.h"

namespace fs = std::filesystem;

namespace {

fs::path g_sandbox;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "zip_fuzz: %s\n", what);
    std::abort();
  }
}

// True when `folder` holds exactly the names given (and nothing else).
bool HoldsOnly(const fs::path& folder, std::initializer_list<const char*> names) {
  std::size_t count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    bool known = false;
    for (const char* name : names) known |= entry.path().filename() == name;
    if (!known) return false;
    ++count;
  }
  return count <= names.size();
}

bool HasLink(const fs::path& folder) {
  std::error_code ec;
  if (!fs::exists(folder, ec)) return false;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) return true;
  }
  return false;
}

std::wstring W(const fs::path& p) { return win32::FromSystemPath(p.string()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "zip_fuzz-XXXXXX").string();
  Check(mkdtemp(pattern.data()) != nullptr, "no sandbox");
  g_sandbox = pattern;
  fs::create_directories(g_sandbox / "home");
  fs::create_directories(g_sandbox / "kit");
  fs::create_directories(g_sandbox / "all");
  setenv("HOME", (g_sandbox / "home").c_str(), 1);  // run-log lines stay in the sandbox
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(g_sandbox, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);

  // The kit on its own, entry by entry.
  {
    zipkit::ZipArchive zip;
    zip.SetLimits({1000, 1u << 24});
    if (zip.OpenFromMemory(bytes)) {
      for (int i = 0; i < zip.GetCount(); ++i) zip.ExtractEntry(i, W(g_sandbox / "kit" / "t"));
    }
    Check(HoldsOnly(g_sandbox / "kit", {"t"}), "the kit wrote outside its folder");
    Check(!HasLink(g_sandbox / "kit"), "the kit made a link");
    fs::remove_all(g_sandbox / "kit" / "t");
  }

  // The whole-folder unpacking from a file.
  {
    fs::path archive = g_sandbox / "in.zip";
    std::ofstream(archive, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(size));
    CZipArchiveManager manager;
    int result = manager.UnzipAll(W(archive).c_str(), W(g_sandbox / "all" / "target").c_str());
    Check(HoldsOnly(g_sandbox / "all", {"target"}), "unpacking wrote beside the target");
    Check(result == 1 || !fs::exists(g_sandbox / "all" / "target"), "a failed unpacking left a target");
    Check(!HasLink(g_sandbox / "all"), "unpacking made a link");
    Check(HoldsOnly(g_sandbox, {"in.zip", "home", "kit", "all"}), "something escaped the sandbox");
    fs::remove_all(g_sandbox / "all" / "target");
  }
  return 0;
}
