/*
 * Runs the local HTTP server on the loopback address: one thread accepts, and each connection gets
 * a thread that reads requests in a loop. Serve hands requests for a bucket host to the object
 * store and the others to Route, which picks the control addresses, the command endpoint, files or
 * pages; the reply then passes through the fault switches, Render and Deliver. Stop wakes every
 * blocked thread, joins them and only then releases what they use. The records of past requests
 * are shared between the threads and the public accessors under a mutex.
 */
#include "tools/devserver/server.h"

#include "tools/devserver/accounts.h"
#include "tools/devserver/box_endpoint.h"
#include "tools/devserver/deadline_stream.h"
#include "tools/devserver/demo_data.h"
#include "tools/devserver/download_host.h"
#include "tools/devserver/faults.h"
#include "tools/devserver/json_file.h"
#include "tools/devserver/pages.h"
#include "tools/devserver/text_codec.h"
#include "tools/devserver/wire.h"

#if __has_include("tools/devserver/oss/object_store.h")
#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/oss/store_exchange.h"
// Gates the store's member, its construction and release, and the branch in Serve that passes
// bucket hosts to it.
#define QX_DEVSERVER_HAS_OSS 1
#endif

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <list>
#include <random>
#include <stdexcept>
#include <thread>

namespace devserver {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;
using HttpRequest = http::request<http::string_body>;

namespace {

constexpr std::string_view kEndpointPath = "/QXBOX/BoxRequest";
// Requests below this prefix are neither recorded nor subject to faults.
constexpr std::string_view kControlPrefix = "/__devserver/";
constexpr uint64_t kBodyLimit = 1024 * 1024;  // requests besides the object store's
// Bounds the whole body, both for the object store's requests and for the others.
constexpr std::chrono::minutes kBodyTimeout{5};

// The ends of a connection that need no answer: the client left or sent nothing in time.
bool QuietEnd(const boost::system::error_code& error) {
  // Serve closes without a word on these and answers other errors through Refuse.
  return error == http::error::end_of_stream || error == asio::error::eof || error == asio::error::connection_reset ||
         error == asio::error::timed_out;
}

// A failed write is ignored because each caller ends the connection right afterwards.
void Refuse(tcp::socket& socket, const boost::system::error_code& cause) {
  const Delivery bad = Render(HtmlReply(400, "400 Bad Request", cause.message()), FaultKind::kNone, false);
  boost::system::error_code ignored;
  asio::write(socket, asio::buffer(bad.bytes), ignored);
}

// Answers nothing more; waits until the client gives up or the server stops (which shuts the
// connection down).
void WaitForClientToClose(tcp::socket& socket) {
  // What arrives is thrown away. The loop ends with the first error, which is also how the
  // client's close and the shutdown in Stop() show up.
  char sink[4096];
  boost::system::error_code error;
  while (!error) socket.read_some(asio::buffer(sink), error);
}

// Copies the text, so it stays valid after the parser it came from is moved or destroyed.
std::string Sv(boost::beast::string_view v) { return std::string(v.data(), v.size()); }

std::filesystem::path MakeTempState() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto dir = base / ("qxbox-devserver-" + std::to_string(random()));
    // create_directory returns false for an existing folder, so a folder already there is not
    // taken over and another number is tried. Other failures throw at once.
    if (std::filesystem::create_directory(dir)) return dir;
  }
  throw std::runtime_error("cannot make a state folder below " + base.string());
}

// A string value becomes a number and a number a string, everywhere in the tree.
Json::Value WrongTypes(const Json::Value& value) {
  // For example {"a":"5","b":3,"c":"x"} becomes {"a":5,"b":"3","c":0}. Member names and nulls stay
  // as they are.
  switch (value.type()) {
    case Json::stringValue: {
      char* end = nullptr;
      const std::string text = value.asString();
      const double number = std::strtod(text.c_str(), &end);
      // Only text that is a number to its last character is converted; other text, including the
      // empty string, becomes 0.
      return !text.empty() && *end == '\0' ? Json::Value(number) : Json::Value(0);
    }
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue: return Json::Value(value.asString());
    case Json::arrayValue: {
      Json::Value out(Json::arrayValue);
      for (const auto& item : value) out.append(WrongTypes(item));
      return out;
    }
    case Json::objectValue: {
      Json::Value out(Json::objectValue);
      for (const auto& name : value.getMemberNames()) out[name] = WrongTypes(value[name]);
      return out;
    }
    default: return value;
  }
}

