#include "win32/pixels.h"

#include <zlib.h>

#include <algorithm>

namespace win32 {

void Pixels::FrameRect(const RECT& rect, int penWidth, DWORD colour) {
  auto fill = [&](LONG left, LONG top, LONG right, LONG bottom) {
    left = std::max<LONG>(left, 0);
    top = std::max<LONG>(top, 0);
    right = std::min<LONG>(right, width);
    bottom = std::min<LONG>(bottom, height);
    for (LONG y = top; y < bottom; ++y)
      for (LONG x = left; x < right; ++x) argb[static_cast<size_t>(y) * width + x] = colour;
  };
  fill(rect.left, rect.top, rect.right, rect.top + penWidth);
  fill(rect.left, rect.bottom - penWidth, rect.right, rect.bottom);
  fill(rect.left, rect.top, rect.left + penWidth, rect.bottom);
  fill(rect.right - penWidth, rect.top, rect.right, rect.bottom);
}

namespace {

void PutBigEndian(std::string& out, uLong value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uLong>(data.size()));
  std::string typed = std::string(type, 4) + data;
  out += typed;
  PutBigEndian(out, crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
}

}  // namespace

std::string EncodePng(const Pixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.argb.size() != static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height))
    return {};
  std::string raw;
  raw.reserve((static_cast<size_t>(pixels.width) * 4 + 1) * pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < pixels.width; ++x) {
      DWORD p = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
      raw.push_back(static_cast<char>((p >> 16) & 0xFF));
      raw.push_back(static_cast<char>((p >> 8) & 0xFF));
      raw.push_back(static_cast<char>(p & 0xFF));
      raw.push_back(static_cast<char>((p >> 24) & 0xFF));
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 6) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::string header;
  PutBigEndian(header, static_cast<uLong>(pixels.width));
  PutBigEndian(header, static_cast<uLong>(pixels.height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace win32
