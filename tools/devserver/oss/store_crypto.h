// Digests and encodings the object store needs to check requests. Written on OpenSSL directly so
// that the store never shares code with the client whose requests it verifies.
#pragma once

#include <boost/utility/string_view.hpp>

#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;  // OpenSSL's EVP_MD_CTX

namespace devserver::oss {

// Beast (in this Boost) hands out boost::string_view; the store works with std::string_view.
inline std::string_view Sv(boost::string_view text) { return {text.data(), text.size()}; }

std::string Md5Raw(std::string_view data);
// The digest of bytes that arrive in pieces.
class Md5Stream {
 public:
  Md5Stream();
  ~Md5Stream();
  Md5Stream(const Md5Stream&) = delete;
  Md5Stream& operator=(const Md5Stream&) = delete;
  void Update(const char* data, size_t size);
  std::string FinishRaw();

 private:
  ::evp_md_ctx_st* context_;
};
std::string Md5HexUpper(std::string_view data);
std::string HmacSha1Raw(std::string_view key, std::string_view data);
std::string Base64(std::string_view raw);
std::string HexEncode(std::string_view raw);
// Upper-case hexadecimal, as ETags carry digests.
std::string HexUpper(std::string_view raw);
// Percent-decodes "%XX" triplets; a malformed triplet leaves `ok` false.
std::string PercentDecode(std::string_view text, bool& ok);
// Escapes &, <, >, " and ' for XML text.
std::string XmlEscape(std::string_view text);

}  // namespace devserver::oss