// The raw request text in `jsonText` is left out of this form.
Json::Value RecordJson(const RecordedRequest& r) {
  Json::Value v(Json::objectValue);
  v["method"] = r.method;
  v["target"] = r.target;
  v["host"] = r.host;
  v["type"] = r.type;
  v["decodedOk"] = r.decodedOk;
  v["json"] = r.json;
  return v;
}

}  // namespace

// Three mutexes divide the shared state: recordsMutex for the records, connectionsMutex for the
// list and the descriptors in it, and stopMutex for waiting on the stop signal. None of them is
// taken while another is held; keep it so, and no lock order is needed.
struct Server::Impl {
  explicit Impl(ServerOptions o) : options(std::move(o)) {}

  // One accepted connection, served by its own thread.
  struct Connection {
    tcp::socket socket;
    std::thread thread;
    int fd = -1;  // guarded by connectionsMutex; -1 once the thread has closed the socket
    // Set as the thread's last step; from then on joining it takes practically no time.
    std::atomic<bool> done{false};
    // `socket` is declared before `fd`, so it is already filled when its handle is read.
    explicit Connection(tcp::socket s) : socket(std::move(s)), fd(socket.native_handle()) {}
  };

  void AcceptLoop();
  // Answers 503 on a connection that cannot be served (too many at once, no thread) and closes it.
  static void RefuseBusy(tcp::socket& socket);
  void Record(RecordedRequest record);
  void Serve(Connection& connection);
  void ReapFinished();
  // Writes the delivery's bytes (trickled when it asks for it, filler after them when it asks for
  // that); false when the connection is to end here (an error, the client gone, or the stop).
  bool Deliver(tcp::socket& socket, const Delivery& delivery, boost::system::error_code& error);
  // Waits `delay` unless the server stops first; false when it stopped.
  bool Pause(std::chrono::milliseconds delay);

  // Routes one request; `fault` is what the switches say about it.
  Reply Route(const HttpRequest& request, std::string_view path, std::string_view query, RecordedRequest& record,
              FaultKind& fault, std::chrono::milliseconds& delay);
  // Fills `record` with what it could decode, and sets `fault` and `delay` only when a switch
  // matches.
  Reply Endpoint(std::string_view query, RecordedRequest& record, FaultKind& fault, std::chrono::milliseconds& delay);
  Reply Control(std::string_view path, std::string_view query);

  ServerOptions options;
  std::filesystem::path stateDir;
  // True only for a temporary folder made by StartLocked. A folder named in the options is never
  // deleted.
  bool ownsState = false;
  // Kept after Stop(), so storageAccount() can still read the keys.
  std::unique_ptr<DemoData> data;
  std::unique_ptr<AccountStore> accounts;
  // Built from *data and *accounts, so it is released before the accounts.
  std::unique_ptr<BoxEndpoint> endpoint;
  std::unique_ptr<QqOAuth> qq;
#ifdef QX_DEVSERVER_HAS_OSS
  std::unique_ptr<oss::ObjectStore> store;
#endif
  FaultTable faults;
  std::string baseUrl;

  mutable std::mutex recordsMutex;
  std::deque<RecordedRequest> records;  // the latest options.maxRecordedRequests

  // The sockets need a context, but nothing here runs it: they are accepted, read and written with
  // synchronous calls.
  asio::io_context io;
  std::unique_ptr<tcp::acceptor> acceptor;
  // 0 until the first start.
  uint16_t port = 0;
  int listenFd = -1;  // set before the accept thread starts, read by Stop()
  std::thread acceptThread;
  std::atomic<bool> running{false};
  std::atomic<bool> stopping{false};
  std::mutex stopMutex;
  std::condition_variable stopSignal;

  std::mutex connectionsMutex;
  std::list<std::unique_ptr<Connection>> connections;
};

