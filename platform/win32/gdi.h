#pragma once
// GDI objects the window layer hands out (regions), with DeleteObject. Drawing itself is done by
// the window backend; these objects only carry what it needs.

#include "win32/types.h"

using HGDIOBJ = void*;

namespace win32 {
// Base of every object DeleteObject accepts. Objects register themselves so that DeleteObject
// can tell them from foreign pointers.
class GdiObject {
 public:
  GdiObject();
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  virtual ~GdiObject();
  static bool IsLive(const void* object);
};
}  // namespace win32

// A rectangle, optionally with round corners (the ellipse that rounds them is w × h).
struct HRGN__ : win32::GdiObject {
  RECT rect;
  int ellipseWidth = 0;
  int ellipseHeight = 0;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
BOOL DeleteObject(HGDIOBJ object);

// Colours
using COLORREF = DWORD;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb) (LOBYTE(rgb))
#define GetGValue(rgb) (LOBYTE(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) (LOBYTE((rgb) >> 16))
