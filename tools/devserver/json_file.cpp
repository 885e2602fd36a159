#include "tools/devserver/json_file.h"

#include "tools/devserver/text_codec.h"

#include <json/writer.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace devserver {
namespace {

[[noreturn]] void Fail(const std::string& where, const char* name, const char* what) {
  throw std::runtime_error(where + ": member \"" + name + "\" " + what);
}

}  // namespace

Json::Value ReadJsonFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be opened");
  std::ostringstream text;
  text << in.rdbuf();
  auto value = ParseJson(text.str());
  if (!value) throw std::runtime_error(path.string() + ": not valid JSON");
  return *value;
}

void WriteJsonFileAtomically(const std::filesystem::path& path, const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = " ";
  builder["emitUTF8"] = true;
  const std::string text = Json::writeString(builder, value) + "\n";
  auto temp = path;
  temp += ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      throw std::runtime_error(temp.string() + ": cannot be written");
    }
  }
  std::filesystem::rename(temp, path);
}

std::string StringMember(const Json::Value& object, const char* name, const std::string& where,
                         const std::string& fallback) {
  const Json::Value* v = object.find(name, name + std::strlen(name));
  if (v == nullptr || v->isNull()) return fallback;
  if (!v->isString()) Fail(where, name, "is not a string");
  return v->asString();
}

int IntMember(const Json::Value& object, const char* name, const std::string& where, int fallback) {
  const Json::Value* v = object.find(name, name + std::strlen(name));
  if (v == nullptr || v->isNull()) return fallback;
  if (!v->isInt()) Fail(where, name, "is not an integer");
  return v->asInt();
}

double RealMember(const Json::Value& object, const char* name, const std::string& where, double fallback) {
  const Json::Value* v = object.find(name, name + std::strlen(name));
  if (v == nullptr || v->isNull()) return fallback;
  if (!v->isNumeric()) Fail(where, name, "is not a number");
  return v->asDouble();
}

bool BoolMember(const Json::Value& object, const char* name, const std::string& where, bool fallback) {
  const Json::Value* v = object.find(name, name + std::strlen(name));
  if (v == nullptr || v->isNull()) return fallback;
  if (!v->isBool()) Fail(where, name, "is not true or false");
  return v->asBool();
}

const Json::Value& ArrayMember(const Json::Value& object, const char* name, const std::string& where) {
  const Json::Value* v = object.find(name, name + std::strlen(name));
  if (v == nullptr || !v->isArray()) Fail(where, name, "is not an array");
  return *v;
}

}  // namespace devserver
