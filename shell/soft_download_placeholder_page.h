/*
 * Declares a tab page built on the placeholder page, constructed with its owning frame.
 */
#pragma once

#include "shell/placeholder_tab_page.h"

class CSoftDownLoadPlaceholderPage : public CPlaceholderTabPage {
 public:
  explicit CSoftDownLoadPlaceholderPage(CDeskhive_FrameWnd* owner);
};
