// A program built with OpenSSL and libzip on first use: neither library is loaded before the first
// call of one of its functions, and calls then reach the real functions with all their arguments.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zip.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

namespace {

bool IsLoaded(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);  // drops only the reference RTLD_NOLOAD took
  return handle != nullptr;
}

std::string Hex(const unsigned char* bytes, unsigned int length) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
  return text;
}

// HMAC takes seven arguments: the last one is passed on the stack.
std::string HmacSha1(const std::string& key, const std::string& data) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
            data.size(), digest.data(), &length))
    return {};
  return Hex(digest.data(), length);
}

// RFC 2202, test case 2.
constexpr const char* kHmacKey = "Jefe";
constexpr const char* kHmacData = "what do ya want for nothing?";
constexpr const char* kHmacSha1 = "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79";

TEST(LazyLink, OpenSslLoadsAtItsFirstCallAndAnswersLikeTheLibrary) {
  EXPECT_FALSE(IsLoaded("libcrypto.so.3"));
  EXPECT_FALSE(IsLoaded("libssl.so.3"));
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  ASSERT_EQ(EVP_Digest("abc", 3, digest.data(), &length, EVP_md5(), nullptr), 1);
  EXPECT_EQ(Hex(digest.data(), length), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_TRUE(IsLoaded("libcrypto.so.3"));
  EXPECT_EQ(HmacSha1(kHmacKey, kHmacData), kHmacSha1);
}

TEST(LazyLink, ThreadsRacingToTheFirstCallAllReachTheFunction) {
  std::vector<std::string> results(8);
  std::vector<std::thread> threads;
  for (auto& result : results) threads.emplace_back([&result] { result = HmacSha1(kHmacKey, kHmacData); });
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, kHmacSha1);
}

TEST(LazyLink, LibzipLoadsAtItsFirstCall) {
  EXPECT_FALSE(IsLoaded("libzip.so.4"));
  // An empty archive: only the end-of-central-directory record.
  static const unsigned char kEmptyZip[22] = {'P', 'K', 5, 6};
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(kEmptyZip, sizeof kEmptyZip, 0, &error);
  ASSERT_NE(source, nullptr);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  ASSERT_NE(archive, nullptr) << zip_error_strerror(&error);
  EXPECT_EQ(zip_get_num_entries(archive, 0), 0);
  zip_discard(archive);
  zip_error_fini(&error);
  EXPECT_TRUE(IsLoaded("libzip.so.4"));
}

}  // namespace
