#pragma once
// What the shell tests share: the program's skins as the resource folder, a temporary home, and
// running an action from inside a modal loop.

#include <functional>
#include <string>

#include "duilib/UIlib.h"
#include "tests/support/temp_home.h"
#include "win32/window.h"

namespace shelltest {

// Points the control library at the repository's skin folder.
void UseProgramSkins();

// Runs `action` once, about `delayMs` from now, from the calling thread's message loop (also
// inside a modal loop that the thread runs meanwhile).
void RunSoon(std::function<void()> action, UINT delayMs = 30);
// Drops the actions that have not run yet, so none outlives what it refers to.
void DropPendingActions();

// Handles the messages waiting for the calling thread; a posted quit message stays waiting.
void Pump();
// True when a quit message is waiting for the calling thread; the message is taken.
bool TakeQuitMessage();

// The library window object of a window of the calling thread.
template <typename T>
T* WindowObject(HWND hwnd) {
  return hwnd ? dynamic_cast<T*>(reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
              : nullptr;
}

// A "click" notification of `control` handed to `notifier`.
void Click(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control);

}  // namespace shelltest
