#include "soft/user_tool_dlg.h"

#include "core/general_helpers.h"
#include "duilib/ui_button_ex.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "soft/desktop_prompts.h"
#include "soft/soft_download_thread.h"
#include "soft/ui_thread_post.h"
#include "win32/files.h"
#include "win32/sync.h"

using namespace DuiLib;

namespace {

constexpr UINT kSlideTickMs = 10;
constexpr DWORD kStopJoinMs = 5000;

CControlUI* Child(CContainerUI* container, int index) {
  return container && index < container->GetCount() ? container->GetItemAt(index) : nullptr;
}

CString FileNameOf(const CString& path) {
  int cut = std::max(path.ReverseFind(L'/'), path.ReverseFind(L'\\'));
  return cut >= 0 ? path.Mid(cut + 1) : path;
}

void TellNotStarted(const CString& name) { InformUser(L"工具未通过数字签名验证，没有启动：" + name); }

}  // namespace

CControlUI* CUserTool::Button() const { return Child(m_pControl, 0); }
CControlUI* CUserTool::Progress() const { return Child(m_pControl, 1); }
CControlUI* CUserTool::Cancel() const { return Child(m_pControl, 2); }

CUserToolDlg::CUserToolDlg() : m_self(std::make_shared<CUserToolDlg*>(this)) { CUserToolManager::InitData(m_arrTools); }

CUserToolDlg::~CUserToolDlg() {
  StopDownloads();
  for (CUserTool* row : m_arrRows) delete row;
  for (CUserToolInfo* info : m_arrTools) delete info;
}

bool CUserToolDlg::AnyDownloading() const {
  for (CUserTool* row : m_arrRows)
    if (row->m_bDownloading) return true;
  return false;
}

bool CUserToolDlg::Create(HWND owner, POINT anchor) {
  m_hOwner = owner;
  if (!CWindowWnd::Create(owner, L"UserTool", WS_POPUP, 0, 0, 0, m_nWidth, m_nHeight)) return false;
  PlaceFor(anchor);
  return true;
}

void CUserToolDlg::PlaceFor(POINT anchor) {
  m_ptAnchor = anchor;
  RECT host{};
  if (m_hOwner) ::GetWindowRect(m_hOwner, &host);
  m_ptCorner = POINT{host.left + anchor.x, host.top + anchor.y};
  m_ptOrigin = POINT{m_ptCorner.x - m_nWidth, m_ptCorner.y - m_nHeight};
}

void CUserToolDlg::StartSlide(POINT anchor) {
  m_ptAnchor = anchor;
  StartSlide();
}

void CUserToolDlg::StartSlide() {
  if (!m_hWnd || IsSliding()) return;
  m_bSlidingOut = !m_bShown;
  if (m_bSlidingOut) PlaceFor(m_ptAnchor);  // the host may have moved
  if (!m_bSlidingOut && !m_bRowsBuilt) BuildRows();
  m_nSlideStep = 1;
  SlideStep();
  if (IsSliding()) ::SetTimer(m_hWnd, kSlideTimerId, kSlideTickMs, nullptr);
}

