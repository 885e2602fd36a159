#pragma once

#include "shell/placeholder_tab_page.h"

// The news page itself (pages/) comes through the page factory; this one stands in without it.
class CNewsPlaceholderPage : public CPlaceholderTabPage {
 public:
  explicit CNewsPlaceholderPage(CDeskhive_FrameWnd* owner);
};
using CNews_TabPage = CNewsPlaceholderPage;
