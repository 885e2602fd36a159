/*
 * Builds the surroundings an account test runs in and keeps its window messages moving. The
 * constructor writes System.ini, starts the local server, and only then writes msgs.ini and
 * reopens the network interface, because the server's port is not known earlier. RunSoon parks an
 * action in a list shared by the whole process, and Fire runs it when a pump or a modal loop
 * dispatches its timer. A test therefore queues its answer first and opens the dialog afterwards.
 */
#include "tests/account/account_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "core/general_helpers.h"
#include "net/interface2net.h"
#include "shell/message_box_dlg.h"
#include "shell/ui_helpers.h"
#include "win32/codepage.h"

namespace accounttest {
namespace {

std::vector<std::pair<UINT_PTR, std::function<void()>>>& Pending() {
  static std::vector<std::pair<UINT_PTR, std::function<void()>>> actions;
  return actions;
}

void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
  auto& pending = Pending();
  for (size_t i = 0; i < pending.size(); ++i) {
    if (pending[i].first != id) continue;
    // A timer repeats until it is killed, so this comes before the action, which may run a message
    // loop of its own.
    KillTimer(nullptr, id);
    // Moved out and erased before it runs: the action may call RunSoon, and the growing vector
    // would move the entry being executed.
    auto action = std::move(pending[i].second);
    pending.erase(pending.begin() + static_cast<long>(i));
    action();
    return;
  }
}

}  // namespace

Env::Env() {
  DuiLib::CPaintManagerUI::SetResourcePath(CString(QX_SOURCE_DIR) + L"/skin");
  std::filesystem::create_directories(app_.path() / "SoftInfo");
  std::filesystem::create_directories(home_.Documents() / "Tovrek Files" / "SoftInfo");
  qxtest::WriteFileBytes(SystemIni(), "[LogInfo]\r\n");
  SetAppDirOverride(CString(win32::Utf8ToWide(app_.path().string() + "/").c_str()));
  devserver::ServerOptions options;
  options.dataDir = std::string(QX_SOURCE_DIR) + "/tools/devserver/data";
  server_ = std::make_unique<devserver::Server>(options);
  server_->Start();
  const std::string port = std::to_string(server_->port());
  qxtest::WriteFileBytes(app_.path() / "SoftInfo" / "msgs.ini",
                         "[Url]\r\nhost=127.0.0.1\r\nport=" + port +
                             "\r\n[QQUrl]\r\nclientid=101000000\r\ncallbackUrl=http://127.0.0.1:" + port +
                             "/QXBOX/QQCallback\r\nauthorizeUrl=http://127.0.0.1:" + port +
                             "/oauth2.0/authorize\r\n[EMail]\r\nexample.com=http://127.0.0.1:" + port + "/mail\r\n");
  CInterface2Net::ReopenForTesting();
  setenv("QX_SECRET_SERVICE", "0", 1);
}

Env::~Env() {
  // Messages still waiting are handled while the interface and the server exist; the interface
  // then goes before the server it talks to.
  Pump();
  CInterface2Net::DeleteInstance();
  server_->Stop();
  SetAppDirOverride(CString());
  unsetenv("QX_SECRET_SERVICE");
}

std::filesystem::path Env::SystemIni() const { return home_.Documents() / "Tovrek Files" / "SoftInfo" / "System.ini"; }

std::string Env::RunLog() const {
  auto path = home_.Documents() / "Tovrek Files" / "boxRun.log";
  return std::filesystem::exists(path) ? qxtest::ReadFileBytes(path) : std::string();
}

void Env::AppendMsgsIni(const std::string& text) {
  auto path = app_.path() / "SoftInfo" / "msgs.ini";
  qxtest::WriteFileBytes(path, qxtest::ReadFileBytes(path) + text);
}

void Pump() {
  MSG msg;
  // More than one round, so that messages posted while sent ones are being delivered are still
  // dispatched in this call.
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Taken off the queue and dropped, so that a quit message cannot end a modal loop opened
      // later.
      if (msg.message == WM_QUIT) continue;
      DispatchMessageW(&msg);
    }
    win32::DeliverSentMessages();
  }
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // Asked once more at the deadline, since the last pump may have fulfilled the condition.
    if (std::chrono::steady_clock::now() > end) return done();
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void RunSoon(std::function<void()> action, UINT delayMs) {
  UINT_PTR id = SetTimer(nullptr, 0, delayMs, &Fire);
  Pending().emplace_back(id, std::move(action));
}

void AnswerNextBox(CString* text, UINT delayMs) {
  RunSoon(
      [text] {
        auto* box = FindDialog<CMessageBoxDlg>(L"MessageBox");
        ASSERT_NE(box, nullptr);
        if (text) *text = FindControlByPath(box->GetRoot(), L"0,1,1")->GetText();
        // The button at 0,1,3 is tried first, and 0,1,2 only when that one is absent or hidden.
        for (LPCTSTR path : {L"0,1,3", L"0,1,2"}) {
          DuiLib::CControlUI* button = FindControlByPath(box->GetRoot(), path);
          if (button && button->IsVisible()) {
            Send(box, button, DUI_MSGTYPE_CLICK);
            return;
          }
        }
      },
      delayMs);
}

void Send(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control, LPCTSTR type) {
  DuiLib::TNotifyUI msg;
  msg.sType = type;
  msg.pSender = control;
  notifier->Notify(msg);
}

CString W(const std::string& utf8) { return CString(win32::Utf8ToWide(utf8).c_str()); }
std::string U(const CString& wide) { return win32::WideToUtf8(wide.GetString()); }

}  // namespace accounttest
