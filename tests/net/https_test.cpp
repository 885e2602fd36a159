// The WinHTTP layer's HTTPS against a real TLS peer (openssl s_server): verification against the
// trust store, host-name check and SNI.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/qx_winhttp.h"
#include "tests/net/net_env.h"
#include "win32/codepage.h"

namespace {

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

class TlsPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Shell("command -v openssl")) GTEST_SKIP() << "openssl missing";
    const std::string d = dir_.path().string();
    ASSERT_TRUE(Shell("cd " + d +
                      " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 "
                      "-subj /CN=QxTestCA"));
    ASSERT_TRUE(Shell("cd " + d +
                      " && openssl req -newkey rsa:2048 -nodes -keyout srv.key -out srv.csr "
                      "-subj /CN=secure.localhost"));
    qxtest::WriteFileBytes(dir_.path() / "ext.cnf", "subjectAltName=DNS:secure.localhost\n");
    ASSERT_TRUE(Shell("cd " + d +
                      " && openssl x509 -req -in srv.csr -CA ca.pem -CAkey ca.key -CAcreateserial "
                      "-out srv.pem -days 2 -extfile ext.cnf"));
    // The client always adds "?" to the address; s_server -WWW takes it as part of the file name.
    qxtest::WriteFileBytes(dir_.path() / "hello.txt?", "hello over tls");
    port_ = nettest::FreePort();
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(d.c_str()) != 0) ::_exit(126);
      ::execlp("openssl", "openssl", "s_server", "-quiet", "-accept", std::to_string(port_).c_str(), "-cert", "srv.pem",
               "-key", "srv.key", "-WWW", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 100; ++i) {
      CHttpProbe();
      if (up_) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(up_);
    const char* old = std::getenv("SSL_CERT_FILE");
    if (old) savedCertFile_ = old;
  }
  void TearDown() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (savedCertFile_.empty()) ::unsetenv("SSL_CERT_FILE");
    else ::setenv("SSL_CERT_FILE", savedCertFile_.c_str(), 1);
  }
  void CHttpProbe() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    up_ = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
  }
  CString Url(const std::string& host) {
    return CString(win32::Utf8ToWide("https://" + host + ":" + std::to_string(port_) + "/hello.txt").c_str());
  }
  qxtest::TempDir dir_;
  int port_ = 0;
  pid_t pid_ = -1;
  bool up_ = false;
  std::string savedCertFile_;
};

TEST_F(TlsPeer, VerifiedCertificateAndHostName) {
  ::setenv("SSL_CERT_FILE", (dir_.path() / "ca.pem").c_str(), 1);
  CQXWinHTTP client;
  CString reply;
  ASSERT_EQ(client.SendRequest(reply, Url("secure.localhost"), L"", false), 1) << client.GetStatusCode();
  EXPECT_GE(reply.Find(L"hello over tls"), 0)
      << win32::WideToUtf8(reply.GetString()) << " / " << win32::WideToUtf8(client.GetLastErrorText().GetString());
  // The certificate names secure.localhost, not other.localhost.
  EXPECT_EQ(client.SendRequest(reply, Url("other.localhost"), L"", false), 0);
}

TEST_F(TlsPeer, UntrustedCertificateIsRefused) {
  ::setenv("SSL_CERT_FILE", "/nonexistent/ca.pem", 1);
  CQXWinHTTP client;
  CString reply;
  EXPECT_EQ(client.SendRequest(reply, Url("secure.localhost"), L"", false), 0);
  EXPECT_EQ(reply.Find(L"hello"), -1);
}

}  // namespace
