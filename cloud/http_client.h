// One HTTP or HTTPS request to the object storage, carried without blocking the caller: resolve,
// connect, TLS handshake (HTTPS), write the request the caller built, read the reply header and
// body, then report exactly once through the completion function.
//
// Every step runs under a deadline (20 seconds) that is armed again after each step and after
// each piece of progress while a body is written or read; when it expires the connection is
// closed and the step in progress fails with its own tag.
//
// A plain-HTTP connection whose reply was complete and says nothing against it is kept open for
// the next request to the same host and port (cloud/idle_connections.h). Only a GET or a PUT of
// bytes in memory is sent over such a kept connection; when the server closes it before any
// byte of the reply, a GET goes once more over a new connection, and a PUT fails.
//
// Lifetime: a client is owned by shared pointers. Start keeps it alive through its own pending
// handlers, and the completion is posted to the service after the last handler has returned, so
// no client is ever destroyed inside one of its own handlers. All of a client's handlers run on
// one strand, so the deadline, the steps and the close never overlap.
#pragma once

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cloud/reply_framing.h"
#include "cloud/request_body.h"

class CHttpClient;

// (client, body, text, length). On success `body` holds `length` reply bytes followed by one NUL
// and `text` is the reply header through its blank line, exactly as received; on failure `body`
// is null, `length` is 0 and `text` is one of the error tags "RESOLVERERR", "CONNECTERR",
// "SHAKEERR", "WRITEERR", "HEADREADERR", "CONTENTREADERR".
using HttpClientCompletion =
    std::function<void(CHttpClient* client, std::unique_ptr<char[]> body, std::string text, int length)>;

class CHttpClient : public std::enable_shared_from_this<CHttpClient> {
 public:
  static constexpr int kTimeoutSeconds = 20;

  CHttpClient(boost::asio::io_context& service, HttpClientCompletion completion);
  ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  // `secure` 1 for HTTPS. `port` in decimal digits. `request` is the request text (the header and,
  // unless `body` holds it, the body), written before `body`; the client owns both from here on.
  // Returns at once.
  void Start(int secure, const std::string& host, const std::string& port, std::string request,
             HttpRequestBody body = {});

  // Tests shorten the per-step deadline; 0 restores the 20 seconds.
  static void SetStepTimeoutForTesting(std::chrono::milliseconds timeout);

 private:
  using TlsStream = boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>;

  bool OnVerifyCertificate(bool preverified, boost::asio::ssl::verify_context& context);
  void OnTimeout(const boost::system::error_code& error);
  void OnResolve(const boost::system::error_code& error, const boost::asio::ip::tcp::resolver::results_type& results);
  void OnConnect(const boost::system::error_code& error);
  void OnHandshake(const boost::system::error_code& error);
  void WriteRequest();
  void OnWrite(const boost::system::error_code& error, std::size_t written);
  void OnReadHeader(const boost::system::error_code& error, std::size_t headerLength);
  void OnReadContent(const boost::system::error_code& error, std::size_t received);

  std::string EndpointKey() const;
  // Writes the request over a kept-open connection to the same endpoint; false when there is none.
  bool SendOverKeptConnection();
  // After a kept connection failed before any reply byte: true when the request goes out once
  // more over a new one.
  bool SendAgainOverNewConnection();
  void Resolve();
  void ArmDeadline();
  void WriteNextFilePiece();
  void ReadMoreContent();
  // Looks at the body bytes gathered so far; finishes when the body is whole.
  void TakeContent(bool endOfStream);
  void Fail(const char* tag, const boost::system::error_code& error, bool printError = true);
  void Finish(std::unique_ptr<char[]> body, std::string text, int length);

  template <typename Handler>
  auto OnStrand(Handler&& handler) {
    return boost::asio::bind_executor(strand_, std::forward<Handler>(handler));
  }

  boost::asio::strand<boost::asio::io_context::executor_type> strand_;
  boost::asio::steady_timer timer_;
  HttpClientCompletion completion_;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::ip::tcp::socket socket_;
  std::shared_ptr<boost::asio::ssl::context> tlsContext_;  // the process's, for HTTPS only
  std::optional<TlsStream> tls_;                           // over socket_, for HTTPS only
  int https_ = 0;
  std::string host_;
  std::string port_;
  std::string request_;
  HttpBodyBytes bodyBytes_;  // written right after request_
  std::optional<HttpFileBody> fileBody_;
  std::ifstream file_;
  int64_t fileLeft_ = 0;
  std::string filePiece_;
  std::string received_;  // reply bytes not yet taken as header or body
  std::string header_;    // the header text, through its blank line
  std::string body_;      // the decoded body
  cloud::ReplyFraming framing_;
  cloud::ChunkDecoder chunks_;
  std::array<char, 64 * 1024> readBuffer_{};
  boost::asio::io_context& service_;
  std::chrono::milliseconds timeout_;
  bool mayTakeKeptConnection_ = false;
  bool mayResend_ = false;         // a failure on a kept connection is followed by one more try on a new one
  bool onKeptConnection_ = false;  // the current attempt runs over a kept-open connection
  bool keepConnection_ = false;    // the reply was read whole and the connection may carry another
  bool finished_ = false;
};
