/*
 * Computes raw digests through OpenSSL and turns bytes into the text forms used in headers and
 * XML. The raw functions return binary strings that may hold zero bytes, so their size counts, not
 * a terminator; the hex and Base64 functions make them printable. Md5Stream gives the same digest
 * as Md5Raw for data fed in pieces.
 */
#include "tools/devserver/oss/store_crypto.h"

#include "tools/devserver/text_codec.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <stdexcept>

namespace devserver::oss {

std::string Md5Raw(std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr);
  // The buffer fits the largest digest OpenSSL has; only the 16 bytes MD5 wrote are kept.
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

Md5Stream::Md5Stream() : context_(EVP_MD_CTX_new()) {
  if (context_ == nullptr || EVP_DigestInit_ex(context_, EVP_md5(), nullptr) != 1) {
    // A constructor that throws gets no destructor call, so the context is freed here; freeing
    // null does nothing.
    EVP_MD_CTX_free(context_);
    throw std::runtime_error("cannot start an MD5 digest");
  }
}

Md5Stream::~Md5Stream() { EVP_MD_CTX_free(context_); }

void Md5Stream::Update(const char* data, size_t size) { EVP_DigestUpdate(context_, data, size); }

// Ends the digest: call it once, after the last Update.
std::string Md5Stream::FinishRaw() {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_DigestFinal_ex(context_, digest.data(), &length);
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string HexEncode(std::string_view raw) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(raw.size() * 2);
  // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15; 0xAF becomes "af".
  for (unsigned char c : raw) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

std::string Md5HexUpper(std::string_view data) { return HexUpper(Md5Raw(data)); }

std::string HexUpper(std::string_view raw) {
  std::string hex = HexEncode(raw);
  for (char& c : hex) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return hex;
}

std::string HmacSha1Raw(std::string_view key, std::string_view data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), digest.data(), &length);
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string Base64(std::string_view raw) {
  // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte: 4 input bytes need 4 * 2
  // + 1 = 9, and the resize below keeps 8.
  std::string out(4 * ((raw.size() + 2) / 3) + 1, '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(raw.data()), static_cast<int>(raw.size()));
  out.resize(static_cast<size_t>(written));
  return out;
}

std::string PercentDecode(std::string_view text, bool& ok) {
  std::string out;
  ok = PercentDecodeInto(text, out);
  return out;
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands that the replacements add are not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace devserver::oss
