// Every test of this program runs on Qt's offscreen platform unless a display is chosen.
#include <cstdlib>

namespace {
struct OffscreenByDefault {
  OffscreenByDefault() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }
} offscreenByDefault;
}  // namespace
