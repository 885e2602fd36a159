#pragma once
// A picture held as plain pixels, for pictures the program makes itself (the screen at a crash),
// and its PNG encoding.

#include <string>
#include <vector>

#include "win32/types.h"

namespace win32 {

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<DWORD> argb;  // row by row from the top, 0xAARRGGBB

  // Draws the outline of `rect` (clipped to the picture) `penWidth` pixels wide, inwards.
  void FrameRect(const RECT& rect, int penWidth, DWORD colour);
};

// The picture as a PNG file's bytes (8-bit RGBA); empty for an empty picture.
std::string EncodePng(const Pixels& pixels);

}  // namespace win32
