#include "core/kaes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr unsigned char kSBox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76, 0xca, 0x82, 0xc9,
    0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0, 0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f,
    0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15, 0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07,
    0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75, 0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3,
    0x29, 0xe3, 0x2f, 0x84, 0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58,
    0xcf, 0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8, 0x51, 0xa3,
    0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2, 0xcd, 0x0c, 0x13, 0xec, 0x5f,
    0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73, 0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88,
    0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb, 0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac,
    0x62, 0x91, 0x95, 0xe4, 0x79, 0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a,
    0xae, 0x08, 0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a, 0x70,
    0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e, 0xe1, 0xf8, 0x98, 0x11,
    0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf, 0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42,
    0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

constexpr unsigned char kInvSBox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb, 0x7c, 0xe3, 0x39,
    0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb, 0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2,
    0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e, 0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76,
    0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25, 0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc,
    0x5d, 0x65, 0xb6, 0x92, 0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d,
    0x84, 0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06, 0xd0, 0x2c,
    0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b, 0x3a, 0x91, 0x11, 0x41, 0x4f,
    0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73, 0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85,
    0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e, 0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62,
    0x0e, 0xaa, 0x18, 0xbe, 0x1b, 0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd,
    0x5a, 0xf4, 0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f, 0x60,
    0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef, 0xa0, 0xe0, 0x3b, 0x4d,
    0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61, 0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6,
    0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};

// Rcon[i] = x^(i-1) in GF(2^8); index 0 is unused.
constexpr unsigned char kRcon[15] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40,
                                     0x80, 0x1b, 0x36, 0x6c, 0xd8, 0xab, 0x4d};

// Multiplication by x modulo x^8 + x^4 + x^3 + x + 1 (0x11B).
unsigned char XTime(unsigned char a) { return static_cast<unsigned char>((a << 1) ^ ((a & 0x80) ? 0x1B : 0x00)); }

// Multiplication in GF(2^8) by repeated doubling.
unsigned char Multiply(unsigned char a, unsigned char b) {
  unsigned char product = 0;
  while (b) {
    if (b & 1) product ^= a;
    a = XTime(a);
    b >>= 1;
  }
  return product;
}

constexpr int kBlockSize = 16;
constexpr int kPrefixLength = 8;

}  // namespace

KAES::KAES(int keyLength, const unsigned char* key) {
  if (!key) throw std::invalid_argument("KAES: no key");
  SetKeySize(keyLength);
  std::memset(state_, 0, sizeof state_);
  std::memset(key_, 0, sizeof key_);
  std::memset(schedule_, 0, sizeof schedule_);
  std::memcpy(key_, key, static_cast<std::size_t>(keyLength));
  KeyExpansion();
}

KAES::~KAES() {
  // The key and its schedule do not outlive the cipher.
  volatile unsigned char* p = key_;
  for (std::size_t i = 0; i < sizeof key_; ++i) p[i] = 0;
  p = schedule_;
  for (std::size_t i = 0; i < sizeof schedule_; ++i) p[i] = 0;
  p = &state_[0][0];
  for (std::size_t i = 0; i < sizeof state_; ++i) p[i] = 0;
}

void KAES::SetKeySize(int keyLength) {
  Nb = 4;
  switch (keyLength) {
    case 16:
      Nk = 4;
      Nr = 10;
      break;
    case 24:
      Nk = 6;
      Nr = 12;
      break;
    case 32:
      Nk = 8;
      Nr = 14;
      break;
    default: throw std::invalid_argument("KAES: the key must be 16, 24 or 32 bytes");
  }
}

void KAES::KeyExpansion() {
  std::memcpy(schedule_, key_, static_cast<std::size_t>(4 * Nk));
  for (int i = Nk; i < Nb * (Nr + 1); ++i) {
    unsigned char temp[4];
    std::memcpy(temp, schedule_ + 4 * (i - 1), 4);
    if (i % Nk == 0) {
      unsigned char first = temp[0];  // RotWord, SubWord, then Rcon
      temp[0] = static_cast<unsigned char>(kSBox[temp[1]] ^ kRcon[i / Nk]);
      temp[1] = kSBox[temp[2]];
      temp[2] = kSBox[temp[3]];
      temp[3] = kSBox[first];
    } else if (Nk > 6 && i % Nk == 4) {
      for (unsigned char& t : temp) t = kSBox[t];
    }
    for (int j = 0; j < 4; ++j) schedule_[4 * i + j] = schedule_[4 * (i - Nk) + j] ^ temp[j];
  }
}

void KAES::AddRoundKey(int round) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) state_[r][c] ^= schedule_[16 * round + 4 * c + r];
  }
}

void KAES::SubBytes() {
  for (auto& row : state_) {
    for (unsigned char& b : row) b = kSBox[b];
  }
}

void KAES::InvSubBytes() {
  for (auto& row : state_) {
    for (unsigned char& b : row) b = kInvSBox[b];
  }
}

void KAES::ShiftRows() {
  for (int r = 1; r < 4; ++r) {
    unsigned char row[4];
    for (int c = 0; c < 4; ++c) row[c] = state_[r][(c + r) % 4];
    std::memcpy(state_[r], row, 4);
  }
}

void KAES::InvShiftRows() {
  for (int r = 1; r < 4; ++r) {
    unsigned char row[4];
    for (int c = 0; c < 4; ++c) row[(c + r) % 4] = state_[r][c];
    std::memcpy(state_[r], row, 4);
  }
}