Server::Server(ServerOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}

Server::~Server() { Stop(); }

// Does nothing on a running server. When a step of StartLocked throws, the pieces built so far are
// taken down and the caller gets the original exception.
void Server::Start() {
  Impl& s = *impl_;
  if (s.running) return;
  try {
    StartLocked();
  } catch (...) {
    s.endpoint.reset();
    s.accounts.reset();
    s.acceptor.reset();
    if (s.ownsState) {
      // The overload with an error code does not throw, so a failed removal cannot replace the
      // exception being handled.
      std::error_code ignored;
      std::filesystem::remove_all(s.stateDir, ignored);
      s.ownsState = false;
    }
    throw;
  }
}

// The order follows the dependencies: the accounts need the state folder, the endpoint needs the
// base address, that needs the bound port, and the accept thread comes last because it uses all of
// them.
void Server::StartLocked() {
  Impl& s = *impl_;
  s.data = std::make_unique<DemoData>(LoadDemoData(s.options.dataDir));
  if (s.options.stateDir.empty()) {
    s.stateDir = MakeTempState();
    s.ownsState = true;
  } else {
    s.stateDir = s.options.stateDir;
    std::filesystem::create_directories(s.stateDir);
  }
  s.accounts = std::make_unique<AccountStore>(s.options.dataDir, s.stateDir);
  // The log-in gets the identity from the demo data, so it is built after the data.
  s.qq = std::make_unique<QqOAuth>(s.data->qq);
#ifdef QX_DEVSERVER_HAS_OSS
  s.store = std::make_unique<oss::ObjectStore>(
      s.stateDir / "oss", std::map<std::string, std::string>{{s.data->storage.keyId, s.data->storage.keySecret}});
#endif

  boost::system::error_code error;
  s.acceptor = std::make_unique<tcp::acceptor>(s.io);
  const tcp::endpoint where(asio::ip::make_address_v4("127.0.0.1"), s.options.port);
  s.acceptor->open(where.protocol(), error);
  // Lets a restarted server take the same port while old connections still linger in the system.
  // From here each step runs only if the one before succeeded, so `error` keeps the first failure.
  if (!error) s.acceptor->set_option(asio::socket_base::reuse_address(true), error);
  if (!error) s.acceptor->bind(where, error);
  if (!error) s.acceptor->listen(asio::socket_base::max_listen_connections, error);
  if (error)
    throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(s.options.port) + ": " + error.message());
  // Asks the socket and not the options: with port 0 the system chooses one, and the addresses
  // handed out must carry the real number.
  s.port = s.acceptor->local_endpoint().port();
  s.listenFd = s.acceptor->native_handle();
  s.baseUrl = "http://127.0.0.1:" + std::to_string(s.port);
  s.endpoint = std::make_unique<BoxEndpoint>(*s.data, *s.accounts, s.baseUrl);
  // Cleared before the thread starts, since AcceptLoop would end at once if it still saw the flag
  // of an earlier Stop().
  s.stopping = false;
  s.running = true;
  s.acceptThread = std::thread([&s] { s.AcceptLoop(); });
}

// Safe order for the shutdown: announce the stop, end the accept thread, wake and join the
// connection threads, then free the objects they use. Records stay readable afterwards.
void Server::Stop() {
  Impl& s = *impl_;
  // The exchange lets one caller through; a repeated call, or the destructor after an explicit
  // Stop(), returns here.
  if (!s.running.exchange(false)) return;
  {
    // Changing the flag under the mutex keeps a thread in Pause from missing the signal between
    // its check and its wait.
    std::lock_guard lock(s.stopMutex);
    s.stopping = true;
  }
  s.stopSignal.notify_all();
  // Wakes the blocked accept(); the descriptor is closed only after the thread has ended.
  ::shutdown(s.listenFd, SHUT_RDWR);
  // After this join nobody can add to `connections` any more.
  s.acceptThread.join();
  boost::system::error_code ignored;
  s.acceptor->close(ignored);
  {
    // Shutting a socket down makes its blocked reads and writes return, while closing is left to
    // the thread that owns it. Entries with -1 are skipped, because the system may have given that
    // number to something else.
    std::lock_guard lock(s.connectionsMutex);
    for (auto& c : s.connections)
      if (c->fd >= 0) ::shutdown(c->fd, SHUT_RDWR);
  }
  // No new connection can appear now; join outside the lock (the threads take it to finish).
  std::list<std::unique_ptr<Impl::Connection>> finishing;
  {
    std::lock_guard lock(s.connectionsMutex);
    finishing.swap(s.connections);
  }
  // No thread uses the endpoint, the store or the accounts after this loop, so they can be
  // released below.
  for (auto& c : finishing) c->thread.join();
  s.acceptor.reset();
  s.endpoint.reset();
#ifdef QX_DEVSERVER_HAS_OSS
  s.store.reset();
#endif
  s.accounts.reset();
  if (s.ownsState) {
    std::error_code ignored;
    std::filesystem::remove_all(s.stateDir, ignored);
    s.ownsState = false;
  }
}

