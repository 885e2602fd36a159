#pragma once

#include "shell/placeholder_tab_page.h"

// The cloud files page itself (userfiles/) comes through the page factory; this one stands in
// without it.
class CUserFilePlaceholderPage : public CPlaceholderTabPage {
 public:
  explicit CUserFilePlaceholderPage(CDeskhive_FrameWnd* owner);
};
