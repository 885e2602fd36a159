#pragma once
// Starts the window system for the tests of this program, with a program name as its only
// argument; the arguments live as long as the program, as the window system expects. Its
// background start-up work has ended when this returns.

#include "gui/gui.h"

namespace qxtest {

inline void StartTestGui() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  gui::Initialize(argc, argv);
  // A test program may end soon after: it must not end while the fonts still load.
  gui::Finish();
}

}  // namespace qxtest