void Server::Impl::AcceptLoop() {
  while (!stopping) {
    boost::system::error_code error;
    tcp::socket socket(io);
    acceptor->accept(socket, error);
    // A connection accepted during the stop is dropped here; its socket closes as it goes out of
    // scope.
    if (stopping) break;
    if (error) {
      // These two mean the listening socket itself is no longer usable, so trying again would not
      // help.
      if (error == asio::error::bad_descriptor || error == asio::error::invalid_argument) break;
      Pause(std::chrono::milliseconds(10));  // e.g. out of descriptors: do not spin
      continue;
    }
    // Finished connections are removed before counting, so they do not use up the limit. The call
    // takes connectionsMutex itself and must stay above the lock.
    ReapFinished();
    std::lock_guard lock(connectionsMutex);
    if (connections.size() >= options.maxConnections) {
      RefuseBusy(socket);
      continue;
    }
    auto connection = std::make_unique<Connection>(std::move(socket));
    // The reference stays good for the thread, because the object lives on the heap and only its
    // pointer moves between lists.
    Connection& c = *connection;
    connections.push_back(std::move(connection));
    try {
      c.thread = std::thread([this, &c] { Serve(c); });
    } catch (const std::system_error&) {  // no thread can be made now: refuse, do not end
      RefuseBusy(c.socket);
      // The lock has been held since push_back, so the last entry is still this one. Its thread
      // never started and needs no join.
      connections.pop_back();
    }
  }
  // The acceptor stays open (and its descriptor taken) until Stop() has joined this thread.
}

// Called with connectionsMutex held, so it must not wait. The answer is a best effort, and write
// errors are ignored.
void Server::Impl::RefuseBusy(tcp::socket& socket) {
  const Delivery busy = Render(HtmlReply(503, "503 Service Unavailable", "The server is busy; try again later."),
                               FaultKind::kNone, false);
  boost::system::error_code error;
  socket.non_blocking(true, error);  // a full send buffer must not hold the accepting thread
  asio::write(socket, asio::buffer(busy.bytes), error);
  socket.shutdown(tcp::socket::shutdown_both, error);
  socket.close(error);
}

// Beyond the limit the oldest records go first; with a limit of 0 none is kept.
void Server::Impl::Record(RecordedRequest record) {
  std::lock_guard lock(recordsMutex);
  records.push_back(std::move(record));
  while (records.size() > options.maxRecordedRequests) records.pop_front();
}

