// A blocking socket read with a deadline: every read waits at most what is left of it (through
// poll, since a blocking asio read waits without end), then fails with timed_out. Writes go
// straight to the socket.
#pragma once

#include <boost/asio/ip/tcp.hpp>

#include <poll.h>

#include <chrono>

namespace devserver {

class DeadlineStream {
 public:
  using executor_type = boost::asio::ip::tcp::socket::executor_type;

  DeadlineStream(boost::asio::ip::tcp::socket& socket, std::chrono::steady_clock::time_point deadline)
      : socket_(socket), deadline_(deadline) {}

  executor_type get_executor() { return socket_.get_executor(); }

  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers, boost::system::error_code& error) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now()).count();
    pollfd waiting{socket_.native_handle(), POLLIN, 0};
    if (left <= 0 || ::poll(&waiting, 1, static_cast<int>(left)) == 0) {
      error = boost::asio::error::timed_out;
      return 0;
    }
    return socket_.read_some(buffers, error);
  }
  template <class MutableBuffers>
  std::size_t read_some(const MutableBuffers& buffers) {
    boost::system::error_code error;
    const std::size_t n = read_some(buffers, error);
    if (error) throw boost::system::system_error(error);
    return n;
  }

 private:
  boost::asio::ip::tcp::socket& socket_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace devserver
