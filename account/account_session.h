#pragma once
// The logged-in state as the account dialogs change it. A log-in is applied after the server
// accepted it and CInterface2Net holds the new user's record: the frame switches to the logged-in
// state (which announces it to the cloud files side through the shell's loginStateChanged peer),
// the account button shows the nickname, and the user-info popup takes the user. A log-out sends
// "logout", clears the record's credentials and switches the frame back. UI thread only.

#include <functional>

#include "mfc/cstring.h"

class CDeskhive_FrameWnd;

namespace account_session {

// The user-info popup's side of a log-in and a log-out (installed by the popup).
struct PopupHooks {
  std::function<void(const CString& address, const CString& password, int qq)> takeUser;
  std::function<void()> dropUser;
};
void SetPopupHooks(PopupHooks hooks);

void ApplyLogIn(CDeskhive_FrameWnd* frame, const CString& address, const CString& password, int qq);
void LogOut(CDeskhive_FrameWnd* frame);
// Opens the log-in dialog (the frame's one, when it is open already) with an empty password.
void ShowFreshLoginDlg(CDeskhive_FrameWnd* frame);
// The frame's account button and the popup show this nickname.
void ShowNickName(CDeskhive_FrameWnd* frame, const CString& nickName);

}  // namespace account_session
