// HTTPS through the client against `openssl s_server`, with a certificate authority made for
// the test and handed to the client through the CA-file setting.
#include "cloud/http_client.h"
#include "cloud/io_service_pool.h"
#include "cloud/oss_settings.h"
#include "tests/support/temp_home.h"

#include <boost/asio/connect.hpp>
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string d = dir.path().string();
    // The test's own authority, a certificate for "localhost" and one for another name, both
    // signed by it, and a self-signed "localhost" certificate no one trusts.
    ASSERT_EQ(RunQuiet("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=QxTestCA -keyout " + d +
                       "/ca.key -out " + d + "/ca.pem"),
              0);
    for (const std::string name : {"localhost", "wronghost.example"}) {
      ASSERT_EQ(RunQuiet("openssl req -newkey rsa:2048 -nodes -subj /CN=" + name + " -keyout " + d + "/" + name +
                         ".key -out " + d + "/" + name + ".csr"),
                0);
      std::FILE* ext = std::fopen((d + "/" + name + ".ext").c_str(), "w");
      std::fprintf(ext, "subjectAltName=DNS:%s\n", name.c_str());
      std::fclose(ext);
      ASSERT_EQ(RunQuiet("openssl x509 -req -days 2 -in " + d + "/" + name + ".csr -CA " + d + "/ca.pem -CAkey " + d +
                         "/ca.key -CAcreateserial -extfile " + d + "/" + name + ".ext -out " + d + "/" + name + ".pem"),
                0);
    }
    ASSERT_EQ(RunQuiet("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost -addext "
                       "subjectAltName=DNS:localhost -keyout " +
                       d + "/self.key -out " + d + "/self.pem"),
              0);
    cloud::SetOssCaFile(d + "/ca.pem");
  }

  void TearDown() override {
    StopServer();
    cloud::SetOssCaFile("");
  }

  // Starts `openssl s_server -www` with the certificate and returns its port.
  std::string StartServer(const std::string& certificate) {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const std::string port = std::to_string(probe.local_endpoint().port());
    probe.close();
    const std::string d = dir.path().string();
    server_ = fork();
    if (server_ == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execlp("openssl", "openssl", "s_server", "-quiet", "-www", "-accept", ("127.0.0.1:" + port).c_str(), "-cert",
             (d + "/" + certificate + ".pem").c_str(), "-key", (d + "/" + certificate + ".key").c_str(),
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // Wait until it listens.
    for (int i = 0; i < 200; ++i) {
      boost::asio::ip::tcp::socket socket(context);
      boost::system::error_code error;
      socket.connect({boost::asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))}, error);
      if (!error) break;
      usleep(20000);
    }
    return port;
  }

  void StopServer() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }

  std::string Fetch(const std::string& host, const std::string& port) {
    auto promise = std::make_shared<std::promise<std::string>>();
    auto future = promise->get_future();
    auto client = std::make_shared<CHttpClient>(
        GetIoService()->GetService(), [promise](CHttpClient*, std::unique_ptr<char[]> body, std::string text, int) {
          promise->set_value(body ? "OK " + text : text);
        });
    client->Start(1, host, port, "GET / HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
    EXPECT_EQ(future.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    return future.get();
  }

  qxtest::TempDir dir;
  pid_t server_ = -1;
};

TEST_F(TlsTest, TrustedCertificateForTheHostIsAccepted) {
  const std::string port = StartServer("localhost");
  const std::string result = Fetch("localhost", port);
  EXPECT_EQ(result.rfind("OK HTTP/1.0 200", 0), 0u) << result;
}

TEST_F(TlsTest, CertificateForAnotherHostFailsTheHandshake) {
  const std::string port = StartServer("wronghost.example");
  EXPECT_EQ(Fetch("localhost", port), "SHAKEERR");
}

TEST_F(TlsTest, UntrustedCertificateFailsTheHandshake) {
  const std::string port = StartServer("self");
  EXPECT_EQ(Fetch("localhost", port), "SHAKEERR");
}

}  // namespace
