// Arbitrary bytes as a shortcut: the shell-link reader and the ".desktop" entry reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "win32/shortcut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (const auto link = win32::ParseShellLink(win32::ByteView(bytes))) {
    if (link->desktopEntry) __builtin_trap();
  }
  (void)win32::ParseDesktopEntry(bytes);
  return 0;
}
