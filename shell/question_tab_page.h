#pragma once

#include "shell/placeholder_tab_page.h"

class CQuestion_TabPage : public CPlaceholderTabPage {
 public:
  explicit CQuestion_TabPage(CDeskhive_FrameWnd* owner);
};
