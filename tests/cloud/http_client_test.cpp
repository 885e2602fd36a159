// The asynchronous client against scripted loopback peers: body framing, failures by step, and
// the per-step deadline.
#include "cloud/http_client.h"
#include "cloud/io_service_pool.h"
#include "tests/cloud/scripted_server.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using cloudtest::ConversationServer;
using cloudtest::ScriptedServer;

struct Outcome {
  bool bodyIsNull = true;
  std::string body;
  std::string text;
  int length = -1;
  bool terminated = false;  // the body buffer ends with a NUL after `length` bytes
};

std::optional<Outcome> Fetch(const std::string& host, const std::string& port,
                             const std::string& request = "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
                             HttpRequestBody body = {}) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  auto calls = std::make_shared<std::atomic<int>>(0);
  auto client = std::make_shared<CHttpClient>(
      GetIoService()->GetService(),
      [promise, calls](CHttpClient*, std::unique_ptr<char[]> body, std::string text, int length) {
        if (calls->fetch_add(1) != 0) return;  // a second completion fails the checks below
        Outcome outcome;
        outcome.bodyIsNull = body == nullptr;
        if (body) {
          outcome.body.assign(body.get(), static_cast<size_t>(length));
          outcome.terminated = body[length] == '\0';
        }
        outcome.text = std::move(text);
        outcome.length = length;
        promise->set_value(std::move(outcome));
      });
  client->Start(0, host, port, request, std::move(body));
  client.reset();  // the client keeps itself alive until it has reported
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return std::nullopt;
  Outcome outcome = future.get();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls->load(), 1);
  return outcome;
}

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override { CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(400)); }
  void TearDown() override { CHttpClient::SetStepTimeoutForTesting(std::chrono::milliseconds(0)); }
};

TEST_F(HttpClientTest, RepliesAreFramedAsTheirHeadersSay) {
  struct Case {
    const char* name;
    std::string reply;
    ScriptedServer::After after;
    const char* tag;  // null: success
    std::string body;
  } cases[] = {
      {"length, with the header", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", ScriptedServer::After::kKeepOpen,
       nullptr, "hello"},
      {"length 0", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ScriptedServer::After::kKeepOpen, nullptr, ""},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nhello \r\n5\r\nworld\r\n0\r\n\r\n",
       ScriptedServer::After::kKeepOpen, nullptr, "hello world"},
      {"lower-case length", "HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello", ScriptedServer::After::kKeepOpen,
       nullptr, "hello"},
      {"no length, closed", "HTTP/1.1 200 OK\r\nServer: x\r\n\r\nuntil the end", ScriptedServer::After::kClose, nullptr,
       "until the end"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", ScriptedServer::After::kClose,
       "CONTENTREADERR", ""},
      {"chunked, cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\nhel",
       ScriptedServer::After::kClose, "CONTENTREADERR", ""},
      {"oversized", "HTTP/1.1 200 OK\r\nContent-Length: 900000000\r\n\r\nx", ScriptedServer::After::kKeepOpen,
       "CONTENTREADERR", ""},
      {"negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\n", ScriptedServer::After::kKeepOpen,
       "HEADREADERR", ""},
      {"endless header", "HTTP/1.1 200 OK\r\nX: " + std::string(100000, 'a'), ScriptedServer::After::kKeepOpen,
       "HEADREADERR", ""},
      {"no length, kept open", "HTTP/1.1 200 OK\r\n\r\npartial", ScriptedServer::After::kKeepOpen, "CONTENTREADERR",
       ""},
  };
  for (const auto& c : cases) {
    ScriptedServer server(c.reply, c.after);
    const auto outcome = Fetch("127.0.0.1", server.Port());
    ASSERT_TRUE(outcome) << c.name;
    if (c.tag) {
      EXPECT_EQ(outcome->text, c.tag) << c.name;
      EXPECT_TRUE(outcome->bodyIsNull) << c.name;
      EXPECT_EQ(outcome->length, 0) << c.name;
    } else {
      EXPECT_FALSE(outcome->bodyIsNull) << c.name;
      EXPECT_EQ(outcome->body, c.body) << c.name;
      EXPECT_EQ(outcome->length, static_cast<int>(c.body.size())) << c.name;
      EXPECT_TRUE(outcome->terminated) << c.name;
      EXPECT_EQ(outcome->text, c.reply.substr(0, c.reply.find("\r\n\r\n") + 4)) << c.name;
    }
  }
}

TEST_F(HttpClientTest, WritesTheRequestAsGiven) {
  ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ScriptedServer::After::kKeepOpen);
  const std::string request = "GET /x?y=1 HTTP/1.1\r\nHost: b.localhost\r\n\r\n";
  ASSERT_TRUE(Fetch("b.localhost", server.Port(), request));  // ".localhost" names reach loopback
  EXPECT_EQ(server.Request(), request);
}

