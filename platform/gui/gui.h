#pragma once
// Starting the window system. The program calls Initialize once on its main thread before it
// creates a window; from then on every window of that thread is a real window on the screen
// (or on Qt's offscreen platform when QT_QPA_PLATFORM=offscreen).

#include <string>

#include "win32/types.h"

namespace gui {

// Creates the application object, installs the window backend, the picture and text services
// and the main thread's loop hooks. argc/argv must outlive the program run.
void Initialize(int& argc, char** argv);
bool IsInitialized();
// Waits for the start-up work Initialize left running on other threads (the font loading). The
// program calls it before it returns from main: Qt's statics go at exit, while that work would
// still use them.
void Finish();

// Saves what a window shows as a PNG file. False when the window or the file fails.
bool GrabWindowToPng(HWND hwnd, const std::wstring& path);

// Handles the native events that are ready now (for tests and tight loops).
void ProcessPendingEvents();

}  // namespace gui
