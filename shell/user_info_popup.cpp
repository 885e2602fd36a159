#include "shell/user_info_popup.h"

namespace {
bool g_popupShown = false;  // UI thread
}

bool IsUserInfoPopupShown() { return g_popupShown; }
void SetUserInfoPopupShown(bool shown) { g_popupShown = shown; }
