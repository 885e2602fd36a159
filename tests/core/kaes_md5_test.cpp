/*
 * Checks the AES block cipher, its text form and the MD5 digest against published vectors and
 * against OpenSSL. Byte buffers travel as std::string, since its explicit length lets zero bytes
 * pass, and U hands them to the raw-pointer interfaces. The block tests go through Encrypt and
 * Decrypt, while the text tests go through EncryptText and DecryptText, which also free the arrays
 * they get back. Results are mostly compared as hexadecimal so that a failure prints readably.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <random>
#include <string>

#include "core/kaes.h"
#include "core/md5_digest.h"
#include "tests/core/hex_bytes.h"
#include "win32/codepage.h"

namespace {

using qxtest::FromHex;

// The high half of a byte comes first, so 0x1A gives "1a". The loop variable is unsigned because a
// negative char would index before the digit table.
std::string ToHex(const std::string& bytes, const char* digits = "0123456789abcdef") {
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// The bytes may include zeros, so the result suits only functions that take a length, not those
// reading a C string. Callers seed the generator with a constant, which makes a failing round
// repeatable.
std::string RandomBytes(std::size_t n, std::mt19937& gen) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

// Nothing is copied: the pointer is valid only while the string lives and stays unmodified. A
// temporary argument lasts to the end of the full expression, which is enough for a direct call.
const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// No length is passed on, so the block must hold at least 16 bytes. The result is built with an
// explicit 16 because cipher bytes can be zero.
std::string Encrypt(KAES& aes, const std::string& block) {
  unsigned char out[16];
  aes.EncryptBlock(U(block), out);
  return std::string(reinterpret_cast<char*>(out), 16);
}

std::string Decrypt(KAES& aes, const std::string& block) {
  unsigned char out[16];
  aes.DecryptBlock(U(block), out);
  return std::string(reinterpret_cast<char*>(out), 16);
}

// AES-ECB without padding from OpenSSL, the reference for whole-block input.
std::string OpenSslEcb(const std::string& key, const std::string& plain) {
  // A key that is neither 16 nor 24 bytes long falls through to AES-256, which reads 32 bytes, so
  // callers must pass one of the three sizes.
  const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_ecb()
                             : key.size() == 24 ? EVP_aes_192_ecb()
                                                : EVP_aes_256_ecb();
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  EXPECT_EQ(1, EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, U(key), nullptr));
  // With padding left on, OpenSSL would add a whole block to whole-block input, turning 16 bytes
  // into 32. With it off, the final call fails on a partial block, so the plain text must be a
  // multiple of 16.
  EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
  // The spare block leaves room for what the update and final calls may write; the resize below
  // trims it off again.
  std::string out(plain.size() + 16, '\0');
  int n = 0, tail = 0;
  EXPECT_EQ(1, EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n, U(plain),
                                 static_cast<int>(plain.size())));
  EXPECT_EQ(1, EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail));
  out.resize(static_cast<std::size_t>(n + tail));
  return out;
}

// The key travels with its length, but the text goes in as a C string and therefore ends at its
// first zero byte. The returned array belongs to the caller and is released with delete[].
std::string EncryptText(const std::string& key, const std::string& plain) {
  char* out = nullptr;
  EXPECT_EQ(1, AesEncryptText(static_cast<int>(key.size()), key.c_str(), plain.c_str(), &out));
  // Building a std::string from a null pointer is undefined, so a failed call becomes an empty
  // text here.
  std::string text(out ? out : "");
  delete[] out;
  return text;
}

// Returns the deciphered text, or "<fail>" when AesDecryptText reports a failure.
std::string DecryptText(const std::string& key, const std::string& cipher) {
  char* out = nullptr;
  int result = AesDecryptText(static_cast<int>(key.size()), key.c_str(), cipher.c_str(), &out);
  // The output is read only after success; on failure it is expected to be null, for which
  // delete[] does nothing.
  std::string text = result ? std::string(out) : "<fail>";
  if (!result) {
    EXPECT_EQ(nullptr, out);
  }
  delete[] out;
  return text;
}

const std::string kKey16 = "0123456789abcdef";

TEST(KAES, Fips197AppendixC) {
  const std::string plain = FromHex("00112233445566778899aabbccddeeff");
  const std::pair<const char*, const char*> cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& [keyHex, cipherHex] : cases) {
    std::string key = FromHex(keyHex);
    // One object serves both directions below, so enciphering must not disturb what deciphering
    // needs.
    KAES aes(static_cast<int>(key.size()), U(key));
    EXPECT_EQ(cipherHex, ToHex(Encrypt(aes, plain))) << keyHex;
    EXPECT_EQ(plain, Decrypt(aes, FromHex(cipherHex))) << keyHex;
  }
}

TEST(KAES, MatchesOpenSslEcbForEveryKeySize) {
  std::mt19937 gen(7);
  for (std::size_t keySize : {16u, 24u, 32u}) {
    for (int round = 0; round < 20; ++round) {
      std::string key = RandomBytes(keySize, gen);
      // Rounds use 1 to 4 blocks, 16 to 64 bytes, which keeps to the whole blocks that OpenSslEcb
      // needs.
      std::string plain = RandomBytes(16 * (1 + round % 4), gen);
      std::string reference = OpenSslEcb(key, plain);
      KAES aes(static_cast<int>(keySize), U(key));
      std::string mine;
      // ECB treats blocks independently, so joined single-block results must equal the reference
      // made in one call.
      for (std::size_t i = 0; i < plain.size(); i += 16) mine += Encrypt(aes, plain.substr(i, 16));
      // Stops the test at the first wrong cipher text instead of going on to decipher it.
      ASSERT_EQ(ToHex(reference), ToHex(mine)) << keySize;
      std::string back;
      for (std::size_t i = 0; i < mine.size(); i += 16) back += Decrypt(aes, mine.substr(i, 16));
      EXPECT_EQ(plain, back);
    }
  }
}

TEST(KAES, UnsupportedKeyLengthIsRefused) {
  EXPECT_THROW(KAES(15, U(kKey16)), std::invalid_argument);
  // A non-null start value makes the later null check meaningful: it passes only if the refused
  // call has overwritten the pointer.
  char* out = reinterpret_cast<char*>(1);
  // The length of 20 exceeds the 16 bytes of the key, so the refusal must come before the key is
  // read to that length.
  EXPECT_EQ(0, AesEncryptText(20, kKey16.c_str(), "x", &out));
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(0, AesDecryptText(16, nullptr, "00000000", &out));
}

TEST(KAESText, FormOfTheCipherText) {
  std::string plain26 = "abcdefghijklmnopqrstuvwxyz";
  std::string text = EncryptText(kKey16, plain26);
  // 26 bytes fill up to 32, which is 64 hexadecimal digits after the 8-digit prefix.
  ASSERT_EQ(8u + 64u, text.size());
  EXPECT_EQ("1a000000", text.substr(0, 8));
  // The cipher bytes are ECB blocks of the zero-padded text, in upper-case hexadecimal.
  std::string padded = plain26 + std::string(6, '\0');
  EXPECT_EQ(ToHex(OpenSslEcb(kKey16, padded), "0123456789ABCDEF"), text.substr(8));

  // The prefix is the text length in hexadecimal, filled with zeros on the right: 300 is 12c and
  // becomes "12c00000". It is ambiguous, since lengths 1 and 16 both give "10000000", and so
  // cannot serve to recover the length.
  const std::pair<std::string, const char*> prefixes[] = {
      {"", "00000000"}, {"a", "10000000"}, {std::string(16, 'x'), "10000000"}, {std::string(300, 'y'), "12c00000"}};
  for (const auto& [plain, prefix] : prefixes) {
    std::string t = EncryptText(kKey16, plain);
    EXPECT_EQ(prefix, t.substr(0, 8)) << plain.size();
    // Length 16 gives 8 + 32 = 40 digits and length 300 rounds up to 304, giving 616. An exact
    // multiple gains no padding block.
    EXPECT_EQ(8 + 2 * ((plain.size() + 15) / 16 * 16), t.size()) << plain.size();  // no extra block
  }
  EXPECT_EQ("00000000", EncryptText(kKey16, ""));
}

TEST(KAESText, RoundTripsEveryLength) {
  std::string plain;
  // The text is checked before it grows, so the first round is empty and lengths 16 and 32 are met
  // exactly, along with their neighbours.
  for (int n = 0; n <= 40; ++n) {
    std::string text = EncryptText(kKey16, plain);
    EXPECT_EQ(plain, DecryptText(kKey16, text)) << n;
    plain += static_cast<char>('A' + n % 26);
  }
  // A GBK record as the log-in dialog stores it.
  std::string record = "0##|||##user@example.com##|||##\xC3\xDC\xC2\xEB";
  EXPECT_EQ(record, DecryptText(kKey16, EncryptText(kKey16, record)));
}

TEST(KAESText, DecipheringQuirks) {
  std::string text = EncryptText(kKey16, "secret text!");
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

  const std::pair<std::string, const char*> cases[] = {
      {"0000000", "<fail>"},                          // shorter than the prefix
      {"00000000", ""},                               // the prefix alone
      {lower, "secret text!"},                        // lower-case digits are read too
      {text + "A", "secret text!"},                   // an odd last digit is ignored
      {text + "0011", "secret text!"},                // a trailing part shorter than a block is ignored
      {"ffffffff" + text.substr(8), "secret text!"},  // the prefix is not read
  };
  for (const auto& [cipher, expected] : cases) EXPECT_EQ(expected, DecryptText(kKey16, cipher)) << cipher;
  EXPECT_EQ(EncryptText(kKey16, "ab"), EncryptText(kKey16, std::string("ab\0cd", 5)));  // stops at zero
  // A wrong key must only fail to give the original text; whether the call reports failure is left
  // open.
  EXPECT_NE(std::string("secret text!"), DecryptText("fedcba9876543210", text));
}

TEST(CMd5Digest, Rfc1321SuiteThroughWideText) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"", L"d41d8cd98f00b204e9800998ecf8427e"},
      {L"a", L"0cc175b9c0f1b6a831c399e269772661"},
      {L"abc", L"900150983cd24fb0d6963f7d28e17f72"},
      {L"message digest", L"f96b697d7cb7938d525a2f31aaf161d0"},
      {L"abcdefghijklmnopqrstuvwxyz", L"c3fcd3d76192e4007dfb496cca67e13b"},
      {L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", L"d174ab98d277d9f5a5611c2c9f419d9f"},
      {L"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       L"57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, hex] : cases) {
    // The caller owns the returned array, and the array form of unique_ptr releases it with
    // delete[].
    std::unique_ptr<wchar_t[]> digest(GetWideMd5Hex(text));
    EXPECT_STREQ(hex, digest.get());
  }
}

std::string OpenSslMd5Hex(const std::string& bytes) {
  unsigned char digest[16];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
  return ToHex(std::string(reinterpret_cast<char*>(digest), length));
}

TEST(CMd5Digest, ChineseTextIsHashedInGbk) {
  const wchar_t* text = L"电脑名称MYPC";
  std::unique_ptr<wchar_t[]> digest(GetWideMd5Hex(text));
  // The expected digest is taken over the converted bytes, 12 for this text: two for each of the
  // four Chinese characters and four for the letters. Its digits are ASCII, so widening them
  // changes nothing.
  EXPECT_EQ(win32::AnsiToWide(OpenSslMd5Hex(win32::WideToAnsi(text))), digest.get());
}

TEST(CMd5Digest, PiecewiseUpdatesMatchOpenSsl) {
  std::mt19937 gen(11);
  // The lengths surround the MD5 padding limits. 55 bytes plus one marker byte and the 8-byte
  // length fill a 64-byte block exactly, while 56 need a second block; 119 and 120 do the same one
  // block later.
  for (std::size_t length : {0u, 1u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u}) {
    std::string bytes = RandomBytes(length, gen);
    CMd5Digest md5;
    for (std::size_t at = 0; at < length;) {
      // Pieces of 1 to 70 bytes leave blocks partly filled, complete them, or exceed one. The
      // minimum stops at the end of the data, and a length of 0 reaches Final without an update.
      std::size_t piece = std::min<std::size_t>(1 + gen() % 70, length - at);
      md5.Update(U(bytes) + at, piece);
      at += piece;
    }
    unsigned char digest[16];
    md5.Final(digest);
    EXPECT_EQ(OpenSslMd5Hex(bytes), ToHex(std::string(reinterpret_cast<char*>(digest), 16))) << length;
  }
}

}  // namespace