// Moves the finished entries out under the lock and joins them after releasing it, so ending
// connections are not held up.
void Server::Impl::ReapFinished() {
  std::list<std::unique_ptr<Connection>> finished;
  {
    std::lock_guard lock(connectionsMutex);
    for (auto it = connections.begin(); it != connections.end();) {
      if ((*it)->done) {
        finished.push_back(std::move(*it));
        // erase returns the next entry, so the iterator is advanced in one branch only.
        it = connections.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& c : finished) c->thread.join();
}

bool Server::Impl::Pause(std::chrono::milliseconds delay) {
  std::unique_lock lock(stopMutex);
  // wait_for returns the state of the flag, not whether time ran out, so the result is turned
  // round: true after the full delay, false once stopping. Spurious wake-ups go on waiting.
  return !stopSignal.wait_for(lock, delay, [this] { return stopping.load(); });
}

bool Server::Impl::Deliver(tcp::socket& socket, const Delivery& delivery, boost::system::error_code& error) {
  // `error` must be clear on entry, since with nothing to write here an old error would end the
  // connection.
  if (!delivery.bytes.empty()) asio::write(socket, asio::buffer(delivery.bytes), error);
  if (error) return false;
  for (size_t at = 0; at < delivery.trickled.size(); at += kTricklePiece) {
    // The pause comes before each piece, the first included. With pieces of 10 bytes, 25 bytes
    // would go out as 10, 10 and 5.
    if (!Pause(delivery.trickleInterval)) return false;
    const size_t n = std::min(kTricklePiece, delivery.trickled.size() - at);
    asio::write(socket, asio::buffer(delivery.trickled.data() + at, n), error);
    if (error) return false;
  }
  if (delivery.after == AfterSend::kEndlessFiller) {
    // The filler has no end of its own: it runs until the client leaves or the server stops, and
    // the connection cannot be used again.
    const std::string filler(64 * 1024, 'x');
    while (!error && !stopping) asio::write(socket, asio::buffer(filler), error);
    return false;
  }
  return true;
}

// Each turn of the loop handles one request; leaving it by any break leads to the common close at
// the bottom.
void Server::Impl::Serve(Connection& c) {
  // Lives outside the loop because a read may bring in more than the head: the start of the body,
  // or the next request.
  boost::beast::flat_buffer buffer;
  boost::system::error_code error;
  for (;;) {
    oss::HeadParser head;
    oss::PrepareHeadParser(head);  // each kind of request has its own body bound, below
    // One deadline covers the complete head and also the idle time before it on a kept connection,
    // so it is renewed for each request.
    DeadlineStream headStream(c.socket, std::chrono::steady_clock::now() + options.headTimeout);
    http::read_header(headStream, buffer, head, error);
    if (error) {
      if (!QuietEnd(error) && !stopping) Refuse(c.socket, error);
      break;
    }
    std::string host;
    if (auto field = head.get().find(http::field::host); field != head.get().end()) host = Sv(field->value());
#ifdef QX_DEVSERVER_HAS_OSS
    // The Host header alone decides whether the store answers, before the path is looked at.
    if (const std::string bucket = oss::BucketFromHost(host); !bucket.empty()) {
      RecordedRequest record;
      record.method = Sv(head.get().method_string());
      record.target = Sv(head.get().target());
      record.host = host;
      // Recorded before the exchange, so a request that stalls or is reset shows up as well. It
      // has no type and no JSON.
      Record(std::move(record));
      const oss::ExchangeEnd end = oss::ExchangeWithStore(*store, bucket, head, c.socket, buffer, kBodyTimeout);
      // The connection goes on with the same buffer, which may already hold the next request.
      if (end == oss::ExchangeEnd::kKeepOpen) continue;
      // A zero linger time makes the close below discard unsent data and reset the connection.
      if (end == oss::ExchangeEnd::kReset) {
        ::linger hard{1, 0};
        ::setsockopt(c.socket.native_handle(), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
      }
      if (end == oss::ExchangeEnd::kStall) WaitForClientToClose(c.socket);
      break;
    }
#endif
    // Nothing but the object store takes a body of any size.
    if (head.content_length().value_or(0) > kBodyLimit) {
      // A declared length of 1048577 is refused before its body is read, while 1048576 passes. A
      // chunked body declares no length, counts as 0 here and is held to the limit by the parser
      // below.
      Refuse(c.socket, http::error::body_limit);
      break;
    }
    // The new parser takes over the head already read; `head` must not be used after the move.
    http::request_parser<http::string_body> parser(std::move(head));
    parser.body_limit(kBodyLimit);
    // A request without a body is complete after its head, so there is nothing to wait for.
    if (!parser.is_done()) {
      DeadlineStream body(c.socket, std::chrono::steady_clock::now() + kBodyTimeout);
      http::read(body, buffer, parser, error);
    }
    if (error) {
      if (!QuietEnd(error) && !stopping) Refuse(c.socket, error);
      break;
    }
    const HttpRequest& request = parser.get();
    const std::string target = Sv(request.target());
    // "/a?b=1" splits into path "/a" and query "b=1"; without a mark the whole target is the path.
    // Neither part is percent-decoded here.
    const auto mark = target.find('?');
    const std::string path = target.substr(0, mark);
    const std::string query = mark == std::string::npos ? std::string() : target.substr(mark + 1);

    RecordedRequest record;
    record.method = Sv(request.method_string());
    record.target = target;
    if (auto host = request.find(http::field::host); host != request.end()) record.host = Sv(host->value());

    Delivery delivery;
    {
      FaultKind fault = FaultKind::kNone;
      std::chrono::milliseconds delay{0};
      Reply reply = Route(request, path, query, record, fault, delay);
      // Follows Route, which fills in the type and JSON. Control requests are left out, so reading
      // the list does not change it.
      if (path.rfind(kControlPrefix, 0) != 0) Record(record);
      reply.headOnly = request.method() == http::verb::head;
      if (fault == FaultKind::kDelay && !Pause(delay)) break;
      // The content fault works on the reply and so comes before Render turns it into bytes.
      ApplyContentFault(fault, baseUrl + target, reply);
      delivery = Render(reply, fault, request.keep_alive());
      // A delay given with the switch replaces the interval from Render; with 0 that one stays.
      if (fault == FaultKind::kTrickle && delay.count() > 0) delivery.trickleInterval = delay;
    }

    if (!Deliver(c.socket, delivery, error)) break;
    if (delivery.after == AfterSend::kStall) {
      WaitForClientToClose(c.socket);
      break;
    }
    if (delivery.after == AfterSend::kClose) break;
  }
  {
    // Closing and marking happen under one lock, so Stop() cannot shut down a descriptor number
    // that has already been reused.
    std::lock_guard lock(connectionsMutex);
    c.socket.shutdown(tcp::socket::shutdown_send, error);
    c.socket.close(error);
    c.fd = -1;
  }
  // Nothing may touch the connection after this, as the accept thread may join and destroy it.
  c.done = true;
}

Reply Server::Impl::Route(const HttpRequest& request, std::string_view path, std::string_view query,
                          RecordedRequest& record, FaultKind& fault, std::chrono::milliseconds& delay) {
  // Comes before any fault is taken, so a fault cannot block the address that clears it.
  if (path.rfind(kControlPrefix, 0) == 0) return Control(path, query);
  // The endpoint takes its fault itself, because it can also match the command name, known only
  // after decoding.
  if (path == kEndpointPath) return Endpoint(query, record, fault, delay);

  // Taken before the method check, so a request about to get 405 is subject to the fault too.
  if (const auto faultSpec = faults.Take({}, path)) {
    fault = faultSpec->kind;
    delay = faultSpec->delay;
  }
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return HtmlReply(405, "405 Method Not Allowed", "Only GET and HEAD are served here.");
  const auto range = request.find(http::field::range);
  // Files come first, then detail pages, then the log-in; a file found at a path hides a page of
  // the same address.
  if (auto file = ServeFile(data->filesRoot, path, range == request.end() ? std::string() : Sv(range->value())))
    return std::move(*file);
  if (auto page = DetailPage(*data, path)) return std::move(*page);
  if (auto page = qq->Handle(path, query)) return std::move(*page);
  if (path == "/QXBOX/Activate") {
    const auto user = RawQueryValue(query, "user");
    const auto code = RawQueryValue(query, "code");
    const auto decodedUser = user ? PercentDecode(*user) : std::nullopt;
    // The code must not be empty here, since an empty one is what the control address and
    // Server::Activate pass for activation without a code.
    if (decodedUser && code && !code->empty() && accounts->Activate(*decodedUser, *code))
      return HtmlReply(200, "激活成功", "您的帐号已激活，请返回Corvane盒子登录。");
    return HtmlReply(400, "激活失败", "激活链接无效或已使用。");
  }
  return HtmlReply(404, "404 Not Found", "The requested address was not found on this server.");
}

Reply Server::Impl::Endpoint(std::string_view query, RecordedRequest& record, FaultKind& fault,
                             std::chrono::milliseconds& delay) {
  Json::Value reply;
  // The query is taken raw: Base64 "+" and "/" arrive unescaped and must stay what they are.
  const auto encoded = RawQueryValue(query, "json");
  const auto bytes = encoded ? Base64Decode(*encoded) : std::nullopt;
  if (bytes) record.jsonText = *bytes;
  // The text is parsed first and its strings converted afterwards. Each step runs only if the one
  // before gave a value, and the chain below reports the first that did not.
  const auto gbk = bytes ? ParseJson(*bytes) : std::nullopt;
  const auto utf8 = gbk ? ConvertStrings(*gbk, &GbkToUtf8) : std::nullopt;
  if (!encoded) {
    reply = BoxEndpoint::Malformed("请求缺少json参数");
  } else if (!bytes) {
    // jsonText is kept once Base64 decoding worked, even if a later step refuses the request.
    reply = BoxEndpoint::Malformed("请求不是有效的Base64文本");
  } else if (bytes->empty() || bytes->back() != '\n') {
    reply = BoxEndpoint::Malformed("请求的JSON文本没有以换行结束");
  } else if (!gbk || !gbk->isObject()) {
    reply = BoxEndpoint::Malformed("请求不是JSON对象");
  } else if (!utf8) {
    reply = BoxEndpoint::Malformed("请求文本不是GBK编码");
  } else {
    record.json = *utf8;
    record.decodedOk = true;
    // A missing or non-text type becomes empty, which the lookups by type never match.
    record.type = (*utf8)["type"].isString() ? (*utf8)["type"].asString() : std::string();
  }
  // Also asked for refused requests: their type is empty, but the path can still match.
  if (const auto faultSpec = faults.Take(record.type, kEndpointPath)) {
    fault = faultSpec->kind;
    delay = faultSpec->delay;
  }
  if (record.decodedOk) reply = endpoint->Handle(record.json);
  // Changes the finished reply, error replies included, before its strings are turned into GBK.
  if (fault == FaultKind::kWrongTypes) reply = WrongTypes(reply);

  Reply out;
  out.Set("Content-Type", "text/html; charset=GBK");
  const auto reply936 = ConvertStrings(reply, &Utf8ToGbk);
  // A string that cannot be written in GBK turns the reply into a 500 instead of going out
  // damaged.
  if (!reply936) return HtmlReply(500, "500 Internal Server Error", "reply has no GBK form");
  out.body = WriteCompactJson(*reply936);
  return out;
}

Reply Server::Impl::Control(std::string_view path, std::string_view query) {
  Reply reply;
  reply.Set("Content-Type", "application/json");
  Json::Value answer(Json::objectValue);
  if (path == "/__devserver/faults") {
    // ?match=<command or path>&fault=<kind[:ms][:count]>   or   ?clear=1   or   ?clear=<match>
    if (const auto clear = RawQueryValue(query, "clear")) {
      const auto which = PercentDecode(*clear);
      // "1", an empty value and one that cannot be decoded clear every switch; other values clear
      // just that match.
      if (!which || which->empty() || *which == "1") faults.ClearAll();
      else faults.Clear(*which);
      answer["ok"] = true;
    } else {
      const auto match = RawQueryValue(query, "match");
      const auto faultSpec = RawQueryValue(query, "fault");
      const auto decodedMatch = match ? PercentDecode(*match) : std::nullopt;
      const auto parsed = faultSpec ? ParseFaultSpec(*faultSpec) : std::nullopt;
      // Both parts must be valid before anything is set, so a bad request leaves the switches as
      // they were.
      if (!decodedMatch || decodedMatch->empty() || !parsed) {
        reply.status = 400;
        answer["ok"] = false;
        answer["error"] = "expected match=<command or path>&fault=<kind[:ms][:count]>";
      } else {
        faults.Set(*decodedMatch, *parsed);
        answer["ok"] = true;
      }
    }
  } else if (path == "/__devserver/requests") {
    std::lock_guard lock(recordsMutex);
    // The presence of "clear" is enough, whatever its value.
    if (RawQueryValue(query, "clear")) {
      records.clear();
      answer["ok"] = true;
    } else {
      Json::Value list(Json::arrayValue);
      // The list is built under the lock, so it shows one moment and not a mixture.
      for (const auto& r : records) list.append(RecordJson(r));
      answer["requests"] = std::move(list);
    }
  } else if (path == "/__devserver/activate") {
    const auto user = RawQueryValue(query, "user");
    const auto decoded = user ? PercentDecode(*user) : std::nullopt;
    answer["ok"] = decoded && accounts->Activate(*decoded, {});
  } else {
    reply.status = 404;
    answer["error"] = "unknown control address";
  }
  reply.body = WriteCompactJson(answer);
  return reply;
}

uint16_t Server::port() const { return impl_->port; }
std::string Server::HostPort() const { return "127.0.0.1:" + std::to_string(impl_->port); }
std::string Server::BaseUrl() const { return "http://" + HostPort(); }
std::string Server::EndpointUrl() const { return BaseUrl() + std::string(kEndpointPath); }

std::vector<RecordedRequest> Server::Requests() const {
  std::lock_guard lock(impl_->recordsMutex);
  // The result is a copy made under the lock, so callers may keep it while requests go on
  // arriving.
  return {impl_->records.begin(), impl_->records.end()};
}

std::vector<RecordedRequest> Server::RequestsOfType(std::string_view type) const {
  std::vector<RecordedRequest> out;
  std::lock_guard lock(impl_->recordsMutex);
  // Requests without a type are skipped even when the caller asks for the empty type.
  for (const auto& r : impl_->records)
    if (!r.type.empty() && r.type == type) out.push_back(r);
  return out;
}

std::optional<RecordedRequest> Server::LastRequestOfType(std::string_view type) const {
  std::lock_guard lock(impl_->recordsMutex);
  // Searches from the newest record backwards, so the first hit is the latest request.
  for (auto it = impl_->records.rbegin(); it != impl_->records.rend(); ++it)
    if (!it->type.empty() && it->type == type) return *it;
  return std::nullopt;
}

void Server::ClearRequests() {
  std::lock_guard lock(impl_->recordsMutex);
  impl_->records.clear();
}

void Server::SetFault(std::string match, FaultSpec faultSpec) { impl_->faults.Set(std::move(match), faultSpec); }
void Server::ClearFault(const std::string& match) { impl_->faults.Clear(match); }
void Server::ClearFaults() { impl_->faults.ClearAll(); }

std::string Server::PendingActivationCode(std::string_view user) const {
  // There are no accounts before Start() and after Stop(); this and the lookups below then give an
  // empty string.
  return impl_->accounts ? impl_->accounts->PendingActivationCode(user) : std::string();
}

bool Server::Activate(std::string_view user) { return impl_->accounts && impl_->accounts->Activate(user, {}); }

std::string Server::LastResetPassword(std::string_view user) const {
  return impl_->accounts ? impl_->accounts->LastResetPassword(user) : std::string();
}

std::string Server::SessionOf(std::string_view user) const {
  return impl_->accounts ? impl_->accounts->SessionOf(user) : std::string();
}

Server::StorageAccount Server::storageAccount(std::string_view user) const {
  StorageAccount out;
  // Before the first start all members are empty. The directory stays empty too when there are no
  // accounts or the user is unknown.
  if (!impl_->data) return out;
  out.keyId = impl_->data->storage.keyId;
  out.keySecret = impl_->data->storage.keySecret;
  out.bucket = impl_->data->storage.bucket;
  if (impl_->accounts) {
    if (auto account = impl_->accounts->Find(user.empty() ? std::string_view("demo@example.com") : user))
      out.directory = account->directory;
  }
  return out;
}

oss::ObjectStore* Server::objectStore() {
#ifdef QX_DEVSERVER_HAS_OSS
  // The server keeps ownership; the pointer is null before the first start and must not be used
  // after Stop().
  return impl_->store.get();
#else
  return nullptr;
#endif
}

}  // namespace devserver
