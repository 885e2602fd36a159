#pragma once
// Test vectors are written as hex text; FromHex turns one into its bytes (two digits a byte).

#include <cstddef>
#include <string>

namespace qxtest {

inline std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return out;
}

}  // namespace qxtest
