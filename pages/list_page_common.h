#pragma once
// What the news and the Q&A page do alike: their skin with the page-state overlay, the number in
// a go-to-page box, and the failed state shown for an answer that could not be used.

#include "duilib/UIlib.h"
#include "mfc/cstring.h"

class CTabPageBase;
class CDeskhive_FrameWnd;

// Builds the page's skin into it (a missing skin leaves the page empty).
void BuildListPageSkin(CTabPageBase* page, CDeskhive_FrameWnd* owner, LPCTSTR skinFile);
// The number in the control's text; 0 when it holds none.
int NumberIn(DuiLib::CControlUI* control);
// ShowLoadResult of both pages: content (overlay hidden) or the failed state.
void ShowListPageLoadResult(CTabPageBase* page, LPCTSTR styleName, bool ok);
