/*
 * Lets a test act from inside a modal loop. RunSoon pairs a thread timer with an action in two
 * lists that match index for index; Fire, called when a message loop dispatches the timer, removes
 * the pair and runs the action. Every change must touch both lists, or an id would run another
 * test step's action.
 */
#include "tests/shell/shell_test_env.h"

#include <vector>

namespace shelltest {
namespace {
std::vector<std::function<void()>>& Pending() {
  static std::vector<std::function<void()>> actions;
  return actions;
}
std::vector<UINT_PTR>& Timers() {
  static std::vector<UINT_PTR> timers;
  return timers;
}
void CALLBACK Fire(HWND, UINT, UINT_PTR id, DWORD) {
  auto& timers = Timers();
  for (size_t i = 0; i < timers.size(); ++i) {
    if (timers[i] != id) continue;
    // A Win32 timer repeats until it is killed.
    KillTimer(nullptr, id);
    // Moved out and both entries erased before the call, since the action may itself queue, drop
    // or fire others and so change the lists.
    auto action = std::move(Pending()[i]);
    timers.erase(timers.begin() + static_cast<long>(i));
    Pending().erase(Pending().begin() + static_cast<long>(i));
    action();
    return;
  }
}
}  // namespace

void UseProgramSkins() { DuiLib::CPaintManagerUI::SetResourcePath(CString(QX_SOURCE_DIR) + L"/skin"); }

void RunSoon(std::function<void()> action, UINT delayMs) {
  // Without a window the system picks the timer id, so the returned value must be kept.
  UINT_PTR id = SetTimer(nullptr, 0, delayMs, &Fire);
  Timers().push_back(id);
  Pending().push_back(std::move(action));
}

void DropPendingActions() {
  for (UINT_PTR id : Timers()) KillTimer(nullptr, id);
  Timers().clear();
  Pending().clear();
}

void Pump() {
  MSG msg;
  // Handling messages can post or send new ones, hence several rounds.
  for (int round = 0; round < 3; ++round) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {  // stays waiting for TakeQuitMessage
        // Returns at once after posting again; otherwise the loop would keep taking its own quit
        // message.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      DispatchMessageW(&msg);
    }
    win32::DeliverSentMessages();
  }
}

bool TakeQuitMessage() {
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

void Click(DuiLib::INotifyUI* notifier, DuiLib::CControlUI* control) {
  DuiLib::TNotifyUI msg;
  msg.sType = DUI_MSGTYPE_CLICK;
  msg.pSender = control;
  notifier->Notify(msg);
}

}  // namespace shelltest
