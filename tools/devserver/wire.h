// An answer as the server means it (status, headers, body) and the bytes that carry it, shaped
// by a fault switch: chunked, cut, stalled, with a false length, and so on.
#pragma once

#include "tools/devserver/server.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

struct Reply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Length/Connection
  std::string body;
  bool headOnly = false;  // answer to HEAD: the headers of the full body, no body

  void Set(std::string name, std::string value);
};

Reply HtmlReply(int status, const std::string& title, const std::string& text);

// The faults that change what is answered (not how it is sent): 404/500 pages, a non-JSON body,
// a redirect to `target`, the DOCTYPE page, an empty body.
void ApplyContentFault(FaultKind kind, const std::string& target, Reply& reply);

constexpr size_t kTricklePiece = 16;
constexpr std::chrono::milliseconds kDefaultTrickleInterval{500};
constexpr uint64_t kOversizedLength = 2ull << 30;

// What the connection does after writing `bytes`: keep serving, close, wait for the client to
// close, or send filler bytes until the client closes.
enum class AfterSend { kKeepOpen, kClose, kStall, kEndlessFiller };

struct Delivery {
  std::string bytes;
  AfterSend after = AfterSend::kKeepOpen;
  // After `bytes`: these go out kTricklePiece at a time, `trickleInterval` apart.
  std::string trickled;
  std::chrono::milliseconds trickleInterval{kDefaultTrickleInterval};
};

// The bytes of `reply` shaped by `kind` (kNone for the plain form); `keepAlive` is the client's
// wish, honoured unless the fault needs the connection closed.
Delivery Render(const Reply& reply, FaultKind kind, bool keepAlive);

const char* ReasonPhrase(int status);

// `body` in chunked transfer coding: chunks of `chunkSize` bytes (the last one shorter), then the
// zero-size chunk and the empty trailer.
std::string ChunkedBody(const std::string& body, size_t chunkSize);

}  // namespace devserver
