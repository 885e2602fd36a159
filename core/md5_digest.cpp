#include "core/md5_digest.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "win32/codepage.h"

namespace {

// Per-step left rotations and the sine-derived constants T[i] = floor(2^32 * |sin(i + 1)|).
constexpr int kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

std::uint32_t RotateLeft(std::uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void EncodeLittleEndian(std::uint32_t value, unsigned char* out) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

void CMd5Digest::Init() {
  A = 0x67452301;
  B = 0xefcdab89;
  C = 0x98badcfe;
  D = 0x10325476;
  count_[0] = count_[1] = 0;
  std::memset(buffer_, 0, sizeof buffer_);
}

void CMd5Digest::Transform(const unsigned char block[64]) {
  std::uint32_t x[16];
  for (int i = 0; i < 16; ++i) {
    x[i] = static_cast<std::uint32_t>(block[4 * i]) | static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
           static_cast<std::uint32_t>(block[4 * i + 2]) << 16 | static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
  }
  std::uint32_t a = A, b = B, c = C, d = D;
  for (int i = 0; i < 64; ++i) {
    std::uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (b & d) | (c & ~d);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    std::uint32_t next = b + RotateLeft(a + f + kSine[i] + x[g], kShift[i]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  A += a;
  B += b;
  C += c;
  D += d;
}

void CMd5Digest::Update(const unsigned char* bytes, std::size_t length) {
  std::size_t used = (count_[0] >> 3) & 0x3F;
  std::uint64_t bits =
      (static_cast<std::uint64_t>(count_[1]) << 32 | count_[0]) + (static_cast<std::uint64_t>(length) << 3);
  count_[0] = static_cast<std::uint32_t>(bits);
  count_[1] = static_cast<std::uint32_t>(bits >> 32);

  std::size_t offset = 0;
  if (used > 0) {
    std::size_t take = std::min(length, 64 - used);
    std::memcpy(buffer_ + used, bytes, take);
    offset = take;
    if (used + take < 64) return;
    Transform(buffer_);
  }
  for (; offset + 64 <= length; offset += 64) Transform(bytes + offset);
  std::memcpy(buffer_, bytes + offset, length - offset);
}

void CMd5Digest::Final(unsigned char digest[16]) {
  unsigned char bitCount[8];
  EncodeLittleEndian(count_[0], bitCount);
  EncodeLittleEndian(count_[1], bitCount + 4);

  // Pad with 0x80 and zeros to 56 bytes modulo 64, then append the bit count.
  static const unsigned char kPadding[64] = {0x80};
  std::size_t used = (count_[0] >> 3) & 0x3F;
  std::size_t padLength = used < 56 ? 56 - used : 120 - used;
  Update(kPadding, padLength);
  Update(bitCount, 8);

  EncodeLittleEndian(A, digest);
  EncodeLittleEndian(B, digest + 4);
  EncodeLittleEndian(C, digest + 8);
  EncodeLittleEndian(D, digest + 12);

  A = B = C = D = 0;
  count_[0] = count_[1] = 0;
  std::memset(buffer_, 0, sizeof buffer_);
}

wchar_t* CMd5Digest::WideTextToHex(const wchar_t* text) {
  std::string bytes;
  if (text) {
    int needed = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed > 0) {
      bytes.resize(static_cast<std::size_t>(needed));
      int written = WideCharToMultiByte(CP_THREAD_ACP, 0, text, -1, bytes.data(), needed, nullptr, nullptr);
      bytes.resize(written > 0 ? static_cast<std::size_t>(written) - 1 : 0);  // without the zero
    }
  }
  unsigned char digest[16];
  Init();
  Update(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  Final(digest);

  static const wchar_t kDigits[] = L"0123456789abcdef";
  wchar_t* hex = new wchar_t[33];
  for (int i = 0; i < 16; ++i) {
    hex[2 * i] = kDigits[digest[i] >> 4];
    hex[2 * i + 1] = kDigits[digest[i] & 0x0F];
  }
  hex[32] = L'\0';
  return hex;
}

wchar_t* GetWideMd5Hex(const wchar_t* text) {
  CMd5Digest digest;
  return digest.WideTextToHex(text);
}
