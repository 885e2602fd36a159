#include "tools/devserver/oss/store_exchange.h"

#include "tools/devserver/deadline_stream.h"
#include "tools/devserver/oss/store_crypto.h"

#include <boost/asio/write.hpp>
#include <boost/beast/core/string.hpp>

#include <poll.h>
#include <signal.h>
#include <sys/sendfile.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>

namespace devserver::oss {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Reads the body of a request from the connection, piece by piece into the caller's buffer.
class SocketBodyReader : public BodyReader {
 public:
  SocketBodyReader(HeadParser&& head, DeadlineStream& stream, beast::flat_buffer& buffer, uint64_t limit)
      : parser_(std::move(head)), stream_(stream), buffer_(buffer) {
    const auto declared = parser_.content_length();
    overBound_ = declared && *declared > limit;
    parser_.body_limit(limit);  // a chunked body is counted as it arrives
  }

  size_t Read(char* into, size_t size) override {
    if (failure_) throw BodyError(*failure_, "the body was already broken off");
    if (overBound_) Fail(BodyError::Cause::kTooLarge, "the body is larger than this request may send");
    if (parser_.is_done() || size == 0) return 0;
    parser_.get().body().data = into;
    parser_.get().body().size = size;
    beast::error_code error;
    http::read(stream_, buffer_, parser_, error);
    if (error == http::error::need_buffer) error = {};
    if (error == http::error::body_limit) Fail(BodyError::Cause::kTooLarge, error.message());
    if (error) Fail(BodyError::Cause::kBrokenOff, "the body broke off: " + error.message());
    return size - parser_.get().body().size;
  }

  bool finished() const { return parser_.is_done(); }
  bool overBound() const { return overBound_; }
  std::optional<BodyError::Cause> failure() const { return failure_; }

  // Reads and drops what is left of the body, so that the connection can carry the answer and
  // the next request; false when the body broke off.
  bool Drain() {
    char sink[64 * 1024];
    try {
      while (Read(sink, sizeof sink) != 0) {
      }
    } catch (const BodyError&) {
      return false;
    }
    return true;
  }

 private:
  [[noreturn]] void Fail(BodyError::Cause cause, const std::string& what) {
    failure_ = cause;
    throw BodyError(cause, what);
  }

  http::request_parser<http::buffer_body> parser_;
  DeadlineStream& stream_;
  beast::flat_buffer& buffer_;
  bool overBound_ = false;
  std::optional<BodyError::Cause> failure_;
};

// While it lives, a write to a connection the client has closed fails with EPIPE in this
// thread instead of raising SIGPIPE (sendfile has no MSG_NOSIGNAL).
class SigpipeHeld {
 public:
  SigpipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
  }
  ~SigpipeHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{0, 0};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  SigpipeHeld(const SigpipeHeld&) = delete;
  SigpipeHeld& operator=(const SigpipeHeld&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t before_{};
};

// Sends the slice of the file to the socket in the kernel.
bool SendSlice(tcp::socket& socket, const FileSlice& slice) {
  UniqueFd opened;
  const int file = DescriptorOf(slice, opened);
  if (file < 0) return false;  // the reply is cut: the client sees a short body
  const SigpipeHeld held;
  off_t offset = static_cast<off_t>(slice.offset);
  uint64_t left = slice.length;
  while (left > 0) {
    const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, uint64_t{1} << 30));
    const ssize_t n = ::sendfile(socket.native_handle(), file, &offset, piece);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd writable{socket.native_handle(), POLLOUT, 0};
      ::poll(&writable, 1, -1);
      continue;
    }
    if (n <= 0) return false;  // the client is gone, or the file is shorter than described
    left -= static_cast<uint64_t>(n);
  }
  return true;
}

bool ExpectsContinue(const RequestHead& request) {
  auto expect = request.find(http::field::expect);
  return expect != request.end() && beast::iequals(expect->value(), "100-continue");
}

}  // namespace

void PrepareHeadParser(HeadParser& parser) {
  parser.header_limit(64 * 1024);
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

ExchangeEnd ExchangeWithStore(ObjectStore& store, std::string_view bucket, HeadParser& head, tcp::socket& socket,
                              beast::flat_buffer& buffer, std::chrono::milliseconds bodyTimeout) {
  const RequestHead request(head.get().base());
  // Beast reads into the free room of the buffer: without room, a body comes 512 bytes a call.
  constexpr size_t kReadRoom = 64 * 1024;
  if (buffer.capacity() < kReadRoom) buffer.reserve(kReadRoom);
  beast::error_code error;
  DeadlineStream stream(socket, std::chrono::steady_clock::now() + bodyTimeout);
  SocketBodyReader body(std::move(head), stream, buffer, ObjectStore::BodyLimit(request));
  if (ExpectsContinue(request) && !body.overBound()) {
    asio::write(socket, asio::buffer(std::string_view("HTTP/1.1 100 Continue\r\n\r\n")), error);
    if (error) return ExchangeEnd::kClose;
  }
  Delivery delivery;
  Response response = store.Handle(request, body, bucket, delivery);
  if (delivery.action == FaultAction::kReset) return ExchangeEnd::kReset;
  if (body.failure() == BodyError::Cause::kBrokenOff) return ExchangeEnd::kClose;  // no one to answer

  // An answer given before the body was read whole (a refusal): the rest is read and dropped
  // when it is within bounds; a body over them is not read, and the connection ends after it.
  bool keepOpen = response.keep_alive() && request.keep_alive();
  if (!body.finished()) {
    if (body.overBound() || body.failure()) {
      keepOpen = false;
    } else if (!body.Drain()) {
      return ExchangeEnd::kClose;
    }
  }
  if (delivery.action == FaultAction::kStall) return ExchangeEnd::kStall;
  if (!keepOpen) response.keep_alive(false);

  switch (delivery.action) {
    case FaultAction::kCutBody:
      asio::write(socket, asio::buffer(RenderReply(response, delivery.action)), error);
      return ExchangeEnd::kClose;
    case FaultAction::kChunked:
    case FaultAction::kLowerCaseHeaders:
      asio::write(socket, asio::buffer(RenderReply(response, delivery.action)), error);
      break;
    default:
      if (!delivery.body.empty()) {
        http::response_serializer<http::string_body> serializer(response);
        http::write_header(socket, serializer, error);
        for (const FileSlice& slice : delivery.body) {
          if (!error && !SendSlice(socket, slice)) return ExchangeEnd::kClose;
        }
      } else {
        http::write(socket, response, error);
      }
      break;
  }
  if (error || !keepOpen) return ExchangeEnd::kClose;
  return ExchangeEnd::kKeepOpen;
}

}  // namespace devserver::oss
