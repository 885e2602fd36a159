// The local maker server: the request endpoint "/QXBOX/BoxRequest?json=<Base64>", the download
// host, the object store (buckets addressed as "<bucket>.localhost:PORT"), the QQ log-in page and
// the fault switches tests use to break replies on purpose. One instance serves one loopback port
// from a pool of threads of its own; it is usable in-process from tests and from qxbox-devserver.
#pragma once

#include <json/value.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace devserver {

namespace oss {
class ObjectStore;
}

struct ServerOptions {
  // 0 picks a free port; port() tells which one after Start().
  uint16_t port = 0;
  // The shipped demo data (tools/devserver/data): catalogue, pages, accounts, files, oss.json.
  std::filesystem::path dataDir;
  // Where mutable state goes (registered accounts, objects of the store). Empty: a fresh temporary
  // folder that Stop() removes, so every in-process server starts from the shipped data.
  std::filesystem::path stateDir;
  // Threads serving connections (a stalled connection holds none of them).
  int threads = 4;
  // Connections served at once; one more is answered 503 and closed.
  size_t maxConnections = 256;
  // A request head (request line and headers) must arrive whole within this; a body within
  // kBodyTimeout after it. The connection is closed otherwise.
  std::chrono::milliseconds headTimeout{10000};
  // Requests() keeps the latest this many requests.
  size_t maxRecordedRequests = 2000;
};

// One request as the server received it.
struct RecordedRequest {
  std::string method;      // "GET"
  std::string target;      // raw request target, e.g. "/QXBOX/BoxRequest?json=eyJ..."
  std::string host;        // the Host header
  std::string type;        // the command ("type") of a request to the endpoint, else empty
  std::string jsonText;    // the decoded JSON bytes (GBK texts kept as sent), else empty
  Json::Value json;        // jsonText parsed, its texts decoded from GBK to UTF-8 (null when not)
  bool decodedOk = false;  // Base64 and JSON both decoded
};

// What a fault switch does to the answer of a matching request.
enum class FaultKind {
  kNone,
  kDelay,              // answer normally after `delay`
  kStall,              // never answer; wait until the client closes the connection
  kCloseMidHeader,     // send part of the status line and headers, then close
  kCloseMidBody,       // send the headers and half the body, then close
  kNotJson,            // the endpoint's body is replaced by text that is not JSON
  kWrongTypes,         // every string member of the reply becomes a number and every number a string
  kStatus404,          // HTTP 404 with a short HTML body
  kStatus500,          // HTTP 500 with a short HTML body
  kChunked,            // the reply goes out in chunked transfer coding
  kLongContentLength,  // Content-Length larger than the body, then the connection is closed
  kRedirect,           // 302 to the same address (answered normally once the switch is spent)
  kCloseBeforeReply,   // close the connection without sending anything
  kStallMidBody,       // send the headers and half the body, then wait until the client closes
  kNoContentLength,    // no Content-Length: the body ends when the connection closes
  kLowerCaseHeaders,   // header names in lower case ("content-length:")
  kLongHeader,         // a header block longer than 1024 bytes (one long padding header)
  kDoctypePage,        // status 200 with an HTML page that begins "<!DOCTYPE HTML PUBLIC"
  kEmptyBody,          // status 200 with an empty body
  kTrickle,            // the headers, then the body in pieces of 16 bytes, `delay` (500 ms when 0) apart
  kOversizedLength,    // Content-Length of 2 GiB, then filler bytes until the client closes
};

// "delay", "stall", "close-mid-header", ... (the names the control endpoint and --fault take);
// nullopt for an unknown name.
std::optional<FaultKind> FaultKindFromName(std::string_view name);
std::string_view FaultKindName(FaultKind kind);

// Which requests a fault switch matches: a command of the endpoint ("login"), or a path of any
// other request ("/files/soft/x.exe", "/auto_updata/SoftUpdateConfigFile.xml"). "*" matches all.
struct FaultSpec {
  FaultKind kind = FaultKind::kNone;
  std::chrono::milliseconds delay{0};  // for kDelay and kTrickle
  int count = -1;                      // how many matching requests it affects; -1 = until cleared
};

class Server {
 public:
  explicit Server(ServerOptions options);
  ~Server();  // Stop()
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Loads the data, binds 127.0.0.1:port and starts serving. Throws std::runtime_error with the
  // cause when the data cannot be loaded or the port cannot be bound.
  void Start();
  // Closes the listener and every open connection (stalled ones included) and joins the threads.
  void Stop();

  uint16_t port() const;
  // "127.0.0.1:PORT" and "http://127.0.0.1:PORT".
  std::string HostPort() const;
  std::string BaseUrl() const;
  // "http://127.0.0.1:PORT/QXBOX/BoxRequest"
  std::string EndpointUrl() const;

  // The latest requests received (ServerOptions::maxRecordedRequests at most), oldest first
  // (every request: endpoint, downloads, object store).
  std::vector<RecordedRequest> Requests() const;
  // Only the endpoint requests of one command.
  std::vector<RecordedRequest> RequestsOfType(std::string_view type) const;
  std::optional<RecordedRequest> LastRequestOfType(std::string_view type) const;
  void ClearRequests();

  // Fault switches: `match` is a command name, a path, or "*".
  void SetFault(std::string match, FaultSpec faultSpec);
  void ClearFault(const std::string& match);
  void ClearFaults();

  // Accounts: the activation code a "register" or "Resetemail" sent for `user` (empty when none
  // is pending); Activate() does what following the mailed link does. The link itself is
  // BaseUrl() + "/QXBOX/Activate?user=<address>&code=<code>".
  std::string PendingActivationCode(std::string_view user) const;
  bool Activate(std::string_view user);
  // The password a "ResetPassWord" mailed to `user` (empty when none was reset).
  std::string LastResetPassword(std::string_view user) const;
  // The session id of the user's current log-in (empty when not logged in).
  std::string SessionOf(std::string_view user) const;

  // Object store credentials as the "login" reply of `user` hands them out (empty `user`: the
  // demo account "demo@example.com"), and the store itself (null when built without it).
  struct StorageAccount {
    std::string keyId;
    std::string keySecret;
    std::string bucket;
    std::string directory;  // the user's folder in the bucket, no trailing "/"
  };
  StorageAccount storageAccount(std::string_view user = {}) const;
  oss::ObjectStore* objectStore();

  struct Impl;

 private:
  void StartLocked();
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
