// The local server's handling of outside input: the raw endpoint query (Base64, JSON, GBK), the
// download paths and Range headers, and the fault-switch texts of the control endpoint.
#include "tools/devserver/download_host.h"
#include "tools/devserver/faults.h"
#include "tools/devserver/pages.h"
#include "tools/devserver/text_codec.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  if (const auto value = devserver::RawQueryValue(input, "json")) {
    if (const auto decoded = devserver::Base64Decode(*value)) {
      if (const auto json = devserver::ParseJson(*decoded)) {
        if (const auto utf8 = devserver::ConvertStrings(*json, &devserver::GbkToUtf8)) {
          const auto back = devserver::ConvertStrings(*utf8, &devserver::Utf8ToGbk);
          if (back) (void)devserver::WriteCompactJson(*back);
        }
      }
    }
  }
  (void)devserver::ParseFaultSpec(input);
  static const std::filesystem::path root = std::filesystem::temp_directory_path() / "qx-devserver-fuzz-root";
  static const bool made = std::filesystem::create_directories(root) || true;
  (void)made;
  const auto split = input.find('\n');
  (void)devserver::ServeFile(root, input.substr(0, split),
                             split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
  return 0;
}
