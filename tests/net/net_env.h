#pragma once
// Test helpers of the network layer: a program folder with msgs.ini, a scripted loopback TCP
// peer that records what it receives, and a private nginx on an ephemeral loopback port.

#include <sys/types.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_home.h"

namespace nettest {

// HOME and the program folder point at temporary folders; msgs.ini is written there.
class Env {
 public:
  Env();
  ~Env();
  // [Url] host/port (port omitted when empty) and [SysConfig] Release.
  void WriteMsgsIni(const std::string& host, const std::string& port, const std::string& release = "3");
  std::string RunLog() const;  // the run log's bytes (GBK)
  const std::filesystem::path& appDir() const { return app_.path(); }
  const std::filesystem::path& home() const { return home_.path(); }

 private:
  qxtest::TempHome home_;
  qxtest::TempDir app_;
};

// Accepts connections on 127.0.0.1 and answers each with a script; records every request.
class ScriptedPeer {
 public:
  // The answer to one connection: given the request bytes received up to the blank line, the
  // bytes to send; `stall` keeps the connection open without answering until the peer closes.
  struct Answer {
    std::vector<std::string> pieces;  // sent one after the other (a header split over segments)
    bool stall = false;
    bool closeAfter = true;
  };
  using Script = std::function<Answer(const std::string& request)>;

  explicit ScriptedPeer(Script script);
  ~ScriptedPeer();
  int port() const { return port_; }
  std::vector<std::string> Requests() const;

 private:
  void Serve();
  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  mutable std::mutex lock_;
  std::vector<std::string> requests_;
};

// nginx with its own configuration, pid and logs under a temporary prefix, serving `root` on an
// ephemeral loopback port; stopped (by the pid of the child this object started) on destruction.
class Nginx {
 public:
  explicit Nginx(const std::filesystem::path& root, const std::string& extraServerConfig = "");
  ~Nginx();
  bool ok() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }
  std::string Url(const std::string& path) const;

 private:
  qxtest::TempDir prefix_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A free loopback port (bound and released).
int FreePort();

// Standard Base64 as the request bodies carry it; decoding stops at the first "=", and a
// character outside the alphabet fails the running test.
std::string Base64Decode(const std::string& text);
bool HaveNginx();

}  // namespace nettest
