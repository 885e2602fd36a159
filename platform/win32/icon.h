#pragma once
// Icon handles: an HICON carries a decoded picture that the window system can draw.

#include <memory>
#include <string>

#include "win32/canvas.h"
#include "win32/gdi.h"

struct HICON__ : win32::GdiObject {
  std::shared_ptr<win32::Image> image;
};

namespace win32 {
// A new icon handle for a picture; the caller destroys it with DestroyIcon.
HICON CreateIconFromImage(std::shared_ptr<Image> image);
// An icon from the bytes of an .ico or picture file; null when they are not a picture.
HICON CreateIconFromFileData(const std::string& bytes);
// The picture of a live icon handle, or null.
std::shared_ptr<Image> ImageOfIcon(HICON icon);
}  // namespace win32

BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
