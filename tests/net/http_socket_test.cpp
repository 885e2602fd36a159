#include "net/http_socket.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/net/net_env.h"

namespace {

const std::string kAgent = "User-Agent:Mozilla/4.0 (compatible; MSIE 5.00; Windows 98)\r\n";

std::string Format(const char* server, const char* object, const char* cookie, const char* referer, long from, long to,
                   long* lengthOut = nullptr) {
  CHttpSocket http;
  long length = -1;
  const char* header = http.FormatRequestHeader(const_cast<char*>(server), const_cast<char*>(object), length,
                                                const_cast<char*>(cookie), const_cast<char*>(referer), from, to, 0);
  if (lengthOut) *lengthOut = length;
  EXPECT_EQ(static_cast<size_t>(length), std::string(header).size());
  return header;
}

struct FormatCase {
  const char* cookie;
  const char* referer;
  long from, to;
  std::string expected;
};

TEST(HttpSocketFormat, RequestHeaderBytesTable) {
  const std::string head = "GET /a/b.exe HTTP/1.1\r\nHost:dl.example\r\n";
  const std::string tail = "Accept:*/*\r\n" + kAgent + "Connection:Keep-Alive\r\n";
  const FormatCase cases[] = {
      {nullptr, nullptr, 0, 0, head + tail + "\r\n"},
      {nullptr, nullptr, 100, 0, head + tail + "Range: bytes=100-\r\n\r\n"},
      {nullptr, nullptr, 100, 199, head + tail + "Range: bytes=100-199\r\n\r\n"},
      {nullptr, nullptr, 0, 199, head + tail + "\r\n"},
      {nullptr, nullptr, 100, 100, head + tail + "Range: bytes=100-\r\n\r\n"},
      {nullptr, "http://r/", 0, 0, head + "Referer:http://r/\r\n" + tail + "\r\n"},
      {"k=v", nullptr, 5, 0, head + tail + "Cookie: k=v\r\nRange: bytes=5-\r\n\r\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format("dl.example", "/a/b.exe", c.cookie, c.referer, c.from, c.to), c.expected)
        << "from " << c.from << " to " << c.to;
}

TEST(HttpSocketFormat, RefusesControlCharactersAndOverlongRequests) {
  long length = -1;
  EXPECT_EQ(Format("h", "/x\r\nEvil: 1", nullptr, nullptr, 0, 0, &length), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Format("h\nx", "/x", nullptr, nullptr, 0, 0, &length), "");
  std::string longObject = "/" + std::string(1100, 'a');
  EXPECT_EQ(Format("h", longObject.c_str(), nullptr, nullptr, 0, 0, &length), "");
  EXPECT_EQ(length, 0);
  EXPECT_EQ(Format("h", "/a b", nullptr, nullptr, 0, 0).substr(0, 21), "GET /a%20b HTTP/1.1\r\n");
}

// Connects to a scripted peer and sends the formatted request.
struct Exchange {
  explicit Exchange(int port, int receiveTimeoutMs = 0) {
    long length = 0;
    http.FormatRequestHeader(const_cast<char*>("127.0.0.1"), const_cast<char*>("/f"), length);
    EXPECT_EQ(http.Socket(), 1);
    if (receiveTimeoutMs) http.SetTimeout(receiveTimeoutMs, 0);
    EXPECT_EQ(http.Connect(const_cast<char*>("127.0.0.1"), port), 1);
    sent = http.SendRequest();
  }
  CHttpSocket http;
  int sent = 0;
};

TEST(HttpSocketResponse, HeaderFieldsLinesAndBodyStayApart) {
  const std::string header = "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n";
  nettest::ScriptedPeer peer([&](const std::string&) {
    return nettest::ScriptedPeer::Answer{{header.substr(0, 10), header.substr(10), "BODY"}};
  });
  Exchange x(peer.port());
  ASSERT_EQ(x.sent, 1);
  int length = 0;
  x.http.GetResponseHeader(length);
  EXPECT_EQ(length, static_cast<int>(header.size()));
  EXPECT_EQ(x.http.GetServerState(), 200);
  wchar_t value[30];
  EXPECT_EQ(x.http.GetField(L"Content-Length", value, 30), 4);
  EXPECT_STREQ(value, L"1234");
  EXPECT_EQ(x.http.GetField(L"content-length", value, 30), 4);  // names match without regard to case
  EXPECT_EQ(x.http.GetField(L"Location", value, 30), -1);

  char line[256];
  std::vector<std::string> lines;
  for (int i = 0; i < 5; ++i) {
    int n = x.http.GetResponseLine(line, sizeof line);
    lines.push_back(n < 0 ? "-1" : std::string(line, static_cast<size_t>(n)));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"HTTP/1.1 200 OK\r\n", "Content-Length: 1234\r\n", "\r\n", "-1",
                                             "HTTP/1.1 200 OK\r\n"}));
  char body[16];
  long got = x.http.Receive(body, sizeof body);
  ASSERT_GT(got, 0);
  EXPECT_EQ(body[0], 'B');
  EXPECT_EQ(peer.Requests().at(0).substr(0, 19), "GET /f HTTP/1.1\r\nHo");
}

TEST(HttpSocketResponse, FieldValuesWithoutSpaceOrInsideOtherFields) {
  nettest::ScriptedPeer peer([](const std::string&) {
    return nettest::ScriptedPeer::Answer{
        {"HTTP/1.1 206 Partial Content\r\nAccess-Control-Expose-Headers: Content-Length\r\nContent-Length:77 "
         "\r\n\r\n"}};
  });
  Exchange x(peer.port());
  ASSERT_EQ(x.sent, 1);
  wchar_t value[30];
  EXPECT_EQ(x.http.GetField(L"Content-Length", value, 30), 2);
  EXPECT_STREQ(value, L"77");
  EXPECT_EQ(x.http.GetServerState(), 206);
  wchar_t small[3];
  EXPECT_EQ(x.http.GetField(L"Access-Control-Expose-Headers", small, 3), 14);  // cut to the buffer
  EXPECT_STREQ(small, L"Co");
}

TEST(HttpSocketResponse, IncompleteHeadersFailTheRequest) {
  struct Case {
    const char* name;
    nettest::ScriptedPeer::Answer answer;
  } cases[] = {
      {"closed mid-header", {{"HTTP/1.1 200 OK\r\nContent-Le"}}},
      {"header longer than the bound", {{"HTTP/1.1 200 OK\r\nX: " + std::string(20000, 'a') + "\r\n\r\n"}}},
      {"silent peer", {{}, true}},
  };
  for (auto& c : cases) {
    nettest::ScriptedPeer peer([&](const std::string&) { return c.answer; });
    Exchange x(peer.port(), 300);
    EXPECT_EQ(x.sent, 0) << c.name;
  }
}

TEST(HttpSocketState, BeforeHeaderAndReconnect) {
  CHttpSocket http;
  wchar_t value[8];
  char line[8];
  EXPECT_EQ(http.GetServerState(), -1);
  EXPECT_EQ(http.GetField(L"Content-Length", value, 8), -1);
  EXPECT_EQ(http.GetResponseLine(line, 8), -1);
  EXPECT_EQ(http.SendRequest(), 0);
  char buffer[4];
  EXPECT_EQ(http.Receive(buffer, 4), 0);

  nettest::ScriptedPeer peer([](const std::string&) { return nettest::ScriptedPeer::Answer{{}, true}; });
  ASSERT_EQ(http.Socket(), 1);
  ASSERT_EQ(http.Connect(const_cast<char*>("127.0.0.1"), peer.port()), 1);
  EXPECT_STREQ(http.GetAddressText(), "127.0.0.1");
  EXPECT_EQ(http.Socket(), 0);                                              // already connected
  EXPECT_EQ(http.Connect(const_cast<char*>("127.0.0.1"), peer.port()), 0);  // closes, stays unconnected
  EXPECT_EQ(http.SendRequest(), 0);
  EXPECT_EQ(http.Socket(), 1);
  EXPECT_EQ(http.Connect(const_cast<char*>("x.localhost"), peer.port()), 1);  // RFC 6761 loopback name
}

TEST(HttpSocketState, ConnectionRefusedAndUnknownHost) {
  CHttpSocket http;
  ASSERT_EQ(http.Socket(), 1);
  EXPECT_EQ(http.Connect(const_cast<char*>("127.0.0.1"), nettest::FreePort()), 0);
  CHttpSocket other;
  ASSERT_EQ(other.Socket(), 1);
  EXPECT_EQ(other.Connect(const_cast<char*>("no-such-host.invalid"), 80), 0);
  EXPECT_EQ(other.Connect(nullptr, 80), 0);
}

TEST(HttpSocketState, CopiesOwnTheirSocket) {
  nettest::ScriptedPeer peer([](const std::string&) {
    return nettest::ScriptedPeer::Answer{{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}};
  });
  auto* first = new Exchange(peer.port());
  ASSERT_EQ(first->sent, 1);
  CHttpSocket copy(first->http);
  delete first;  // closes only its own descriptor
  EXPECT_EQ(copy.GetServerState(), 200);
  char body[2];
  EXPECT_EQ(copy.Receive(body, 2), 2);
  EXPECT_EQ(std::string(body, 2), "ok");
}

}  // namespace
