#pragma once
// The program's message box, as the server layer asks for it. The user interface installs the
// handler at start-up; the handler is called on whichever thread needs the box (a worker, an I/O
// completion thread) and must bring the box to the UI thread itself. Without a handler the box
// is written to the run log instead.

#include <functional>

#include "mfc/cstring.h"

struct MessageBoxRequest {
  CString icon;  // "messagebox_prompt.png", ...
  CString text;
  int boxType = 0;
  CString first, second, third;  // the three button texts
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
void RequestMessageBox(const MessageBoxRequest& request);
