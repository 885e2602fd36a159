#pragma once
// The user-info popup as the main frame's hover tracking sees it. The account side creates the
// popup (the createUserInfoPopup peer) and hands it to the frame; the frame places, fills, shows
// and hides it as the mouse moves over the account button. UI thread only.

#include "win32/types.h"

class IUserInfoPopup {
 public:
  virtual ~IUserInfoPopup() = default;
  virtual HWND GetPopupHwnd() const = 0;
  // The account button's rectangle in screen coordinates; the popup is placed from it.
  virtual void SetAnchor(const RECT& anchor) = 0;
  // Moves the popup to its anchor and fills in the logged-in user's texts.
  virtual void UpdateInfo() = 0;
  // Hides (true) or shows (false) the popup.
  virtual void ShowPopup(bool hide) = 0;
};

// True while the popup shows; shared by the popup and the frame's hover tracking.
bool IsUserInfoPopupShown();
void SetUserInfoPopupShown(bool shown);
