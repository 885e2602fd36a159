#pragma once
// Starts the window system for the tests of this program, with a program name as its only
// argument; the arguments live as long as the program, as the window system expects.

#include "gui/gui.h"

namespace qxtest {

inline void StartTestGui() {
  static int argc = 1;
  static char name[] = "test_gui";
  static char* argv[] = {name, nullptr};
  gui::Initialize(argc, argv);
}

}  // namespace qxtest
