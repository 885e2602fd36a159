// qxbox-devserver --port N --data DIR [--state DIR] [--fault MATCH=KIND[:MS][:COUNT]]...
// Serves the local maker server on 127.0.0.1 until it is interrupted. Its first line of output is
// "listening on 127.0.0.1:PORT".
#include "tools/devserver/faults.h"
#include "tools/devserver/server.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Usage(const char* why) {
  std::fprintf(stderr,
               "qxbox-devserver: %s\n"
               "usage: qxbox-devserver --port N --data DIR [--state DIR] [--fault MATCH=KIND[:MS][:COUNT]]...\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  devserver::ServerOptions options;
  std::vector<std::pair<std::string, devserver::FaultSpec>> faults;
  bool havePort = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || port < 0 || port > 65535) return Usage("bad --port");
      options.port = static_cast<uint16_t>(port);
      havePort = true;
    } else if (arg == "--data") {
      options.dataDir = value;
    } else if (arg == "--state") {
      options.stateDir = value;
    } else if (arg == "--fault") {
      const auto eq = value.rfind('=');
      const auto faultSpec = eq == std::string::npos ? std::nullopt : devserver::ParseFaultSpec(value.substr(eq + 1));
      if (!faultSpec || eq == 0) return Usage(("bad --fault " + value).c_str());
      faults.emplace_back(value.substr(0, eq), *faultSpec);
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (!havePort || options.dataDir.empty()) return Usage("--port and --data are required");

  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Blocked before the server's threads exist, so only sigwait below sees them.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  devserver::Server server(options);
  try {
    server.Start();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qxbox-devserver: %s\n", e.what());
    return 1;
  }
  for (auto& [match, faultSpec] : faults) server.SetFault(match, faultSpec);
  std::cout << "listening on " << server.HostPort() << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  return 0;
}
