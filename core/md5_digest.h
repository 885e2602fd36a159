#pragma once
// CMd5Digest: the MD5 message digest of RFC 1321, carried in the program's own code, and the
// 32-digit lower-case hexadecimal MD5 text of a wide text (taken in the ANSI code page).

#include <cstddef>
#include <cstdint>

class CMd5Digest {
 public:
  CMd5Digest() { Init(); }

  void Init();
  void Update(const unsigned char* bytes, std::size_t length);
  void Final(unsigned char digest[16]);  // clears the context afterwards; Init before reuse

  // The MD5 of the text's ANSI bytes as a new zero-terminated wide text of 32 lower-case
  // hexadecimal digits; the caller frees it with delete[].
  wchar_t* WideTextToHex(const wchar_t* text);

 private:
  void Transform(const unsigned char block[64]);

  std::uint32_t A, B, C, D;   // chaining words
  std::uint32_t count_[2];    // number of bits hashed, low half first
  unsigned char buffer_[64];  // input not yet hashed
};

// CMd5Digest::WideTextToHex through a temporary digest.
wchar_t* GetWideMd5Hex(const wchar_t* text);
