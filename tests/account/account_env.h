#pragma once
// What the account tests share: a temporary home with System.ini, a program folder whose msgs.ini
// points at an in-process local server, the program's skins, and bounded waits that keep the
// calling thread's messages flowing.

#include <functional>
#include <memory>
#include <string>

#include "duilib/UIlib.h"
#include "tests/support/temp_home.h"
#include "tools/devserver/server.h"
#include "win32/window.h"

namespace accounttest {

class Env {
 public:
  Env();
  ~Env();
  devserver::Server& server() { return *server_; }
  const std::filesystem::path& home() const { return home_.path(); }
  std::filesystem::path SystemIni() const;
  std::string RunLog() const;
  // Adds lines to msgs.ini ("[Section]\r\nkey=value\r\n" text).
  void AppendMsgsIni(const std::string& text);

 private:
  qxtest::TempHome home_;
  qxtest::TempDir app_;
  std::unique_ptr<devserver::Server> server_;
};

// Handles the calling thread's messages until `done` holds or `timeoutMs` passed; the result of
// `done` at the end.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Handles what is waiting now.
void Pump();
// Runs `action` once from the message loop soon (also inside a modal loop).
void RunSoon(std::function<void()> action, UINT delayMs = 30);

// The library window object of the first window of the class, or null.
template <typename T>
T* FindDialog(LPCTSTR windowClass) {
  HWND hwnd = FindWindowW(windowClass, nullptr);
  return hwnd ? dynamic_cast<T*>(reinterpret_cast<DuiLib::CWindowWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
              : nullptr;
}

// Soon answers the program's message box with its visible button, keeping its text in `text`.
void AnswerNextBox(CString* text, UINT delayMs = 40);

// A notification of `type` from `control` handed to `notifier`.
void Send(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control, LPCTSTR type);

CString W(const std::string& utf8);
std::string U(const CString& wide);

}  // namespace accounttest
