// Registry hive text: any input is read without a crash, and what the registry writes reads back
// to the very same text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "win32/registry_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string problem;
  win32::reg::Key first;
  win32::reg::ParseHiveText(input, L"HKEY_LOCAL_MACHINE", first, &problem);
  const std::string written = win32::reg::FormatHiveText(first, L"HKEY_LOCAL_MACHINE");

  win32::reg::Key second;
  if (!win32::reg::ParseHiveText(written, L"HKEY_LOCAL_MACHINE", second, &problem)) std::abort();
  if (win32::reg::FormatHiveText(second, L"HKEY_LOCAL_MACHINE") != written) std::abort();
  return 0;
}
