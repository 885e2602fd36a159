#pragma once

#include "shell/placeholder_tab_page.h"

class CNews_TabPage : public CPlaceholderTabPage {
 public:
  explicit CNews_TabPage(CDeskhive_FrameWnd* owner);
};
