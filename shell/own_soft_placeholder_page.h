#pragma once

#include "shell/placeholder_tab_page.h"

// The desktop page itself (soft/) comes through the page factory; this one stands in without it.
class COwnSoftPlaceholderPage : public CPlaceholderTabPage {
 public:
  explicit COwnSoftPlaceholderPage(CDeskhive_FrameWnd* owner);
};
using COwnSoft_TabPage = COwnSoftPlaceholderPage;
