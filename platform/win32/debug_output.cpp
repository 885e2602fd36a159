/*
 * Drops the text, or writes it to stderr as UTF-8 without adding a newline.
 */
#include "win32/debug_output.h"

#include <cstdio>
#include <cstdlib>

#include "win32/codepage.h"

void OutputDebugStringW(LPCWSTR text) {
  // Looked up on the first call; later changes go unseen.
  static const bool enabled = std::getenv("QX_DEBUG_OUTPUT") != nullptr;
  if (!enabled || !text) return;
  const std::string bytes = win32::WideToUtf8(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}
