#include "cloud/oss_settings.h"

#include "core/general_helpers.h"
#include "win32/codepage.h"

#include <mutex>
#include <optional>

namespace cloud {
namespace {

std::mutex g_mutex;
std::optional<std::string> g_caFileOverride;

std::string ReadOssSetting(const wchar_t* key) {
  CString value;
  const CString iniPath = GetAppDir() + L"SoftInfo\\msgs.ini";
  if (ReadIniString(L"Oss", iniPath, value, key) != 1) return {};
  return win32::WideToAnsi(std::wstring(static_cast<const wchar_t*>(value)));
}

}  // namespace

std::string GetOssEndpoint() {
  std::string endpoint = ReadOssSetting(L"endpoint");
  return endpoint.empty() ? std::string(kDefaultOssEndpoint) : endpoint;
}

std::string GetOssCaFile() {
  {
    std::lock_guard lock(g_mutex);
    if (g_caFileOverride) return *g_caFileOverride;
  }
  return ReadOssSetting(L"CaFile");
}

void SetOssCaFile(const std::string& path) {
  std::lock_guard lock(g_mutex);
  g_caFileOverride = path;
}

}  // namespace cloud
