#include "soft/download_soft_node.h"

#include <map>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "mfc/afxmsgbox.h"
#include "net/categorys_list.h"
#include "net/interface2net.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/shell_peers.h"
#include "shell/ui_helpers.h"
#include "soft/own_soft_tab_page.h"
#include "soft/soft_icon_path.h"
#include "soft/ui_thread_post.h"
#include "core/web_address.h"
#include "win32/files.h"

using namespace DuiLib;

namespace {

constexpr DWORD kStopWaitMs = 5000;

std::map<int, CDownLoadSoftNode*>& LiveNodes() {
  static std::map<int, CDownLoadSoftNode*> nodes;
  return nodes;
}
int g_nextSerial = 1;

bool DesktopHoldsVersion(int softType, const CString& version) {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  auto* page = frame ? dynamic_cast<COwnSoft_TabPage*>(frame->GetPage(kOwnSoftTab)) : nullptr;
  return page && page->GetPageOpr().HasSoftTypeVersion(softType, version);
}

bool IsFolder(const CString& path) {
  DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SetTextAndTip(CControlUI* control, const CString& text) {
  if (!control) return;
  control->SetText(text);
  control->SetToolTip(text);
}

}  // namespace

int DownloadKindOf(const CString& url, const CString& urlModes, const CString& exeModes) {
  CString ext;
  GetFileExtension(ext, url);
  ext.MakeLower();
  auto listed = [&ext](const CString& modes) {
    CStringArray entries;
    SplitString(modes, L"|", entries);
    for (int i = 0; i < entries.GetSize(); ++i)
      if (!ext.IsEmpty() && entries[i] == ext) return true;
    return false;
  };
  if (listed(urlModes)) return 1;
  if (listed(exeModes)) return 2;
  return 3;
}

CDownLoadSoftNode::CDownLoadSoftNode() : m_nSerial(g_nextSerial++) { LiveNodes()[m_nSerial] = this; }

CDownLoadSoftNode::~CDownLoadSoftNode() {
  LiveNodes().erase(m_nSerial);
  ResetRow();
  m_pRow = nullptr;
  StopDownload();
}

CDownLoadSoftNode* CDownLoadSoftNode::FindBySerial(int serial) {
  auto it = LiveNodes().find(serial);
  return it == LiveNodes().end() ? nullptr : it->second;
}

void CDownLoadSoftNode::Init(int id, const CString& name, const CString& size, const CString& summary,
                             const CString& ver, int downCount, const CString& url, const CString& infoPage) {
  m_nId = id;
  m_strName = name;
  m_strSize = size;
  m_strSummary = summary;
  m_strVer = ver;
  m_strDownCount.Format(L"%d", downCount);
  m_strUrl = url;
  m_strInfoPage = infoPage;
  m_bDownloading = 0;
  CString urlModes, exeModes;
  GetDownLoadExtModes(urlModes, exeModes);
  m_nKind = DownloadKindOf(url, urlModes, exeModes);
}

CControlUI* CDownLoadSoftNode::Part(const wchar_t* path) const {
  return m_pRow ? FindControlByPath(m_pRow, path) : nullptr;
}

void CDownLoadSoftNode::ShowIcon() {
  if (m_strIconPath.IsEmpty() || !IsExistingFile(m_strIconPath)) return;
  if (auto* button = static_cast<CButtonExUI*>(Part(L"0,0,0"))) button->SetIconImage(m_strIconPath);
}

void CDownLoadSoftNode::BindRow(CControlUI* row, CSoftIconFetcher* icons) {
  m_pRow = row;
  if (!row) return;
  CDesktopSoftRecord record;
  record.SoftType = m_nId;
  m_strIconPath.Empty();
  if (GetSoftIconPath(m_strIconPath, record, icons)) ShowIcon();
  SetTextAndTip(Part(L"0,1,0,0"), m_strName + L" V" + m_strVer);
  if (CControlUI* summary = Part(L"0,1,1,0")) summary->SetText(m_strSummary);
  if (CControlUI* size = Part(L"0,1,0,1,0")) size->SetText(m_strSize);
  if (CControlUI* count = Part(L"0,1,0,1,1")) count->SetText(L"已下载" + m_strDownCount + L"次");
  SetButtonState(!m_bDownloading);
  if (m_bDownloading) ShowProgress();
}

void CDownLoadSoftNode::SetButtonState(bool enabled) {
  CControlUI* button = Part(L"0,2,0");
  if (!button) return;
  if (enabled) {
    SetTextAndTip(button, DesktopHoldsVersion(m_nId, m_strVer) ? L"重新下载" : L"下 载");
  } else {
    SetTextAndTip(button, L"下载中");
  }
  button->SetEnabled(enabled);
}

void CDownLoadSoftNode::MarkDownloading() {
  m_bDownloading = 1;
  if (m_pRow) SetButtonState(false);
}

void CDownLoadSoftNode::ResetRow() {
  EnterCriticalSection(GetDownloadDisplayLock());
  m_bDownloading = 0;
  if (m_pRow) {
    SetButtonState(true);
    for (const wchar_t* hidden : {L"0,1,1,1", L"0,1,1,2", L"0,1,0,1,2"})
      if (CControlUI* c = Part(hidden)) c->SetVisible(false);
    for (const wchar_t* shown : {L"0,1,0,1,0", L"0,1,0,1,1"})
      if (CControlUI* c = Part(shown)) c->SetVisible(true);
  }
  LeaveCriticalSection(GetDownloadDisplayLock());
}

void CDownLoadSoftNode::ShowProgress() {
  EnterCriticalSection(GetDownloadDisplayLock());
  if (m_pTask) {
    m_nTotalKB = m_pTask->totalKB;
    m_nDoneKB = m_pTask->doneKB;
    m_strSpeed = m_pTask->speed;
  }
  if (m_bDownloading && m_pRow) {
    auto* progress = static_cast<CProgressUI*>(Part(L"0,1,1,1"));
    if (progress) {
      progress->SetMaxValue(m_nTotalKB > 0 ? m_nTotalKB : 1);
      progress->SetValue(m_nDoneKB);
    }
    if (CControlUI* speed = Part(L"0,1,0,1,2")) {
      speed->SetText(m_strSpeed);
      speed->SetVisible(true);
    }
    if (progress && !progress->IsVisible()) {
      progress->SetVisible(true);
      if (CControlUI* cancel = Part(L"0,1,1,2")) cancel->SetVisible(true);
      for (const wchar_t* hidden : {L"0,1,0,1,0", L"0,1,0,1,1"})
        if (CControlUI* c = Part(hidden)) c->SetVisible(false);
    }
  }
  LeaveCriticalSection(GetDownloadDisplayLock());
}

void CDownLoadSoftNode::OnDownloadEvent(SoftDownloadEvent event) {
  switch (event) {
    case SoftDownloadEvent::kMarkDownloading:
      if (m_pTask) MarkDownloading();
      break;
    case SoftDownloadEvent::kProgress: ShowProgress(); break;
    case SoftDownloadEvent::kResetRow: ResetRow(); break;
    case SoftDownloadEvent::kBadFile: AfxMessageBox(L"下载文件异常:" + m_strUrl, MB_OK); break;
    case SoftDownloadEvent::kNotTrusted:
      AfxMessageBox(
          L"安装程序的数字签名验证失败，未启动:\n" + (m_pTask ? PathForDisplay(m_pTask->savedPath) : m_strName), MB_OK);
      break;
  }
}

void CDownLoadSoftNode::StartThread() {
  StopDownload();  // an ended earlier download's handle
  auto task = std::make_shared<CSoftDownloadTask>();
  task->kind = m_nKind;
  task->id = m_nId;
  task->name = m_strName;
  task->url = m_strUrl;
  task->targetFolder = m_strTargetFolder;
  const int serial = m_nSerial;
  std::weak_ptr<CSoftDownloadTask> weak = task;
  task->report = [serial, weak](SoftDownloadEvent event) {
    PostToUiThread([serial, weak, event] {
      CDownLoadSoftNode* node = FindBySerial(serial);
      // A report of an earlier, cancelled download of the same item is not this one's.
      if (node && node->m_pTask && node->m_pTask == weak.lock()) node->OnDownloadEvent(event);
    });
  };
  m_pTask = task;
  MarkDownloading();
  m_hThread = StartSoftDownloadThread(task);
  if (!m_hThread) {
    m_pTask.reset();
    ResetRow();
  }
}

void CDownLoadSoftNode::StopDownload() {
  if (m_pTask) m_pTask->stop->RequestStop();
  if (m_hThread) {
    // The stop shuts the socket down, so the thread ends at once; the bound only guards a
    // thread stuck in a file write.
    WaitForSingleObject(m_hThread, kStopWaitMs);
    CloseHandle(m_hThread);
    m_hThread = nullptr;
  }
  m_pTask.reset();
}

bool CDownLoadSoftNode::HasRunningDownload() const {
  return m_bDownloading || (m_pTask && m_pTask->result.load() == SoftDownloadResult::kRunning);
}

int CDownLoadSoftNode::StartSoftDownload(CControlUI* clicked, HWND owner) {
  if (!m_pRow || !clicked) return 0;
  if (clicked == Part(L"0,0,0") || clicked == Part(L"0,1,0,0")) {
    if (!OpenWebAddress(m_strInfoPage)) WriteRunLog(L"软件介绍页不是网页地址: " + m_strInfoPage, 1000);
    return 1;
  }
  if (clicked == Part(L"0,2,0")) {
    if (m_bDownloading) return 1;
    CString folder = GetSoftDownloadDir();
    if (!IsFolder(folder)) {
      bool checked = false;
      ShowMessageBox(L"messagebox_prompt.png", L"请到系统设置确认指定存放路径是否存在", 1, checked, false, L"确 定",
                     L"确 定", L"取 消");
      return 1;
    }
    if (m_nKind == 1) {
      if (!OpenWebAddress(m_strUrl)) WriteRunLog(L"下载链接不是网页地址: " + m_strUrl, 1000);
      return 1;
    }
    m_strTargetFolder = m_nKind == 3 ? BrowseForFolder(owner) : folder;
    StartThread();
    return 1;
  }
  if (clicked == Part(L"0,1,1,2")) {
    if (!m_bDownloading) return 1;
    ResetRow();
    StopDownload();
    ResetRow();
    return 1;
  }
  return 0;
}

void CQXCategorysList::CreateSoftNodes(int secondId, CArray<CDownLoadSoftNode*, CDownLoadSoftNode*>& out) const {
  for (int f = 0; f < m_arrCategory.GetSize(); ++f) {
    const CQXCategorysInfo* first = m_arrCategory[f];
    for (int s = 0; s < first->m_arrSecond.GetSize(); ++s) {
      const CQXSecondCategoryInfo* second = first->m_arrSecond[s];
      if (second->Id != secondId) continue;
      for (int i = 0; i < second->m_arrSoft.GetSize(); ++i) {
        const CQX_SimSoftInfo* soft = second->m_arrSoft[i];
        auto* node = new CDownLoadSoftNode;
        node->Init(soft->id, soft->name, soft->size, soft->summary, soft->ver, soft->downcount, soft->url,
                   soft->softinfourl);
        out.Add(node);
      }
    }
  }
}
