/*
 * Derives a tab page from the placeholder page and takes the owning frame.
 */
#pragma once

#include "shell/placeholder_tab_page.h"

class CSoftDownLoad_TabPage : public CPlaceholderTabPage {
 public:
  explicit CSoftDownLoad_TabPage(CDeskhive_FrameWnd* owner);
};