TEST_F(HttpClientTest, BodyBytesFollowTheRequestText) {
  ScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", ScriptedServer::After::kKeepOpen);
  const std::string head = "PUT /k HTTP/1.1\r\nHost: x\r\nContent-Length: 300000\r\n\r\n";
  std::string bytes(300000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  HttpBodyBytes body{std::make_unique<char[]>(bytes.size()), bytes.size()};
  std::copy(bytes.begin(), bytes.end(), body.data.get());
  ASSERT_TRUE(Fetch("127.0.0.1", server.Port(), head, std::move(body)));
  EXPECT_EQ(server.Request(), head + bytes);
}

TEST_F(HttpClientTest, ASilentServerEndsInTheHeaderStep) {
  ScriptedServer server("", ScriptedServer::After::kKeepOpen, true);
  const auto outcome = Fetch("127.0.0.1", server.Port());
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->text, "HEADREADERR");
}

TEST_F(HttpClientTest, KeptConnectionsCarryGetsAndPutsOfBytesAndOnlyGetsAreSentAgain) {
  using Step = ConversationServer::Step;
  struct Case {
    const char* name;
    std::vector<Step> script;
    std::string secondVerb;  // after a first GET that was answered
    const char* tag;         // null: success
    std::string body;
    std::vector<int> connections;  // of every request the server read
    std::string sentBody = {};     // the second request's body, from memory
  } cases[] = {
      {"the next GET takes the kept connection", {Step::kAnswer, Step::kAnswer}, "GET", nullptr, "reply 2", {1, 1}},
      {"a GET the server closed under goes once more",
       {Step::kAnswer, Step::kCloseUnanswered, Step::kAnswer},
       "GET",
       nullptr,
       "reply 3",
       {1, 1, 2}},
      {"and once only",
       {Step::kAnswer, Step::kCloseUnanswered, Step::kCloseUnanswered},
       "GET",
       "HEADREADERR",
       "",
       {1, 1, 2}},
      {"a POST takes a new connection and is never sent again",
       {Step::kAnswer, Step::kCloseUnanswered, Step::kAnswer},
       "POST",
       "HEADREADERR",
       "",
       {1, 2}},
      {"the next PUT of bytes takes the kept connection",
       {Step::kAnswer, Step::kAnswer},
       "PUT",
       nullptr,
       "reply 2",
       {1, 1},
       std::string(300000, 'p')},
      // Its failure is the request's: the caller decides whether to try again.
      {"a PUT the server closed under is not sent again",
       {Step::kAnswer, Step::kCloseUnanswered, Step::kAnswer},
       "PUT",
       "HEADREADERR",
       "",
       {1, 1},
       std::string(300000, 'p')},
  };
  for (const auto& c : cases) {
    ConversationServer server(c.script);
    ASSERT_TRUE(Fetch("127.0.0.1", server.Port())) << c.name;
    HttpRequestBody body;
    if (!c.sentBody.empty()) {
      HttpBodyBytes bytes{std::make_unique<char[]>(c.sentBody.size()), c.sentBody.size()};
      std::copy(c.sentBody.begin(), c.sentBody.end(), bytes.data.get());
      body = std::move(bytes);
    }
    const std::string length =
        c.sentBody.empty() ? "" : "Content-Length: " + std::to_string(c.sentBody.size()) + "\r\n";
    const auto second = Fetch("127.0.0.1", server.Port(),
                              c.secondVerb + " /2 HTTP/1.1\r\nHost: x\r\n" + length + "\r\n", std::move(body));
    ASSERT_TRUE(second) << c.name;
    EXPECT_EQ(second->text.substr(0, c.tag ? std::string::npos : 8), c.tag ? c.tag : "HTTP/1.1") << c.name;
    EXPECT_EQ(second->body, c.body) << c.name;
    std::vector<int> connections;
    for (const auto& seen : server.Requests()) {
      connections.push_back(seen.connection);
      if (seen.requestLine.rfind("PUT", 0) == 0) {
        EXPECT_EQ(seen.body, c.sentBody) << c.name;
      }
    }
    EXPECT_EQ(connections, c.connections) << c.name;
  }
}

TEST_F(HttpClientTest, ConnectAndResolveFailures) {
  unsigned short closedPort;
  {
    boost::asio::io_context context;
    boost::asio::ip::tcp::acceptor probe(context, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closedPort = probe.local_endpoint().port();
  }
  auto refused = Fetch("127.0.0.1", std::to_string(closedPort));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->text, "CONNECTERR");
  auto unresolved = Fetch("127.0.0.1", "no-such-service");
  ASSERT_TRUE(unresolved);
  EXPECT_EQ(unresolved->text, "RESOLVERERR");
}

}  // namespace
