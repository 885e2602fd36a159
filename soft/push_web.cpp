// The own-software page's pushed web page: the copy unpacked last time is shown at once, a
// thread fetches and unpacks the current one, and the page shows it once the first-run cover is
// gone. The browser control is touched only here, on the UI thread.

#include "core/general_helpers.h"
#include "core/settings.h"
#include "duilib/ui_activex.h"
#include "duilib/ui_activex_com.h"
#include "shell/frame_wnd.h"
#include "soft/own_soft_tab_page.h"
#include "soft/push_web_unpack.h"
#include "win32/sync.h"

namespace {

constexpr UINT kPushWebPollMs = 100;
// The page waits this long for the thread when it goes away; a thread still inside its download
// (bounded by the socket's time-outs) then ends on its own, touching nothing of the page.
constexpr DWORD kPushWebStopWaitMs = 2000;

}  // namespace

void COwnSoft_TabPage::ShowPushWeb() {
  const CString path = GetUserDataDir() + L"PushWeb\\" + GetPushStartHtml();
  if (GetPushStartHtml().IsEmpty() || !IsExistingFile(path)) return;
  DuiLib::CPaintManagerUI* manager = Manager();
  auto* browser = manager ? static_cast<DuiLib::CActiveXUI*>(manager->FindControl(L"OnlineIE")) : nullptr;
  if (browser && browser->GetInterface(DUI_CTR_ACTIVEX)) {
    browser->SetVisible(true);
    IWebBrowser2* web = nullptr;
    if (browser->GetControl(IID_IWebBrowser2, reinterpret_cast<LPVOID*>(&web)) && web) {
      BSTR url = SysAllocString(path.GetString());
      web->Navigate(url, nullptr, nullptr, nullptr, nullptr);
      SysFreeString(url);
      web->Release();
    }
  }
  // The thread has done its work: its handle is no longer needed.
  if (m_hUnpackThread && m_pPushWebJob && m_pPushWebJob->IsFinished()) {
    CloseHandle(m_hUnpackThread);
    m_hUnpackThread = nullptr;
  }
}

HANDLE COwnSoft_TabPage::StartPushWebUnpack() {
  if (m_pPushWebJob) return m_hUnpackThread;  // one per run
  m_pPushWebJob = std::make_shared<CPushWebUnpackJob>(GetPushDownUrl(), GetPushStartHtml(), GetUserDataDir());
  HANDLE thread = StartPushWebUnpackThread(m_pPushWebJob);
  if (thread && Manager()) Manager()->SetTimer(this, kPushWebTimerId, kPushWebPollMs);
  return thread;
}

void COwnSoft_TabPage::OnPushWebTimer() {
  if (!m_pPushWebJob || !m_pPushWebJob->IsFinished()) return;
  if (m_pPushWebJob->IsUnpacked()) {
    // A page shown over the first-run cover would hide the slides: wait for the cover to go.
    DuiLib::CPaintManagerUI* manager = Manager();
    DuiLib::CControlUI* cover = manager ? manager->FindControl(L"tempCover_Start") : nullptr;
    if (cover && cover->IsVisible()) return;
    ShowPushWeb();
  }
  if (Manager()) Manager()->KillTimer(this, kPushWebTimerId);
  if (m_hUnpackThread) {
    CloseHandle(m_hUnpackThread);
    m_hUnpackThread = nullptr;
  }
}

void COwnSoft_TabPage::StopPushWebUnpack() {
  if (m_pPushWebJob) m_pPushWebJob->RequestStop();
  if (Manager()) Manager()->KillTimer(this, kPushWebTimerId);
  if (m_hUnpackThread) {
    WaitForSingleObject(m_hUnpackThread, kPushWebStopWaitMs);
    CloseHandle(m_hUnpackThread);
    m_hUnpackThread = nullptr;
  }
}
