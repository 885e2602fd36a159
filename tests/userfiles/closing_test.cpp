// Closing the page while a listing's completion still asks the server for the user's quota: the
// close waits for that exchange, so the server interface, which goes after the pages, is never
// destroyed while the completion still uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "net/interface2net.h"
#include "net/qx_winhttp.h"
#include "tests/userfiles/cloud_fixture.h"
#include "tools/devserver/text_codec.h"
#include "win32/codepage.h"

using namespace userfilestest;

namespace {

// The request's command: the "type" of the JSON behind "json=" + Base64.
bool IsCommand(const CString& body, const char* command) {
  std::string text = win32::WideToAnsi(body.GetString());
  if (text.rfind("json=", 0) != 0) return false;
  std::optional<std::string> json = devserver::Base64Decode(text.substr(5));
  return json && json->find(std::string("\"type\":\"") + command + "\"") != std::string::npos;
}

// Every exchange goes to the real server. A "getuserinfo" exchange is held, once the sink is
// closed, until the server interface is destroyed (its "logout") or three seconds have passed,
// longer than the page waits for requests in flight; whether the destruction came while the
// exchange was still held is noted.
class HeldQuotaExchange {
 public:
  explicit HeldQuotaExchange(std::shared_ptr<CloudResultSink> sink) : sink_(std::move(sink)) {
    CInterface2Net::SetTransport([this](const CString& body, const CString& url, CString& reply, bool utf8) {
      if (IsCommand(body, "getuserinfo")) Hold();
      if (IsCommand(body, "logout")) NoteLogout();
      CQXWinHTTP client;
      return client.SendRequest(reply, url, body, utf8);
    });
  }
  ~HeldQuotaExchange() { CInterface2Net::SetTransport(nullptr); }

  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, std::chrono::seconds(30), [this] { return held_ > 0; });
  }
  bool LogoutCameWhileHeld() const {
    std::lock_guard<std::mutex> guard(lock_);
    return logoutWhileHeld_;
  }

 private:
  void Hold() {
    std::unique_lock<std::mutex> guard(lock_);
    ++held_;
    changed_.notify_all();
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!sink_->IsClosed() && std::chrono::steady_clock::now() < giveUp)
      changed_.wait_for(guard, std::chrono::milliseconds(10));
    changed_.wait_for(guard, std::chrono::seconds(3), [this] { return logoutSeen_; });
    --held_;
  }
  void NoteLogout() {
    std::lock_guard<std::mutex> guard(lock_);
    logoutSeen_ = true;
    logoutWhileHeld_ = held_ > 0;
    changed_.notify_all();
  }

  std::shared_ptr<CloudResultSink> sink_;
  mutable std::mutex lock_;
  std::condition_variable changed_;
  int held_ = 0;
  bool logoutSeen_ = false;
  bool logoutWhileHeld_ = false;
};

}  // namespace

class Closing : public CloudPageTest {};

TEST_F(Closing, TheServerInterfaceOutlivesTheQuotaExchangeOfALateListing) {
  OpenFrame();
  LogIn();
  HeldQuotaExchange exchange(page_->Worker()->ResultSink());
  ASSERT_EQ(page_->Worker()->RefreshList(), 1);
  ASSERT_TRUE(exchange.WaitUntilHeld()) << "the listing never asked for the quota";
  CloseFrame();
  CInterface2Net::DeleteInstance();  // as the host dialog does once the frame is gone
  EXPECT_FALSE(exchange.LogoutCameWhileHeld());
  EXPECT_EQ(RequestsOfType("logout"), 1);
}
