// The desktop's readers of outside text on arbitrary bytes: the catalogue cache texts, a
// catalogue reply about to be stored, the update configuration and the shipped update list.
// No crash, no exception, no leak.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/categorys_list.h"
#include "net/request_manager.h"
#include "soft/auto_update_info.h"
#include "win32/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    // Replies that pass are stored: keep them out of the real home folder.
    char folder[] = "/tmp/qx-desktop-fuzz-XXXXXX";
    if (::mkdtemp(folder)) ::setenv("HOME", folder, 1);
    return true;
  }();
  (void)ready;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  CString text(win32::AnsiToWide(bytes).c_str());
  {
    CQXCategorysList list;
    list.LoadCategoryList(nullptr, text);
  }
  CCommunInfo exchange;
  exchange.m_strName = L"1_11";
  exchange.m_strReply = text;
  SaveCategoryReply(exchange);
  CCurAutoUpdateXmlInfo config;
  config.LoadUpdateConfig(text);
  config.CheckItemBase_NeedUpdate(1, L"/tmp/x.exe", L"1.2.3.4", L"a");
  CCurAutoUpdateXmlInfo utf8;
  utf8.LoadUpdateConfig(CString(win32::Utf8ToWide(bytes).c_str()));
  return 0;
}
