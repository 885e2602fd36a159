#pragma once
// JSON text of the protocol: the compact writer and strict typed readers.
//
// Writing: compact, members in byte order of their names, one line feed at the end, string bytes
// passed through unchanged (texts are ANSI/GBK bytes, which must not be re-escaped as UTF-8).
// Reading: comments allowed. The readers check every type before reading: a member of the wrong
// type fails the read (false), it never throws. Absent (or null) members read as empty text / 0.

#include <json/value.h>

#include <cstdint>
#include <string>

namespace proto {

std::string WriteJson(const Json::Value& value);
// False (value reset to null) when the bytes are not one JSON value.
bool ParseJson(const std::string& bytes, Json::Value& value);

// A member of `object` (which must be an object or null).
bool ReadText(const Json::Value& object, const char* key, std::string& out);
bool ReadInt(const Json::Value& object, const char* key, int& out);  // numbers and booleans
bool ReadUInt(const Json::Value& object, const char* key, std::uint32_t& out);
bool ReadReal(const Json::Value& object, const char* key, double& out);

// The root "status": absent reads 0; a string gives its leading decimal number (0 when none);
// any other type fails.
bool ReadStatusText(const Json::Value& root, int& status);

// The member when `object` is an object and has it; else a shared null value.
const Json::Value& Member(const Json::Value& object, const char* key);

}  // namespace proto
