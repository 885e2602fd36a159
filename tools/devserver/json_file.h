// Reading and atomically rewriting the server's own JSON files (UTF-8), with typed member access
// that reports which member of which file is wrong.
#pragma once

#include <json/value.h>

#include <filesystem>
#include <string>

namespace devserver {

// Throws std::runtime_error("<path>: <cause>") when the file is missing or not JSON.
Json::Value ReadJsonFile(const std::filesystem::path& path);
// Writes to a temporary name in the same folder and renames it into place.
void WriteJsonFileAtomically(const std::filesystem::path& path, const Json::Value& value);

// Typed members; throw std::runtime_error("<where>: member \"name\" ...") on a wrong type.
// A missing member gives the fallback.
std::string StringMember(const Json::Value& object, const char* name, const std::string& where,
                         const std::string& fallback = {});
int IntMember(const Json::Value& object, const char* name, const std::string& where, int fallback = 0);
double RealMember(const Json::Value& object, const char* name, const std::string& where, double fallback = 0);
bool BoolMember(const Json::Value& object, const char* name, const std::string& where, bool fallback = false);
const Json::Value& ArrayMember(const Json::Value& object, const char* name, const std::string& where);

}  // namespace devserver
