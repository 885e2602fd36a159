#include "cloud/http_client.h"

#include "cloud/idle_connections.h"
#include "cloud/io_service_pool.h"
#include "cloud/oss_settings.h"
#include "win32/tls_client_context.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

std::atomic<long long> g_stepTimeoutMs{0};

constexpr size_t kFilePiece = 256 * 1024;

// Names under ".localhost" are loopback names (RFC 6761), so "<bucket>.localhost:PORT" reaches a
// local object store without any name service.
std::string AddressToResolve(const std::string& host) {
  constexpr std::string_view kSuffix = ".localhost";
  const bool loopbackName =
      host == "localhost" ||
      (host.size() > kSuffix.size() && host.compare(host.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0);
  return loopbackName ? std::string("127.0.0.1") : host;
}

// The endpoint of an address literal and a numeric port; nothing when either needs the resolver.
std::optional<tcp::endpoint> LiteralEndpoint(const std::string& address, const std::string& port) {
  error_code notLiteral;
  const auto ip = asio::ip::make_address(address, notLiteral);
  unsigned short number = 0;
  const auto [end, failed] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (notLiteral || failed != std::errc() || end != port.data() + port.size() || port.empty()) return std::nullopt;
  return tcp::endpoint(ip, number);
}

}  // namespace

void CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds timeout) {
  g_stepTimeoutMs.store(timeout.count());
}

CHttpClient::CHttpClient(asio::io_context& service, HttpClientCompletion completion)
    : strand_(asio::make_strand(service)),
      timer_(strand_),
      completion_(std::move(completion)),
      resolver_(strand_),
      // On the service itself, not on the strand: a kept-open connection moves from client to
      // client. Every handler of the socket is bound to the owning client's strand.
      socket_(service),
      service_(service) {
  const long long overrideMs = g_stepTimeoutMs.load();
  timeout_ = overrideMs > 0 ? std::chrono::milliseconds(overrideMs) : std::chrono::milliseconds(kTimeoutSeconds * 1000);
}

CHttpClient::~CHttpClient() = default;

void CHttpClient::Start(int secure, const std::string& host, const std::string& port, std::string request,
                        HttpRequestBody body) {
  request_ = std::move(request);
  https_ = secure;
  host_ = host;
  port_ = port;
  // A GET changes nothing on the server, so it alone is sent again when a kept-open connection
  // turns out to be closed. A PUT of bytes in memory (an object or a part) may also go over a
  // kept connection, sparing a connection per part; its failure there is the request's, and
  // its caller's retries decide.
  mayResend_ = secure != 1 && std::holds_alternative<std::monostate>(body) && request_.rfind("GET ", 0) == 0;
  mayTakeKeptConnection_ =
      mayResend_ || (secure != 1 && std::holds_alternative<HttpBodyBytes>(body) && request_.rfind("PUT ", 0) == 0);
  if (auto* bytes = std::get_if<HttpBodyBytes>(&body)) bodyBytes_ = std::move(*bytes);
  if (auto* file = std::get_if<HttpFileBody>(&body)) fileBody_ = std::move(*file);
  auto self = shared_from_this();
  asio::dispatch(strand_, [self] {
    if (self->https_ == 1) {
      InitTlsForIoService();
      self->tlsContext_ = win32::TlsClientContext(cloud::GetOssCaFile());
      self->tls_.emplace(self->socket_, *self->tlsContext_);
      self->tls_->set_verify_callback(
          [weak = std::weak_ptr<CHttpClient>(self)](bool preverified, ssl::verify_context& context) {
            auto client = weak.lock();
            return client && client->OnVerifyCertificate(preverified, context);
          });
      // Server Name Indication, so that a host serving several names picks the right certificate.
      SSL_set_tlsext_host_name(self->tls_->native_handle(), self->host_.c_str());
    }
    if (self->fileBody_) {
      self->file_.open(self->fileBody_->path, std::ios::binary);
      if (self->file_) self->file_.seekg(self->fileBody_->offset);
      if (!self->file_) {
        self->Fail("WRITEERR", asio::error::make_error_code(asio::error::not_found));
        return;
      }
      self->fileLeft_ = self->fileBody_->length;
    }
    self->ArmDeadline();
    if (self->mayTakeKeptConnection_ && self->SendOverKeptConnection()) return;
    self->Resolve();
  });
}

std::string CHttpClient::EndpointKey() const { return host_ + ":" + port_; }

bool CHttpClient::SendOverKeptConnection() {
  auto kept = cloud::IdleConnections::Of(service_).Take(EndpointKey());
  if (!kept) return false;
  socket_ = std::move(*kept);
  onKeptConnection_ = true;
  WriteRequest();
  return true;
}

bool CHttpClient::SendAgainOverNewConnection() {
  if (!onKeptConnection_ || !mayResend_) return false;
  onKeptConnection_ = false;  // once only: the new connection's failure is the request's
  error_code ignored;
  socket_.close(ignored);
  received_.clear();
  ArmDeadline();
  Resolve();
  return true;
}

