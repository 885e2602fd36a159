// Reading a program's product version and extracting its icon, as the installed-product scan
// and the desktop's add-program path do, on the PE fixture and on a large sparse program file
// (the file is mapped, so its size should not matter).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/icon_cache.h"
#include "core/module_version.h"

namespace {

// The build passes absolute source paths, so the fixture is found from this file.
const std::filesystem::path kFixture =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/data/pe/ver_full.exe";

// The fixture followed by 256 MiB of hole: a large program file without using the disk.
std::filesystem::path LargeCopy() {
  static const std::filesystem::path path = [] {
    const auto p = std::filesystem::temp_directory_path() / "qx_version_bench_large.exe";
    std::filesystem::copy_file(kFixture, p, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::resize_file(p, std::filesystem::file_size(p) + (256u << 20));
    return p;
  }();
  return path;
}

void ReadProductVersion(benchmark::State& state, const std::filesystem::path& file) {
  const CString path(file.wstring().c_str());
  for (auto _ : state) {
    CModuleVersion version;
    if (!version.LoadVersionInfo(path)) state.SkipWithError("no version block");
    benchmark::DoNotOptimize(version.GetStringValue(L"ProductVersion"));
  }
}

void BM_ProductVersionSmallFile(benchmark::State& state) { ReadProductVersion(state, kFixture); }
void BM_ProductVersionLargeFile(benchmark::State& state) { ReadProductVersion(state, LargeCopy()); }

void BM_ExtractIconToFile(benchmark::State& state) {
  const CString program(kFixture.wstring().c_str());
  const CString ico((std::filesystem::temp_directory_path() / "qx_version_bench.ico").wstring().c_str());
  for (auto _ : state) {
    CIconGroupNames names;
    if (ExtractIconToFile(program, names, ico) != 0) state.SkipWithError("extraction failed");
  }
}

BENCHMARK(BM_ProductVersionSmallFile);
BENCHMARK(BM_ProductVersionLargeFile);
BENCHMARK(BM_ExtractIconToFile);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove(std::filesystem::temp_directory_path() / "qx_version_bench_large.exe", ignored);
  std::filesystem::remove(std::filesystem::temp_directory_path() / "qx_version_bench.ico", ignored);
  return 0;
}
