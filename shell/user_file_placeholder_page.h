#pragma once

#include "shell/placeholder_tab_page.h"

class CUserFile_TabPage : public CPlaceholderTabPage {
 public:
  explicit CUserFile_TabPage(CDeskhive_FrameWnd* owner);
};
