#pragma once
// KAES: the AES block cipher of FIPS-197 (128, 192 or 256-bit keys) with the program's text form
// for enciphered strings: an 8-character length prefix, then the ECB cipher bytes (zero-padded to
// whole blocks) as upper-case hexadecimal digits. Used for the saved log-in record.
//
// The text form keeps the format of records already stored; it hides a text from a casual reader
// and is no protection against anyone who knows the key.

#include <cstdint>

class KAES {
 public:
  // keyLength is 16, 24 or 32 bytes; any other length throws std::invalid_argument.
  KAES(int keyLength, const unsigned char* key);
  virtual ~KAES();
  KAES(const KAES&) = delete;
  KAES& operator=(const KAES&) = delete;

  void EncryptBlock(const unsigned char* in, unsigned char* out);  // 16 bytes each
  void DecryptBlock(const unsigned char* in, unsigned char* out);

  // Enciphers the zero-terminated plain text into a new zero-terminated text (*out; the caller
  // frees it with delete[]). Returns 1.
  int EncryptText(const char* plain, char** out);
  // Deciphers a text made by EncryptText into a new zero-terminated buffer (*out; freed with
  // delete[]). Returns 1, or 0 (and *out null) when the text is shorter than 8 characters.
  int DecryptText(const char* cipherText, char** out);

  static char HexDigit(int value);  // 0..15 -> '0'..'9', 'A'..'F'
  static int HexValue(char digit);  // '1'..'9', 'A'..'F', 'a'..'f' -> value; anything else 0

 private:
  void SetKeySize(int keyLength);
  void KeyExpansion();
  void AddRoundKey(int round);
  void SubBytes();
  void InvSubBytes();
  void ShiftRows();
  void InvShiftRows();
  void MixColumns();
  void InvMixColumns();

  unsigned char state_[4][4];  // [row][column]; byte i of a block is row i % 4, column i / 4
  int Nb;                      // block size in words, always 4
  int Nk;                      // key size in words: 4, 6 or 8
  int Nr;                      // rounds: 10, 12 or 14
  unsigned char key_[32];
  unsigned char schedule_[240];  // Nb * (Nr + 1) words
};

// Enciphers or deciphers through a KAES made for the key; results as KAES::EncryptText and
// KAES::DecryptText. An unsupported key length or a null argument gives 0 and *out null.
int AesEncryptText(int keyLength, const char* key, const char* plain, char** out);
int AesDecryptText(int keyLength, const char* key, const char* cipherText, char** out);
