#include "soft/push_soft_manager.h"

#include "core/general_helpers.h"
#include "net/request_json.h"
#include "soft/soft_icon_path.h"

namespace {

CString Text(const Json::Value& element, const char* key) {
  CString text;
  GetJsonStringMember(element, text, key);
  return text;
}

// "id" as the server sends it: a number, or a text of digits.
bool ReadId(const Json::Value& element, int& id) {
  const Json::Value& v = element["id"];
  if (v.isInt()) {
    id = v.asInt();
    return true;
  }
  if (!v.isString()) return false;
  const std::string text = v.asString();
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  id = std::stoi(text);
  return true;
}

}  // namespace

bool CPushSoftManager::Init(const CString& reply, const std::function<bool(int id)>& onDesktop) {
  m_records.clear();
  proto::Reply parsed;
  if (!proto::ParseReply(reply, parsed, false)) return false;
  const Json::Value& data = parsed.root["data"];
  if (!data.isArray()) return false;
  for (const Json::Value& element : data) {
    if (!element.isObject()) continue;
    PushSoftRecord record;
    if (!ReadId(element, record.id)) continue;
    if (onDesktop && onDesktop(record.id)) continue;
    record.showName = Text(element, "showname");
    record.name = Text(element, "name");
    record.version = Text(element, "ver");
    record.icon = Text(element, "ico");
    if (!IsPlainFileName(record.icon)) record.icon.Empty();  // a name with path pieces names no icon
    record.version2 = record.version;
    record.size = Text(element, "size");
    record.url = Text(element, "url");
    record.summary = Text(element, "summary");
    m_records.push_back(record);
  }
  return true;
}
