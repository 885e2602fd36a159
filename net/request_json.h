#pragma once
// Internal helpers of the command builders and parsers: envelopes, text conversion, the common
// reply rules.

#include <json/value.h>

#include <string>

#include "mfc/cstring.h"

namespace proto {

// Wide text in the ANSI code page; characters without a GBK form become "?".
std::string ToAnsi(const CString& text);
// The same, but false when any character has no GBK form.
bool ToAnsiStrict(const CString& text, std::string& out);
CString FromAnsi(const std::string& bytes);

// {"type": command}
Json::Value Envelope(const char* command);
// {"type": command, "sessionid": session}
Json::Value EnvelopeWithSession(const char* command, const std::string& sessionId);
// {"type", "sessionid", "status", "errorcode"} with empty texts.
Json::Value FullEnvelope(const char* command);

// "json=" + Base64 of the root; the address from GetServerUrl.
void FinishRequest(const Json::Value& root, CString& body, CString& address);

// A parsed reply with its root status and, when "data" is an object, its data status.
struct Reply {
  Json::Value root;
  int rootStatus = 0;
  int dataStatus = 0;
  const Json::Value& data() const;
};
// False when the text is not a JSON object or a status member that is read has the wrong type.
// Replies whose command reads no data status leave "data" "status" unread (dataStatus 0).
bool ParseReply(const CString& text, Reply& reply, bool readDataStatus = true);
// The "errorcode" text of the root / "errorinfo" text of "data" (empty when absent or not text).
CString ErrorCode(const Reply& reply);
CString ErrorInfo(const Reply& reply);
// True when the "type" a reply echoes names `command`, whatever the case of its letters.
bool IsReplyTo(const std::string& type, const char* command);

}  // namespace proto
