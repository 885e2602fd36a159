// Arbitrary bytes as a signed program file: the PE headers, the certificate table, the PKCS#7
// signature and the time stamp it carries, checked as a download's signature is.

#include <cstddef>
#include <cstdint>

#include "win32/wintrust.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string reason;
  const LONG result = win32::VerifyAuthenticodeBytes(data, size, &reason);
  if (result != ERROR_SUCCESS && reason.empty()) __builtin_trap();  // every failure says why
  return 0;
}
