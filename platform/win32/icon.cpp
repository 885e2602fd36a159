#include "win32/icon.h"

namespace win32 {

HICON CreateIconFromImage(std::shared_ptr<Image> image) {
  if (!image) return nullptr;
  auto* icon = new HICON__;
  icon->image = std::move(image);
  return icon;
}

HICON CreateIconFromFileData(const std::string& bytes) {
  Graphics* g = GetGraphics();
  return g ? CreateIconFromImage(g->LoadImageData(bytes, 0)) : nullptr;
}

std::shared_ptr<Image> ImageOfIcon(HICON icon) {
  if (!icon || !GdiObject::IsLive(icon)) return nullptr;
  return icon->image;
}

}  // namespace win32

BOOL DestroyIcon(HICON icon) {
  if (!icon || !win32::GdiObject::IsLive(icon)) return FALSE;
  delete icon;
  return TRUE;
}

HICON CopyIcon(HICON icon) { return win32::CreateIconFromImage(win32::ImageOfIcon(icon)); }
