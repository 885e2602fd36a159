#include "pages/page_requests.h"

#include "net/request_manager.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/tab_page_base.h"

namespace {
CRequestManager* g_testManager = nullptr;

CRequestManager* PageRequestManager() {
  if (g_testManager) return g_testManager;
  CDeskhive_FrameWnd* frame = GetMainFrame();
  return frame ? frame->GetRequestManager() : nullptr;
}
}  // namespace

void QueuePageRequest(CTabPageBase* page, int receiverCode, int subCode, const CString& name, const CString& body,
                      const CString& url) {
  CRequestManager* manager = PageRequestManager();
  if (!manager) return;
  manager->AddCommunInfo(receiverCode, subCode, name, url, body, page, 0);
  manager->SubmitRequest(page);
  CTabPageBase::SetPageStyle(page, kPageLoading, 0, CString());
}

void SetPageRequestManagerForTesting(CRequestManager* manager) { g_testManager = manager; }
