// Every server-reply parser on arbitrary bytes: no crash, no exception, no leak.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/interface2net.h"
#include "win32/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    // The log-in parser writes the run log: keep it out of the real home folder.
    char folder[] = "/tmp/qx-json-fuzz-XXXXXX";
    if (::mkdtemp(folder)) ::setenv("HOME", folder, 1);
    CInterface2Net::SetTransport([](const CString&, const CString&, CString&, bool) { return 0; });
    return true;
  }();
  (void)ready;
  CInterface2Net* net = CInterface2Net::GetInstance();
  CString reply(win32::AnsiToWide(std::string(reinterpret_cast<const char*>(data), size)).c_str());
  CString message;
  int code = 0;
  CListNodeInfoArray rows;
  CUIntArray ids;
  CStringArray names;
  net->ParseListPageReply(reply, rows, ids);
  net->ParseFaqPageReply(rows, reply, ids);
  net->ParseFaqTypeReply(ids, reply, names);
  for (auto* r : rows) delete r;
  net->ParseRegisterReply(message, reply, code);
  net->ParseResetPassWordReply(message, reply);
  net->ParseResetEmailReply(message, reply, code);
  net->ParseStatusReply(message, reply);
  net->GetLoginFun_LogInInfo(message, L"u", reply, code);
  return 0;
}