void KAES::MixColumns() {
  for (int c = 0; c < 4; ++c) {
    unsigned char a[4] = {state_[0][c], state_[1][c], state_[2][c], state_[3][c]};
    for (int r = 0; r < 4; ++r) {
      state_[r][c] =
          static_cast<unsigned char>(Multiply(a[r], 2) ^ Multiply(a[(r + 1) % 4], 3) ^ a[(r + 2) % 4] ^ a[(r + 3) % 4]);
    }
  }
}

void KAES::InvMixColumns() {
  for (int c = 0; c < 4; ++c) {
    unsigned char a[4] = {state_[0][c], state_[1][c], state_[2][c], state_[3][c]};
    for (int r = 0; r < 4; ++r) {
      state_[r][c] = static_cast<unsigned char>(Multiply(a[r], 0x0e) ^ Multiply(a[(r + 1) % 4], 0x0b) ^
                                                Multiply(a[(r + 2) % 4], 0x0d) ^ Multiply(a[(r + 3) % 4], 0x09));
    }
  }
}

void KAES::EncryptBlock(const unsigned char* in, unsigned char* out) {
  for (int i = 0; i < kBlockSize; ++i) state_[i % 4][i / 4] = in[i];
  AddRoundKey(0);
  for (int round = 1; round < Nr; ++round) {
    SubBytes();
    ShiftRows();
    MixColumns();
    AddRoundKey(round);
  }
  SubBytes();
  ShiftRows();
  AddRoundKey(Nr);
  for (int i = 0; i < kBlockSize; ++i) out[i] = state_[i % 4][i / 4];
}

void KAES::DecryptBlock(const unsigned char* in, unsigned char* out) {
  for (int i = 0; i < kBlockSize; ++i) state_[i % 4][i / 4] = in[i];
  AddRoundKey(Nr);
  for (int round = Nr - 1; round > 0; --round) {
    InvShiftRows();
    InvSubBytes();
    AddRoundKey(round);
    InvMixColumns();
  }
  InvShiftRows();
  InvSubBytes();
  AddRoundKey(0);
  for (int i = 0; i < kBlockSize; ++i) out[i] = state_[i % 4][i / 4];
}

int KAES::EncryptText(const char* plain, char** out) {
  std::size_t n = std::strlen(plain);
  std::size_t m = (n + kBlockSize - 1) / kBlockSize * kBlockSize;
  std::unique_ptr<char[]> text(new char[kPrefixLength + 2 * m + 1]);

  // Left-aligned lower-case hexadecimal ("%-08x", whose "0" flag yields to "-"), its padding
  // blanks then turned into zeros.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "%-8x", static_cast<unsigned int>(n));
  for (char* p = prefix; *p; ++p) {
    if (*p == ' ') *p = '0';
  }
  std::memcpy(text.get(), prefix, kPrefixLength);

  char* hex = text.get() + kPrefixLength;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(plain);
  for (std::size_t offset = 0; offset < m; offset += kBlockSize) {
    unsigned char block[kBlockSize] = {};
    std::memcpy(block, bytes + offset, std::min<std::size_t>(kBlockSize, n - offset));
    unsigned char cipher[kBlockSize];
    EncryptBlock(block, cipher);
    for (unsigned char b : cipher) {
      *hex++ = HexDigit(b >> 4);
      *hex++ = HexDigit(b & 0x0F);
    }
  }
  *hex = '\0';
  *out = text.release();
  return 1;
}

int KAES::DecryptText(const char* cipherText, char** out) {
  *out = nullptr;
  std::size_t n = std::strlen(cipherText);
  if (n < kPrefixLength) return 0;
  std::size_t k = (n - kPrefixLength) / 2;
  std::unique_ptr<unsigned char[]> cipher(new unsigned char[k + 1]());
  for (std::size_t i = 0; i < k; ++i) {
    const char* pair = cipherText + kPrefixLength + 2 * i;
    cipher[i] = static_cast<unsigned char>(HexValue(pair[0]) * 16 + HexValue(pair[1]));
  }
  std::unique_ptr<char[]> plain(new char[k + 1]());
  for (std::size_t offset = 0; offset + kBlockSize <= k; offset += kBlockSize) {
    DecryptBlock(cipher.get() + offset, reinterpret_cast<unsigned char*>(plain.get()) + offset);
  }
  *out = plain.release();  // the text ends at its first zero byte, dropping the block padding
  return 1;
}

char KAES::HexDigit(int value) { return "0123456789ABCDEF"[value & 0x0F]; }

int KAES::HexValue(char digit) {
  if (digit >= '1' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return 0;
}

namespace {

bool ValidKey(int keyLength, const char* key) { return key && (keyLength == 16 || keyLength == 24 || keyLength == 32); }

}  // namespace

int AesEncryptText(int keyLength, const char* key, const char* plain, char** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!ValidKey(keyLength, key) || !plain) return 0;
  KAES aes(keyLength, reinterpret_cast<const unsigned char*>(key));
  return aes.EncryptText(plain, out);
}

int AesDecryptText(int keyLength, const char* key, const char* cipherText, char** out) {
  if (!out) return 0;
  *out = nullptr;
  if (!ValidKey(keyLength, key) || !cipherText) return 0;
  KAES aes(keyLength, reinterpret_cast<const unsigned char*>(key));
  return aes.DecryptText(cipherText, out);
}
