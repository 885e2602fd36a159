// Digests and encodings the object store needs to check requests. Written on OpenSSL directly so
// that the store never shares code with the client whose requests it verifies.
#pragma once

#include <boost/utility/string_view.hpp>

#include <string>
#include <string_view>

namespace devserver::oss {

// Beast (in this Boost) hands out boost::string_view; the store works with std::string_view.
inline std::string_view Sv(boost::string_view text) { return {text.data(), text.size()}; }

std::string Md5Raw(std::string_view data);
std::string Md5HexUpper(std::string_view data);
std::string HmacSha1Raw(std::string_view key, std::string_view data);
std::string Base64(std::string_view raw);
std::string HexEncode(std::string_view raw);
// Percent-decodes "%XX" triplets; a malformed triplet leaves `ok` false.
std::string PercentDecode(std::string_view text, bool& ok);
// Escapes &, <, >, " and ' for XML text.
std::string XmlEscape(std::string_view text);

}  // namespace devserver::oss