void CHttpClient::Resolve() {
  if (auto literal = LiteralEndpoint(AddressToResolve(host_), port_)) {
    // An address needs no look-up (and no hop to the resolver's thread).
    return OnResolve({}, tcp::resolver::results_type::create(*literal, host_, port_));
  }
  resolver_.async_resolve(
      AddressToResolve(host_), port_,
      OnStrand([self = shared_from_this()](const error_code& error, const tcp::resolver::results_type& results) {
        self->OnResolve(error, results);
      }));
}

bool CHttpClient::OnVerifyCertificate(bool preverified, ssl::verify_context& context) {
  // The chain must lead to a trusted root (preverified) and the certificate must name the host.
  return ssl::host_name_verification(host_)(preverified, context);
}

void CHttpClient::ArmDeadline() {
  timer_.expires_after(timeout_);  // cancels the previous wait
  timer_.async_wait(OnStrand([self = shared_from_this()](const error_code& error) { self->OnTimeout(error); }));
}

void CHttpClient::OnTimeout(const error_code& error) {
  if (error == asio::error::operation_aborted || finished_) return;
  // A wait that completed just before the deadline was armed again is stale.
  if (timer_.expiry() > std::chrono::steady_clock::now()) return;
  error_code ignored;
  resolver_.cancel();
  socket_.close(ignored);  // the pending step now ends with its own error
}

void CHttpClient::OnResolve(const error_code& error, const tcp::resolver::results_type& results) {
  if (error) return Fail("RESOLVERERR", error);
  ArmDeadline();
  asio::async_connect(
      socket_, results,
      OnStrand([self = shared_from_this()](const error_code& e, const tcp::endpoint&) { self->OnConnect(e); }));
}

void CHttpClient::OnConnect(const error_code& error) {
  if (error) return Fail("CONNECTERR", error);
  ArmDeadline();
  // The last segment of a request body must not wait for the acknowledgement of those before
  // it, which a kept-open connection's peer delays by up to 40 ms.
  error_code ignored;
  socket_.set_option(tcp::no_delay(true), ignored);
  if (https_ == 1) {
    tls_->async_handshake(ssl::stream_base::client,
                          OnStrand([self = shared_from_this()](const error_code& e) { self->OnHandshake(e); }));
    return;
  }
  WriteRequest();
}

void CHttpClient::OnHandshake(const error_code& error) {
  if (error) return Fail("SHAKEERR", error, false);
  ArmDeadline();
  WriteRequest();
}

void CHttpClient::WriteRequest() {
  const std::array<asio::const_buffer, 2> request{asio::buffer(request_),
                                                  asio::buffer(bodyBytes_.data.get(), bodyBytes_.size)};
  auto handler = OnStrand([self = shared_from_this()](const error_code& e, std::size_t n) { self->OnWrite(e, n); });
  if (https_ == 1) {
    asio::async_write(*tls_, request, std::move(handler));
  } else {
    asio::async_write(socket_, request, std::move(handler));
  }
}

void CHttpClient::OnWrite(const error_code& error, std::size_t) {
  // A kept connection the server has closed meanwhile refuses the request.
  if ((error == asio::error::broken_pipe || error == asio::error::connection_reset) && SendAgainOverNewConnection())
    return;
  if (error) return Fail("WRITEERR", error);
  ArmDeadline();
  if (fileLeft_ > 0) return WriteNextFilePiece();
  auto self = shared_from_this();
  auto handler = OnStrand([self](const error_code& e, std::size_t n) { self->OnReadHeader(e, n); });
  auto buffer = asio::dynamic_buffer(received_, cloud::kMaxReplyHeader);
  if (https_ == 1) {
    asio::async_read_until(*tls_, buffer, "\r\n\r\n", std::move(handler));
  } else {
    asio::async_read_until(socket_, buffer, "\r\n\r\n", std::move(handler));
  }
}

void CHttpClient::WriteNextFilePiece() {
  const size_t size = static_cast<size_t>(std::min<int64_t>(fileLeft_, kFilePiece));
  filePiece_.resize(size);
  file_.read(filePiece_.data(), static_cast<std::streamsize>(size));
  if (static_cast<size_t>(file_.gcount()) != size) {
    // The file is shorter than announced: the request cannot be completed.
    return Fail("WRITEERR", asio::error::make_error_code(asio::error::eof));
  }
  fileLeft_ -= static_cast<int64_t>(size);
  auto handler = OnStrand([self = shared_from_this()](const error_code& e, std::size_t n) { self->OnWrite(e, n); });
  if (https_ == 1) {
    asio::async_write(*tls_, asio::buffer(filePiece_), std::move(handler));
  } else {
    asio::async_write(socket_, asio::buffer(filePiece_), std::move(handler));
  }
}

