#include "net/request_json.h"

#include <cctype>

#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "win32/codepage.h"

namespace proto {

std::string ToAnsi(const CString& text) { return win32::WideToAnsi(text.GetString()); }

bool ToAnsiStrict(const CString& text, std::string& out) {
  out.clear();
  if (text.IsEmpty()) return true;
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, &usedDefault);
  if (n <= 0) return false;
  std::string bytes(static_cast<size_t>(n), '\0');
  usedDefault = FALSE;
  WideCharToMultiByte(CP_ACP, 0, text.GetString(), text.GetLength(), bytes.data(), n, nullptr, &usedDefault);
  if (usedDefault) return false;
  out = std::move(bytes);
  return true;
}

CString FromAnsi(const std::string& bytes) { return CString(win32::AnsiToWide(bytes).c_str()); }

Json::Value Envelope(const char* command) {
  Json::Value root(Json::objectValue);
  root[kType] = command;
  return root;
}

Json::Value EnvelopeWithSession(const char* command, const std::string& sessionId) {
  Json::Value root = Envelope(command);
  root[kSessionId] = sessionId;
  return root;
}

Json::Value FullEnvelope(const char* command) {
  Json::Value root = EnvelopeWithSession(command, "");
  root[kStatus] = "";
  root[kErrorCode] = "";
  return root;
}

void FinishRequest(const Json::Value& root, CString& body, CString& address) {
  CString encoded;
  CInterface2Net::JsonValueToBase64(root, encoded);
  body = CString(L"json=") + encoded;
  address = CInterface2Net::GetServerUrl();
}

const Json::Value& Reply::data() const { return Member(root, kData); }

bool ParseReply(const CString& text, Reply& reply, bool readDataStatus) {
  if (!CInterface2Net::ParseJsonText(reply.root, text) || !reply.root.isObject()) return false;
  if (!ReadStatusText(reply.root, reply.rootStatus)) return false;
  reply.dataStatus = 0;
  const Json::Value& data = reply.data();
  if (readDataStatus && data.isObject() && !ReadInt(data, kStatus, reply.dataStatus)) return false;
  return true;
}

CString ErrorCode(const Reply& reply) {
  std::string text;
  return ReadText(reply.root, kErrorCode, text) ? FromAnsi(text) : CString();
}

CString ErrorInfo(const Reply& reply) {
  std::string text;
  const Json::Value& data = reply.data();
  return data.isObject() && ReadText(data, kErrorInfo, text) ? FromAnsi(text) : CString();
}

bool IsReplyTo(const std::string& type, const char* command) {
  size_t n = std::char_traits<char>::length(command);
  if (type.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(type[i])) != std::tolower(static_cast<unsigned char>(command[i])))
      return false;
  return true;
}

}  // namespace proto
