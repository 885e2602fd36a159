/*
 * Makes uniquely named folders under the system's temporary directory, ties their removal to an
 * object's lifetime, and reads and writes whole files as raw bytes. TempHome also redirects HOME
 * for the whole process, so it must exist before the code under test looks HOME up.
 */
#include "tests/support/temp_home.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace qxtest {
namespace {
std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qxtest-XXXXXX").string();
  // mkdtemp writes the real name over the six X's in this buffer, which is why the pattern is a
  // modifiable string.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  return pattern;
}
}  // namespace

TempHome::TempHome() : root_(MakeTempFolder()) {
  if (const char* h = std::getenv("HOME")) {
    hadHome_ = true;
    savedHome_ = h;
  }
  std::filesystem::create_directories(root_ / "Documents");
  std::filesystem::create_directories(root_ / ".config");
  setenv("HOME", root_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
}

TempHome::~TempHome() {
  if (hadHome_) setenv("HOME", savedHome_.c_str(), 1);
  else unsetenv("HOME");
  unsetenv("XDG_CONFIG_HOME");
  std::error_code ec;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(root_, ec);
}

TempDir::TempDir() : root_(MakeTempFolder()) {}
TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace qxtest
