// One reading of the Uninstall key as the installed-software scan does it: open the key, walk its
// subkeys, open each and query three values. The hive holds a few hundred entries, as a real one.

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "win32/registry.h"

namespace {

// Times a walk over a prepared Uninstall key. BM_ReadUninstallKey names a per-process temporary
// folder in QX_REGISTRY_DIR, lets Fill write the entries, and only then enters the timed loop, so
// neither the writing nor the final clean-up counts. Fill and the loop share nothing but this key
// path and that variable.
constexpr wchar_t kUninstall[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

void Fill(int entries) {
  HKEY root = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, kUninstall, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root, nullptr);
  for (int i = 0; i < entries; ++i) {
    HKEY entry = nullptr;
    std::wstring name = L"Product " + std::to_wstring(i) + L"_is1";
    RegCreateKeyExW(root, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &entry, nullptr);
    for (const wchar_t* value : {L"DisplayName", L"DisplayVersion", L"InstallLocation", L"UninstallString",
                                 L"DisplayIcon", L"Inno Setup: Setup Version"}) {
      // The text repeats the entry and value names, so the stored strings all differ.
      std::wstring text = L"C:\\Program Files (x86)\\Vendor\\" + name + L"\\" + value;
      // The registry counts bytes, terminating null included: a text of 40 characters is passed as
      // 41 * sizeof(wchar_t).
      RegSetValueExW(entry, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    RegCloseKey(entry);
  }
  RegCloseKey(root);
}

void BM_ReadUninstallKey(benchmark::State& state) {
  const auto folder = std::filesystem::temp_directory_path() / ("qx-registry-bench-" + std::to_string(::getpid()));
  setenv("QX_REGISTRY_DIR", folder.c_str(), 1);
  Fill(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    HKEY root = nullptr;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstall, 0, KEY_READ, &root);
    int found = 0;
    // The index has no upper bound here; the first failed enumeration, normally the one past the
    // last subkey, ends the walk.
    for (DWORD i = 0;; ++i) {
      wchar_t name[256];
      if (RegEnumKeyW(root, i, name, 256) != ERROR_SUCCESS) break;
      HKEY entry = nullptr;
      if (RegOpenKeyW(root, name, &entry) != ERROR_SUCCESS) continue;
      for (const wchar_t* value : {L"Inno Setup: Setup Version", L"InstallLocation", L"UninstallString"}) {
        wchar_t data[260];
        // Reset for every query, because RegQueryValueExW takes the buffer's size in bytes here
        // and overwrites it with the size of the data.
        DWORD size = sizeof(data);
        if (RegQueryValueExW(entry, value, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS)
          ++found;
      }
      RegCloseKey(entry);
    }
    RegCloseKey(root);
    // Keeps the count in use, so the compiler can't drop the work behind it. With 50 entries and
    // three values each it reaches 150.
    benchmark::DoNotOptimize(found);
  }
  std::filesystem::remove_all(folder);
  unsetenv("QX_REGISTRY_DIR");
}
BENCHMARK(BM_ReadUninstallKey)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
