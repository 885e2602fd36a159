#include "net/json_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

namespace proto {

std::string WriteJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::unique_ptr<Json::StreamWriter> writer(builder.newStreamWriter());
  std::ostringstream out;
  writer->write(value, &out);
  out << '\n';
  return out.str();
}

namespace {

// A reader keeps no state between documents, so each thread makes its one reader once.
Json::CharReader& ThreadReader() {
  thread_local const std::unique_ptr<Json::CharReader> reader = [] {
    Json::CharReaderBuilder builder;
    builder["allowComments"] = true;
    builder["collectComments"] = false;
    return std::unique_ptr<Json::CharReader>(builder.newCharReader());
  }();
  return *reader;
}

}  // namespace

bool ParseJson(const std::string& bytes, Json::Value& value) {
  Json::CharReader* reader = &ThreadReader();
  std::string errors;
  value = Json::Value();
  try {
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &value, &errors)) {
      value = Json::Value();
      return false;
    }
  } catch (const Json::Exception&) {
    value = Json::Value();
    return false;
  }
  return true;
}

const Json::Value& Member(const Json::Value& object, const char* key) {
  static const Json::Value kNull;
  if (!object.isObject()) return kNull;
  const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
  return found ? *found : kNull;
}

static bool Container(const Json::Value& object) { return object.isObject() || object.isNull(); }

bool ReadText(const Json::Value& object, const char* key, std::string& out) {
  if (!Container(object)) return false;
  const Json::Value& v = Member(object, key);
  if (v.isNull()) {
    out.clear();
    return true;
  }
  if (!v.isString()) return false;
  out = v.asString();
  return true;
}

// What every number reader shares: the container check, an absent (or null) member as 0 and a
// boolean as 0/1. `convert` reads any other member and says whether it fits `out`.
template <typename Number, typename Convert>
static bool ReadNumber(const Json::Value& object, const char* key, Number& out, Convert convert) {
  if (!Container(object)) return false;
  const Json::Value& v = Member(object, key);
  if (v.isNull()) {
    out = 0;
    return true;
  }
  if (v.isBool()) {
    out = v.asBool() ? 1 : 0;
    return true;
  }
  return convert(v, out);
}

bool ReadInt(const Json::Value& object, const char* key, int& out) {
  return ReadNumber(object, key, out, [](const Json::Value& v, int& number) {
    if (v.isInt()) {
      number = v.asInt();
      return true;
    }
    if (v.isDouble() && std::isfinite(v.asDouble()) && v.asDouble() >= std::numeric_limits<int>::min() &&
        v.asDouble() <= std::numeric_limits<int>::max()) {
      number = static_cast<int>(v.asDouble());
      return true;
    }
    return false;
  });
}

bool ReadUInt(const Json::Value& object, const char* key, std::uint32_t& out) {
  return ReadNumber(object, key, out, [](const Json::Value& v, std::uint32_t& number) {
    if (v.isUInt()) {
      number = v.asUInt();
      return true;
    }
    if (v.isDouble() && std::isfinite(v.asDouble()) && v.asDouble() >= 0 &&
        v.asDouble() <= std::numeric_limits<std::uint32_t>::max()) {
      number = static_cast<std::uint32_t>(v.asDouble());
      return true;
    }
    return false;
  });
}

bool ReadReal(const Json::Value& object, const char* key, double& out) {
  return ReadNumber(object, key, out, [](const Json::Value& v, double& number) {
    if (!v.isNumeric()) return false;
    number = v.asDouble();
    return std::isfinite(number);
  });
}

bool ReadStatusText(const Json::Value& root, int& status) {
  std::string text;
  if (!ReadText(root, "status", text)) return false;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value < 1000000000)
    value = value * 10 + (text[i++] - '0');
  status = static_cast<int>(negative ? -value : value);
  return true;
}

}  // namespace proto
