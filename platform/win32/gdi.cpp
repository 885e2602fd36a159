#include "win32/gdi.h"

#include <mutex>
#include <unordered_set>

namespace win32 {
namespace {
std::mutex& LiveLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::unordered_set<const void*>& LiveObjects() {
  static auto* set = new std::unordered_set<const void*>;
  return *set;
}
}  // namespace

GdiObject::GdiObject() {
  std::lock_guard<std::mutex> lock(LiveLock());
  LiveObjects().insert(this);
}

GdiObject::~GdiObject() {
  std::lock_guard<std::mutex> lock(LiveLock());
  LiveObjects().erase(this);
}

bool GdiObject::IsLive(const void* object) {
  std::lock_guard<std::mutex> lock(LiveLock());
  return LiveObjects().count(object) != 0;
}
}  // namespace win32

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return CreateRoundRectRgn(left, top, right, bottom, 0, 0);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  auto* region = new HRGN__;
  region->rect = RECT{left, top, right, bottom};
  region->ellipseWidth = ellipseWidth;
  region->ellipseHeight = ellipseHeight;
  return region;
}

BOOL DeleteObject(HGDIOBJ object) {
  if (!object || !win32::GdiObject::IsLive(object)) return FALSE;
  delete static_cast<win32::GdiObject*>(object);
  return TRUE;
}

#include "win32/canvas.h"

namespace win32 {
namespace {
Graphics* g_graphics = nullptr;
}
void SetGraphics(Graphics* graphics) { g_graphics = graphics; }
Graphics* GetGraphics() { return g_graphics; }
}  // namespace win32
