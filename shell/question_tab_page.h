#pragma once

#include "shell/placeholder_tab_page.h"

// The Q&A page itself (pages/) comes through the page factory; this one stands in without it.
class CQuestionPlaceholderPage : public CPlaceholderTabPage {
 public:
  explicit CQuestionPlaceholderPage(CDeskhive_FrameWnd* owner);
};
using CQuestion_TabPage = CQuestionPlaceholderPage;
