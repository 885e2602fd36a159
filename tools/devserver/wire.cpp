#include "tools/devserver/wire.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace devserver {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Chunked(const std::string& body) {
  // Small chunks, so that a client has to join several of them.
  return ChunkedBody(body, 100);
}

}  // namespace

void Reply::Set(std::string name, std::string value) {
  for (auto& [n, v] : headers)
    if (Lower(n) == Lower(name)) {
      v = std::move(value);
      return;
    }
  headers.emplace_back(std::move(name), std::move(value));
}

const char* ReasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Unknown";
  }
}

Reply HtmlReply(int status, const std::string& title, const std::string& text) {
  Reply reply;
  reply.status = status;
  reply.Set("Content-Type", "text/html; charset=utf-8");
  reply.body = "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title +
               "</h1><p>" + text + "</p></body></html>\n";
  return reply;
}

void ApplyContentFault(FaultKind kind, const std::string& target, Reply& reply) {
  switch (kind) {
    case FaultKind::kStatus404:
      reply = HtmlReply(404, "404 Not Found", "The requested address was not found on this server.");
      break;
    case FaultKind::kStatus500:
      reply = HtmlReply(500, "500 Internal Server Error", "The server met an internal error.");
      break;
    case FaultKind::kNotJson:
      reply.status = 200;
      reply.Set("Content-Type", "text/html; charset=utf-8");
      reply.body = "<html><body>Service temporarily unavailable</body></html>\n";
      break;
    case FaultKind::kRedirect:
      reply = HtmlReply(302, "302 Found", "Moved.");
      reply.Set("Location", target);
      break;
    case FaultKind::kDoctypePage:
      reply.status = 200;
      reply.Set("Content-Type", "text/html");
      reply.body =
          "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n<html><head><title>404 Not Found"
          "</title></head><body><h1>Not Found</h1></body></html>\n";
      break;
    case FaultKind::kEmptyBody:
      reply.status = 200;
      reply.body.clear();
      break;
    default: break;
  }
}

Delivery Render(const Reply& reply, FaultKind kind, bool keepAlive) {
  const bool chunked = kind == FaultKind::kChunked;
  const bool lengthless = kind == FaultKind::kNoContentLength;
  const bool closes = !keepAlive || lengthless || kind == FaultKind::kCloseMidHeader ||
                      kind == FaultKind::kCloseMidBody || kind == FaultKind::kLongContentLength ||
                      kind == FaultKind::kOversizedLength;
  const std::string& body = reply.body;

  std::vector<std::pair<std::string, std::string>> headers = reply.headers;
  if (chunked) headers.emplace_back("Transfer-Encoding", "chunked");
  else if (!lengthless) {
    size_t length = body.size();
    if (kind == FaultKind::kLongContentLength) length += 100;
    headers.emplace_back("Content-Length",
                         std::to_string(kind == FaultKind::kOversizedLength ? kOversizedLength : length));
  }
  headers.emplace_back("Connection", closes ? "close" : "keep-alive");
  if (kind == FaultKind::kLongHeader) headers.emplace_back("X-Padding", std::string(1500, 'p'));

  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonPhrase(reply.status) + "\r\n";
  for (const auto& [name, value] : headers)
    head += (kind == FaultKind::kLowerCaseHeaders ? Lower(name) : name) + ": " + value + "\r\n";
  head += "\r\n";

  Delivery out;
  out.after = closes ? AfterSend::kClose : AfterSend::kKeepOpen;
  const std::string payload = reply.headOnly ? std::string() : (chunked ? Chunked(body) : body);
  switch (kind) {
    case FaultKind::kStall: out.after = AfterSend::kStall; break;
    case FaultKind::kCloseBeforeReply: out.after = AfterSend::kClose; break;
    case FaultKind::kCloseMidHeader:
      // The status line and the start of the first header line: no header block can be read.
      out.bytes = head.substr(0, head.find("\r\n") + 6);
      break;
    case FaultKind::kCloseMidBody: out.bytes = head + payload.substr(0, payload.size() / 2); break;
    case FaultKind::kStallMidBody:
      out.bytes = head + payload.substr(0, payload.size() / 2);
      out.after = AfterSend::kStall;
      break;
    case FaultKind::kTrickle:
      out.bytes = head;
      out.trickled = payload;
      break;
    case FaultKind::kOversizedLength:
      out.bytes = head + payload;
      out.after = AfterSend::kEndlessFiller;
      break;
    default: out.bytes = head + payload; break;
  }
  return out;
}

std::string ChunkedBody(const std::string& body, size_t chunkSize) {
  std::string out;
  char size[32];
  for (size_t at = 0; at < body.size(); at += chunkSize) {
    const size_t n = std::min(chunkSize, body.size() - at);
    std::snprintf(size, sizeof size, "%zx\r\n", n);
    out += size;
    out.append(body, at, n);
    out += "\r\n";
  }
  out += "0\r\n\r\n";
  return out;
}

}  // namespace devserver
