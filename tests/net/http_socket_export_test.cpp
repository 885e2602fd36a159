// The program's CHttpSocket is part of its dynamic symbol table, and a loaded module that links
// against it works with the host's class.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_output.h"

namespace {

TEST(HttpSocketExport, TheProgramExportsEveryMemberOfTheClass) {
  std::string symbols = qxtest::CommandOutput(std::string("nm -D -C --defined-only '") + QX_PROGRAM_FILE + "'");
  ASSERT_FALSE(symbols.empty()) << "nm missing or the program unreadable";
  for (const char* member :
       {"CHttpSocket::CHttpSocket()", "CHttpSocket::~CHttpSocket()", "CHttpSocket::Socket()",
        "CHttpSocket::Connect(char*, int)", "CHttpSocket::SendRequest(char const*, long)",
        "CHttpSocket::Receive(char*, long)", "CHttpSocket::GetField(wchar_t const*, wchar_t*, int)",
        "CHttpSocket::GetServerState()", "CHttpSocket::CloseSocket()", "vtable for CHttpSocket"})
    EXPECT_NE(symbols.find(member), std::string::npos) << member;
}

TEST(HttpSocketExport, ALoadedModuleUsesTheHostsClass) {
  void* module = dlopen(QX_HTTP_SOCKET_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  using Format = int (*)(const char*, const char*, char*, int);
  auto format = reinterpret_cast<Format>(dlsym(module, "FormatRequestThroughHost"));
  ASSERT_NE(format, nullptr);
  char header[1024];
  ASSERT_GT(format("down.example", "/soft/a.exe", header, sizeof header), 0);
  EXPECT_EQ(std::string(header).rfind("GET /soft/a.exe HTTP/1.1\r\nHost:down.example\r\n", 0), 0u) << header;
  dlclose(module);
}

}  // namespace