// One step of 20 pixels of height; the width follows the panel's proportions.
void CUserToolDlg::SlideStep() {
  const int steps = m_nHeight / kSlideStep;
  if (m_bSlidingOut) {
    int height = kSlideStep * m_nSlideStep;
    int width = height * m_nWidth / m_nHeight;
    ::SetWindowPos(m_hWnd, nullptr, m_ptCorner.x - width, m_ptCorner.y - height, width, height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_nSlideStep == 1) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  } else {
    int c = kSlideStep * m_nSlideStep;
    int d = c * m_nWidth / m_nHeight;
    ::SetWindowPos(m_hWnd, nullptr, m_ptOrigin.x + d, m_ptOrigin.y + c, m_nWidth - d, m_nHeight - c,
                   SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (m_nSlideStep < steps) {
    ++m_nSlideStep;
    return;
  }
  ::KillTimer(m_hWnd, kSlideTimerId);
  m_nSlideStep = 0;
  if (m_bSlidingOut) {
    m_bShown = 1;
    if (!m_bRowsBuilt) BuildRows();
  } else {
    m_bShown = 0;
    ::ShowWindow(m_hWnd, SW_HIDE);
  }
}

void CUserToolDlg::CheckSlideOut(POINT screen) {
  if (!m_hWnd || !m_bShown || IsSliding()) return;
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  if (!::PtInRect(&r, screen)) StartSlide();
}

bool CUserToolDlg::TryClose() {
  if (AnyDownloading()) {
    if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
    m_bShown = 0;
    return false;
  }
  if (m_hWnd) {
    ::KillTimer(m_hWnd, kSlideTimerId);
    Close();
  }
  return true;
}

void CUserToolDlg::StopDownloads() {
  for (CUserTool* row : m_arrRows)
    if (row->m_pTask) row->m_pTask->stop->RequestStop();
  for (CUserTool* row : m_arrRows) {
    if (!row->m_hThread) continue;
    WaitForSingleObject(row->m_hThread, kStopJoinMs);
    CloseHandle(row->m_hThread);
    row->m_hThread = nullptr;
    row->m_pTask.reset();
    row->m_bDownloading = 0;
  }
}

void CUserToolDlg::BuildRows() {
  m_bRowsBuilt = true;
  if (!m_pLayout) return;
  const CString data = GetUserDataDir();
  for (CUserToolInfo* info : m_arrTools) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(L"UserTool_ItemNode.xml", L"xml", nullptr, &m_pm, nullptr);
    auto* control = root ? static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
    if (!control) {
      delete root;
      continue;
    }
    m_pLayout->Add(control);
    auto* row = new CUserTool;
    row->m_pInfo = info;
    row->m_pControl = control;
    if (CControlUI* button = row->Button()) {
      button->SetText(info->m_strName);
      button->SetToolTip(info->m_strName);
      if (auto* withIcon = static_cast<CButtonExUI*>(button->GetInterface(DUI_CTR_BUTTONEX));
          withIcon && !info->m_strIconFile.IsEmpty())
        withIcon->SetIconImage(data + L"SysIcon\\" + info->m_strIconFile);
    }
    m_arrRows.Add(row);
  }
}

void CUserToolDlg::SetRowDownloading(CUserTool* row, bool downloading) {
  EnterCriticalSection(GetDownloadDisplayLock());
  row->m_bDownloading = downloading ? 1 : 0;
  row->m_nSizeKB = 0;
  row->m_nReceivedKB = 0;
  LeaveCriticalSection(GetDownloadDisplayLock());
  if (CControlUI* button = row->Button()) button->SetText(downloading ? CString() : row->m_pInfo->m_strName);
  if (CControlUI* progress = row->Progress()) {
    progress->SetVisible(downloading);
    if (auto* bar = static_cast<CProgressUI*>(progress->GetInterface(DUI_CTR_PROGRESS))) bar->SetValue(0);
  }
  if (CControlUI* cancel = row->Cancel()) cancel->SetVisible(downloading);
}

void CUserToolDlg::StartDownload(CUserTool* row) {
  if (row->m_bDownloading || row->m_pInfo->m_strFileName.IsEmpty()) return;
  CreateDirectoryW(UserToolFolder(), nullptr);
  ToolRunResult stored = RunTool(row->m_pInfo->m_strFileName);
  if (stored == ToolRunResult::kStarted) return;
  if (stored == ToolRunResult::kNotTrusted) {
    TellNotStarted(row->m_pInfo->m_strName);
    return;
  }
  auto task = std::make_shared<CSoftDownloadTask>();
  task->kind = 3;
  task->id = row->m_pInfo->m_nId;
  task->name = row->m_pInfo->m_strName;
  task->fileName = row->m_pInfo->m_strFileName;
  task->url = row->m_pInfo->m_strUrl;
  task->targetFolder = UserToolFolder();
  task->report =
      ReportToOwnerOnUiThread(std::weak_ptr<CUserToolDlg*>(m_self), task.get(), &CUserToolDlg::OnDownloadEvent);
  SetRowDownloading(row, true);
  row->m_pTask = task;
  row->m_hThread = StartSoftDownloadThread(task);
  if (!row->m_hThread) {
    row->m_pTask.reset();
    SetRowDownloading(row, false);
  }
}

void CUserToolDlg::OnDownloadEvent(const CSoftDownloadTask* task, SoftDownloadEvent event) {
  CUserTool* row = nullptr;
  for (CUserTool* r : m_arrRows)
    if (r->m_pTask.get() == task) row = r;
  if (!row) return;
  if (event == SoftDownloadEvent::kProgress) {
    EnterCriticalSection(GetDownloadDisplayLock());
    row->m_nSizeKB = task->totalKB;
    row->m_nReceivedKB = task->doneKB;
    LeaveCriticalSection(GetDownloadDisplayLock());
    if (CControlUI* progress = row->Progress())
      if (auto* bar = static_cast<CProgressUI*>(progress->GetInterface(DUI_CTR_PROGRESS))) {
        bar->SetMaxValue(row->m_nSizeKB > 0 ? row->m_nSizeKB : 10000);
        bar->SetValue(row->m_nReceivedKB);
      }
    return;
  }
  if (event != SoftDownloadEvent::kResetRow) return;
  // The thread reports its end just before it stores its result: wait for it (it is ending).
  if (row->m_hThread) {
    WaitForSingleObject(row->m_hThread, kStopJoinMs);
    CloseHandle(row->m_hThread);
    row->m_hThread = nullptr;
  }
  std::shared_ptr<CSoftDownloadTask> finished = std::move(row->m_pTask);
  SetRowDownloading(row, false);
  if (finished->result.load() != SoftDownloadResult::kDone) return;
  if (RunTool(FileNameOf(finished->savedPath)) == ToolRunResult::kNotTrusted) TellNotStarted(row->m_pInfo->m_strName);
}

void CUserToolDlg::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return;
  for (CUserTool* row : m_arrRows) {
    if (msg.pSender == row->Cancel()) {
      if (row->m_pTask) row->m_pTask->stop->RequestStop();
      SetRowDownloading(row, false);
      return;
    }
    if (msg.pSender != row->Button()) continue;
    if (row->m_bDownloading) return;  // a downloading row's button does nothing
    const CString name = row->m_pInfo->m_strName;
    for (const wchar_t* extension : {L".exe", L".zip"}) {
      if (!IsExistingFile(UserToolFolder() + L"\\" + name + extension)) continue;
      ToolRunResult run = RunTool(name + extension);
      if (run == ToolRunResult::kStarted) return;
      if (run == ToolRunResult::kNotTrusted) {
        TellNotStarted(name);
        return;
      }
    }
    StartDownload(row);
    return;
  }
}

LRESULT CUserToolDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: {
      LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
      SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
      m_pm.Init(m_hWnd);
      CDialogBuilder builder;
      m_pRoot = builder.Create(L"usertool.xml", nullptr, nullptr, &m_pm);
      if (!m_pRoot) m_pRoot = new CVerticalLayoutUI;
      m_pm.AttachDialog(m_pRoot);
      m_pm.AddNotifier(this);
      m_pLayout = static_cast<CContainerUI*>(m_pm.FindControl(L"UserTool_Layout"));
      SIZE size = m_pm.GetInitSize();
      if (size.cx > 0 && size.cy > 0) {
        m_nWidth = size.cx;
        m_nHeight = size.cy;
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kSlideTimerId) {
        if (IsSliding()) SlideStep();
        return 0;
      }
      break;
    case WM_NCHITTEST:
      return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, {L"FadeButtonUI", L"OptionUI", L"ButtonUI", L"ButtonExUI"});
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CUserToolDlg::OnFinalMessage(HWND) { delete this; }
