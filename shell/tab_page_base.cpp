#include "shell/tab_page_base.h"

namespace {

// The frame counter that every overlay's animation advances.
int g_loadingFrame = 0;

const wchar_t* const kLoadingFrames[3] = {
    L"file='loading.png' source='0,0,85,84'",
    L"file='loading.png' source='85,0,170,84'",
    L"file='loading.png' source='170,0,255,84'",
};

DuiLib::CControlUI* Find(DuiLib::CContainerUI* root, LPCTSTR name) {
  return root ? root->FindSubControl(name) : nullptr;
}

void Show(DuiLib::CControlUI* control, bool visible) {
  if (control) control->SetVisible(visible);
}

}  // namespace

// ---- CPageStyleMode ----

CPageStyleMode::CPageStyleMode(DuiLib::CPaintManagerUI* manager) {
  DuiLib::CDialogBuilder builder;
  DuiLib::CControlUI* content = builder.Create(L"Page_Loading.xml", nullptr, nullptr, manager, nullptr);
  if (!content) return;
  Add(content);
  m_pPageLoading = FindSubControl(L"PageLoading");
}

CPageStyleMode::~CPageStyleMode() {
  if (m_pPageLoading && m_pPageLoading->GetManager()) m_pPageLoading->GetManager()->KillTimer(m_pPageLoading);
}

int CPageStyleMode::LoadingFrame() { return g_loadingFrame; }

void CPageStyleMode::StartAnimation(CPageStyleMode* overlay) {
  if (!overlay || !overlay->m_pPageLoading) return;
  DuiLib::CPaintManagerUI* manager = overlay->m_pPageLoading->GetManager();
  if (manager) manager->SetTimer(overlay->m_pPageLoading, PAGE_LOADING_TIMER_ID, PAGE_LOADING_TIMER_MS);
}

void CPageStyleMode::StopAnimation(CPageStyleMode* overlay) {
  if (!overlay || !overlay->m_pPageLoading) return;
  DuiLib::CPaintManagerUI* manager = overlay->m_pPageLoading->GetManager();
  if (manager) manager->KillTimer(overlay->m_pPageLoading, PAGE_LOADING_TIMER_ID);
}

void CPageStyleMode::ShowLoading(DuiLib::CPaintManagerUI* manager, int on, CPageStyleMode* overlay) {
  if (!overlay || (on != 0 && on != 1)) return;
  DuiLib::CControlUI* layout = Find(overlay, L"Loadinglayout");
  overlay->SetVisible(on == 1);
  Show(layout, on == 1);
  if (on == 1) StartAnimation(overlay);
  else StopAnimation(overlay);
}

void CPageStyleMode::SetLayoutPos(DuiLib::CPaintManagerUI* manager, const RECT& loading, const RECT& prompt,
                                  CPageStyleMode* overlay, const CString& promptText) {
  if (!overlay) return;
  if (DuiLib::CControlUI* c = Find(overlay, L"PageLoading")) c->SetPos(loading);
  if (DuiLib::CControlUI* c = Find(overlay, L"PagePrompt")) {
    c->SetPos(prompt);
    c->SetText(promptText);
  }
}

void CPageStyleMode::StepLoadingImage(CPageStyleMode* overlay) {
  if (!overlay || !overlay->m_pPageLoading) return;
  overlay->m_pPageLoading->SetBkImage(kLoadingFrames[g_loadingFrame]);
  g_loadingFrame = (g_loadingFrame + 1) % 3;
}

void CPageStyleMode::OnTimerNotify(DuiLib::TNotifyUI& msg, CPageStyleMode* overlay) {
  if (!overlay || !overlay->m_pPageLoading) return;
  if (msg.sType == DUI_MSGTYPE_TIMER && msg.pSender == overlay->m_pPageLoading) StepLoadingImage(overlay);
}

// ---- CTabPageBase ----

void CTabPageBase::SetPageStyle(CTabPageBase* page, int state, int flag, const CString& prompt) {
  if (page) page->ApplyPageStyle(page->m_pPageStyle, state, flag, prompt);
}

void CTabPageBase::ApplyPageStyle(CPageStyleMode* overlay, int state, int flag, const CString& prompt) {
  if (!overlay) return;
  DuiLib::CControlUI* loading = Find(overlay, L"Loadinglayout");
  DuiLib::CControlUI* failed = Find(overlay, L"disablelayout");
  DuiLib::CControlUI* notLoaded = Find(overlay, L"NoLoadLayout");
  DuiLib::CControlUI* promptText = Find(overlay, L"PagePrompt");
  DuiLib::CControlUI* fileNoLoad = FindSubControl(L"FileNoLoadLayout");
  DuiLib::CControlUI* fileMain = FindSubControl(L"FileMainLayout");
  if (promptText && !prompt.IsEmpty()) promptText->SetText(prompt);
  if (!loading || !failed || !notLoaded) return;
  switch (state) {
    case kPageContent:
      Show(loading, false);
      Show(failed, false);
      Show(notLoaded, false);
      Show(fileNoLoad, false);
      Show(fileMain, true);
      overlay->SetVisible(false);
      CPageStyleMode::StopAnimation(overlay);
      break;
    case kPageLoading:
      overlay->SetVisible(true);
      Show(loading, true);
      Show(failed, false);
      Show(notLoaded, false);
      Show(fileNoLoad, true);
      Show(fileMain, flag != 0);
      CPageStyleMode::StartAnimation(overlay);
      break;
    case kPageFailed:
    case kPageNotLoaded:
      overlay->SetVisible(true);
      Show(loading, false);
      Show(failed, state == kPageFailed);
      Show(notLoaded, state == kPageNotLoaded);
      Show(fileNoLoad, true);
      Show(fileMain, false);
      // A page with a not-logged-in layout of its own (the cloud files) offers the log-in there.
      Show(Find(overlay, L"CleckLoginRow"), state == kPageNotLoaded && fileNoLoad);
      // The animation would otherwise run on, hidden, for the rest of the run.
      CPageStyleMode::StopAnimation(overlay);
      break;
    default: break;
  }
}

// ---- CTabPageCallbackEx ----

DuiLib::CControlUI* CTabPageCallbackEx::CreateControl(LPCTSTR pstrClass) {
  if (CString(pstrClass) != L"PageStyleMode") return nullptr;
  auto* overlay = new CPageStyleMode(m_pManager);
  if (m_pPage) m_pPage->m_pPageStyle = overlay;
  return overlay;
}
