#include "tests/net/net_env.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>

#include "core/general_helpers.h"
#include "win32/codepage.h"

namespace nettest {

Env::Env() {
  std::filesystem::create_directories(app_.path() / "SoftInfo");
  std::filesystem::create_directories(home_.Documents() / "Tovrek Files" / "SoftInfo");
  SetAppDirOverride(CString(win32::Utf8ToWide(app_.path().string() + "/").c_str()));
}

Env::~Env() { SetAppDirOverride(CString()); }

void Env::WriteMsgsIni(const std::string& host, const std::string& port, const std::string& release) {
  std::string text = "[Url]\r\nhost=" + host + "\r\n";
  if (!port.empty()) text += "port=" + port + "\r\n";
  text += "[SysConfig]\r\nRelease=" + release + "\r\n";
  qxtest::WriteFileBytes(app_.path() / "SoftInfo" / "msgs.ini", text);
}

std::string Env::RunLog() const {
  auto path = home_.Documents() / "Tovrek Files" / "boxRun.log";
  return std::filesystem::exists(path) ? qxtest::ReadFileBytes(path) : std::string();
}

std::string Base64Decode(const std::string& text) {
  static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    size_t v = alphabet.find(c);
    EXPECT_NE(v, std::string::npos) << "not Base64: " << text;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  return out;
}

int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

ScriptedPeer::ScriptedPeer(Script script) : script_(std::move(script)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listener_, 16);
  socklen_t len = sizeof a;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

ScriptedPeer::~ScriptedPeer() {
  stop_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

std::vector<std::string> ScriptedPeer::Requests() const {
  std::lock_guard<std::mutex> lock(lock_);
  return requests_;
}

void ScriptedPeer::Serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    int c = ::accept(listener_, nullptr, nullptr);
    if (c < 0) continue;
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      pollfd q{c, POLLIN, 0};
      if (::poll(&q, 1, 2000) <= 0) break;
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<size_t>(n));
    }
    {
      std::lock_guard<std::mutex> lock(lock_);
      requests_.push_back(request);
    }
    Answer answer = script_(request);
    for (const auto& piece : answer.pieces) {
      ::send(c, piece.data(), piece.size(), MSG_NOSIGNAL);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (answer.stall || !answer.closeAfter) {
      while (!stop_) {  // until the client closes
        pollfd q{c, POLLIN, 0};
        if (::poll(&q, 1, 50) > 0 && ::recv(c, buf, sizeof buf, 0) <= 0) break;
      }
    }
    ::close(c);
  }
}

bool HaveNginx() { return ::access("/usr/sbin/nginx", X_OK) == 0; }

Nginx::Nginx(const std::filesystem::path& root, const std::string& extraServerConfig) {
  if (!HaveNginx()) return;
  const auto& p = prefix_.path();
  std::filesystem::create_directories(p / "logs");
  std::filesystem::create_directories(p / "tmp");
  for (int attempt = 0; attempt < 5 && pid_ < 0; ++attempt) {
    int port = FreePort();
    std::string conf = std::string(::geteuid() == 0 ? "user root;\n" : "") +
                       "worker_processes 1;\n"
                       "error_log " +
                       (p / "logs/error.log").string() +
                       ";\n"
                       "pid " +
                       (p / "logs/nginx.pid").string() +
                       ";\n"
                       "events { worker_connections 64; }\n"
                       "http {\n"
                       "  access_log " +
                       (p / "logs/access.log").string() +
                       ";\n"
                       "  client_body_temp_path " +
                       (p / "tmp").string() +
                       ";\n"
                       "  proxy_temp_path " +
                       (p / "tmp").string() +
                       ";\n"
                       "  fastcgi_temp_path " +
                       (p / "tmp").string() +
                       ";\n"
                       "  uwsgi_temp_path " +
                       (p / "tmp").string() +
                       ";\n"
                       "  scgi_temp_path " +
                       (p / "tmp").string() +
                       ";\n"
                       "  default_type application/octet-stream;\n"
                       "  keepalive_timeout 60s;\n"
                       "  sendfile on;\n"
                       "  server {\n"
                       "    listen 127.0.0.1:" +
                       std::to_string(port) +
                       ";\n"
                       "    server_name localhost;\n"
                       "    root " +
                       root.string() + ";\n" + extraServerConfig +
                       "  }\n"
                       "}\n";
    std::ofstream(p / "nginx.conf") << conf;
    pid_t child = ::fork();
    if (child == 0) {
      ::execl("/usr/sbin/nginx", "nginx", "-c", (p / "nginx.conf").c_str(), "-p", p.c_str(), "-g", "daemon off;",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Ready when the port accepts.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) == child) {
        child = -1;
        break;
      }
      int s = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool up = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      ::close(s);
      if (up) {
        pid_ = child;
        port_ = port;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ < 0 && child > 0) {
      ::kill(child, SIGTERM);
      ::waitpid(child, nullptr, 0);
    }
  }
}

Nginx::~Nginx() {
  if (pid_ > 0) {
    ::kill(pid_, SIGQUIT);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string Nginx::Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

}  // namespace nettest
