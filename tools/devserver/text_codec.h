// Encodings the request endpoint speaks: Base64 of the query, GBK texts inside the JSON, and the
// JSON writer whose output passes GBK bytes through unescaped.
#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <string_view>

namespace devserver {

// Standard alphabet with "=" padding; nullopt on any other character or a bad length.
std::optional<std::string> Base64Decode(std::string_view text);
std::string Base64Encode(std::string_view bytes);

// GBK (code page 936) <-> UTF-8 through iconv; nullopt when the input is not valid in its encoding
// or a character has no form in the other one.
std::optional<std::string> GbkToUtf8(std::string_view gbk);
std::optional<std::string> Utf8ToGbk(std::string_view utf8);

// A copy of `value` whose every string (member values and array items; names are ASCII) went
// through `convert`; nullopt when one conversion failed.
std::optional<Json::Value> ConvertStrings(const Json::Value& value,
                                          std::optional<std::string> (*convert)(std::string_view));

// Compact JSON: indentation "", bytes passed through as they are, a final line feed.
std::string WriteCompactJson(const Json::Value& value);
// Parses JSON text (comments allowed); nullopt when it is not JSON.
std::optional<Json::Value> ParseJson(std::string_view text);

// "%XX" decoding for paths and control queries (a "+" stays a "+"); nullopt on a bad triplet.
std::optional<std::string> PercentDecode(std::string_view text);
// The same decoding into `out`; false on a bad triplet, `out` then holding the text decoded before it.
bool PercentDecodeInto(std::string_view text, std::string& out);

}  // namespace devserver