void CHttpClient::OnReadHeader(const error_code& error, std::size_t headerLength) {
  // A kept connection that ends before the first byte of a reply was closed by the server as the
  // request went out; a reset is an answer of its own and stays a failure.
  if (error == asio::error::eof && received_.empty() && SendAgainOverNewConnection()) return;
  if (error) return Fail("HEADREADERR", error);
  ArmDeadline();
  header_ = received_.substr(0, headerLength);
  received_.erase(0, headerLength);  // what stays is body already received
  framing_ = cloud::FramingOf(header_);
  switch (framing_.kind) {
    case cloud::ReplyFraming::Kind::kMalformed:
      return Fail("HEADREADERR", asio::error::make_error_code(asio::error::invalid_argument));
    case cloud::ReplyFraming::Kind::kTooLarge:
      return Fail("CONTENTREADERR", asio::error::make_error_code(asio::error::message_size));
    case cloud::ReplyFraming::Kind::kNone: received_.clear(); return TakeContent(true);
    default: return TakeContent(false);
  }
}

void CHttpClient::ReadMoreContent() {
  auto handler =
      OnStrand([self = shared_from_this()](const error_code& e, std::size_t n) { self->OnReadContent(e, n); });
  if (https_ == 1) {
    tls_->async_read_some(asio::buffer(readBuffer_), std::move(handler));
  } else {
    socket_.async_read_some(asio::buffer(readBuffer_), std::move(handler));
  }
}

void CHttpClient::OnReadContent(const error_code& error, std::size_t received) {
  received_.append(readBuffer_.data(), received);
  const bool endOfStream = error == asio::error::eof || (https_ == 1 && error == ssl::error::stream_truncated);
  if (error && !endOfStream) return Fail("CONTENTREADERR", error);
  if (!endOfStream) ArmDeadline();
  TakeContent(endOfStream);
}

void CHttpClient::TakeContent(bool endOfStream) {
  using Kind = cloud::ReplyFraming::Kind;
  const auto endedEarly = asio::error::make_error_code(asio::error::eof);
  switch (framing_.kind) {
    case Kind::kNone: break;
    case Kind::kLength:
      if (received_.size() < framing_.length) {
        // A connection closed before the announced length is a failure, never a short success.
        if (endOfStream) return Fail("CONTENTREADERR", endedEarly);
        return ReadMoreContent();
      }
      body_.assign(received_, 0, static_cast<size_t>(framing_.length));
      received_.erase(0, static_cast<size_t>(framing_.length));
      break;
    case Kind::kChunked: {
      const auto state = chunks_.Feed(received_, body_);
      if (state == cloud::ChunkDecoder::State::kError) {
        return Fail("CONTENTREADERR", asio::error::make_error_code(asio::error::invalid_argument));
      }
      if (state == cloud::ChunkDecoder::State::kNeedMore) {
        if (endOfStream) return Fail("CONTENTREADERR", endedEarly);
        return ReadMoreContent();
      }
      break;
    }
    case Kind::kUntilClose:
      body_ += received_;
      received_.clear();
      if (body_.size() > cloud::kMaxReplyBody) {
        return Fail("CONTENTREADERR", asio::error::make_error_code(asio::error::message_size));
      }
      if (!endOfStream) return ReadMoreContent();
      break;
    default: return Fail("CONTENTREADERR", endedEarly);
  }
  // Bytes beyond the reply would be taken for the start of the next one.
  keepConnection_ = https_ != 1 && framing_.connectionStaysOpen && received_.empty() &&
                    (framing_.kind == Kind::kLength || framing_.kind == Kind::kChunked);
  const int length = static_cast<int>(body_.size());
  auto body = std::make_unique<char[]>(body_.size() + 1);
  std::memcpy(body.get(), body_.data(), body_.size());
  body[body_.size()] = '\0';
  body_.clear();
  Finish(std::move(body), std::move(header_), length);
}

void CHttpClient::Fail(const char* tag, const error_code& error, bool printError) {
  if (finished_) return;
  if (printError) std::cout << error.category().name() << ":" << error.value() << std::flush;
  Finish(nullptr, tag, 0);
}

void CHttpClient::Finish(std::unique_ptr<char[]> body, std::string text, int length) {
  if (finished_) return;
  finished_ = true;
  error_code ignored;
  timer_.cancel();
  resolver_.cancel();
  if (keepConnection_) {
    cloud::IdleConnections::Of(service_).Give(EndpointKey(), std::move(socket_));
  } else {
    socket_.close(ignored);
  }
  file_.close();
  // Delivered after this handler has returned; the posted handler keeps the client alive until
  // the completion function is done with it.
  asio::post(service_, [self = shared_from_this(), completion = std::move(completion_), body = std::move(body),
                        text = std::move(text), length]() mutable {
    if (completion) completion(self.get(), std::move(body), std::move(text), length);
  });
}
