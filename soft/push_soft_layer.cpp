#include "soft/push_soft_layer.h"

#include <algorithm>

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "core/settings.h"
#include "duilib/ui_button_ex.h"
#include "net/commun_info.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "soft/desktop_prompts.h"
#include "soft/own_soft_tab_page.h"
#include "soft/push_soft_manager.h"
#include "soft/soft_download_thread.h"
#include "soft/soft_icon_path.h"
#include "soft/ui_thread_post.h"
#include "win32/files.h"

using namespace DuiLib;

namespace {

constexpr int kMaxButtons = 3;
constexpr DWORD kStopJoinMs = 5000;
// The detail box over a button whose main part is (left, top, right, bottom).
constexpr int kDetailLeftFromRight = 246;
constexpr int kDetailRightFromRight = 14;
constexpr int kDetailAbove = 150;
constexpr int kDetailBelowTop = 2;

CContainerUI* BuildContainer(LPCTSTR skin, CPaintManagerUI* manager) {
  CDialogBuilder builder;
  CControlUI* root = builder.Create(skin, L"xml", nullptr, manager, nullptr);
  auto* box = root ? static_cast<CContainerUI*>(root->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
  if (!box) delete root;
  return box;
}

CControlUI* Child(CContainerUI* container, int index) {
  return container && index < container->GetCount() ? container->GetItemAt(index) : nullptr;
}

bool Contains(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

bool IsFolder(const CString& path) {
  DWORD attributes = GetFileAttributesW(path);
  return !path.IsEmpty() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

CControlUI* CPushSoftLayerOpr::CSoftButtonInfo::Button() const { return Child(m_pControl, 0); }
CControlUI* CPushSoftLayerOpr::CSoftButtonInfo::Progress() const { return Child(m_pControl, 1); }
CControlUI* CPushSoftLayerOpr::CSoftButtonInfo::Cancel() const { return Child(m_pControl, 2); }

CPushSoftLayerOpr::CPushSoftLayerOpr(COwnSoft_TabPage* page, CContainerUI* layout)
    : m_pPage(page), m_pLayout(layout), m_self(std::make_shared<CPushSoftLayerOpr*>(this)) {}

CPushSoftLayerOpr::~CPushSoftLayerOpr() {
  m_self.reset();  // work the threads still post finds the layer gone
  for (CDownLoadPushSoft* download : m_arrDownloads) download->m_pTask->stop->RequestStop();
  for (CDownLoadPushSoft* download : m_arrDownloads) {
    if (download->m_hThread) {
      WaitForSingleObject(download->m_hThread, kStopJoinMs);
      CloseHandle(download->m_hThread);
    }
    delete download;
  }
  m_arrDownloads.RemoveAll();
  HideDetail();
  for (CSoftButtonInfo* button : m_arrButtons) delete button;  // their controls go with the strip
  m_arrButtons.RemoveAll();
}

void CPushSoftLayerOpr::HideDetail() {
  if (m_pDetail) {
    if (m_pPage) m_pPage->Remove(m_pDetail);  // the page deletes it
    m_pDetail = nullptr;
  }
  for (CSoftButtonInfo* button : m_arrButtons) button->m_bDetailShown = 0;
}

void CPushSoftLayerOpr::ClearButtons() {
  HideDetail();
  m_pHoverButton = nullptr;
  for (CSoftButtonInfo* button : m_arrButtons) delete button;
  m_arrButtons.RemoveAll();
  if (m_pLayout) m_pLayout->RemoveAll();
}

void CPushSoftLayerOpr::LoadPushSoft(CCommunInfo* exchange) {
  if (!exchange || !m_arrDownloads.IsEmpty()) return;  // the buttons stay while a download runs
  ClearButtons();
  CPushSoftManager manager;
  manager.Init(exchange->m_strReply, [this](int id) { return m_pPage && m_pPage->GetPageOpr().HasSoftType(id); });
  for (const PushSoftRecord& record : manager.Records()) {
    CDesktopSoftRecord lookup;
    lookup.SoftType = record.id;
    CString iconPath;
    // A missing catalogue icon is fetched by the desktop's fetcher; its arrival redraws the button.
    GetSoftIconPath(iconPath, lookup, m_pPage ? m_pPage->GetPageOpr().GetIconFetcher() : nullptr);
    if (m_arrButtons.GetSize() < kMaxButtons) AddButton(record);
  }
}

void CPushSoftLayerOpr::ShowArrivedIcons(const std::vector<CString>& arrived) {
  if (arrived.empty()) return;
  const CString folder = GetSysIconDir();
  for (CSoftButtonInfo* info : m_arrButtons) {
    if (info->m_strIconFile.IsEmpty()) continue;
    if (std::find(arrived.begin(), arrived.end(), folder + info->m_strIconFile) == arrived.end()) continue;
    if (CControlUI* button = info->Button()) button->Invalidate();
  }
}

void CPushSoftLayerOpr::AddButton(const PushSoftRecord& record) {
  if (!m_pLayout) return;
  CContainerUI* control = BuildContainer(L"OwnSoft_PushSoftButton.xml", m_pLayout->GetManager());
  if (!control) return;
  m_pLayout->Add(control);
  auto* info = new CSoftButtonInfo;
  info->m_nId = record.id;
  info->m_strName = record.name;
  info->m_strShowName = record.showName;
  info->m_strUrl = record.url;
  info->m_pControl = control;
  info->m_strSummary = record.summary;
  info->m_strIconFile = record.icon;
  if (CControlUI* button = info->Button()) {
    button->SetText(record.showName);
    button->SetToolTip(record.showName);
    if (auto* withIcon = static_cast<CButtonExUI*>(button->GetInterface(DUI_CTR_BUTTONEX));
        withIcon && !record.icon.IsEmpty())
      withIcon->SetIconImage(GetSysIconDir() + record.icon);
  }
  m_arrButtons.Add(info);
}

void CPushSoftLayerOpr::ShowDetail(CSoftButtonInfo* button) {
  CControlUI* main = button ? button->Button() : nullptr;
  if (!main || !m_pPage) return;
  if (!m_pDetail) {
    m_pDetail = BuildContainer(L"pushsoftdetail.xml", m_pPage->GetManager());
    if (!m_pDetail) return;
    m_pDetail->SetFloat(true);
    m_pPage->Add(m_pDetail);
  }
  const RECT& r = main->GetPos();
  const RECT& page = m_pPage->GetPos();
  RECT box{r.right - kDetailLeftFromRight, r.top - kDetailAbove, r.right - kDetailRightFromRight,
           r.top + kDetailBelowTop};
  // A button near the page's left edge would put part of its box outside the page: the box moves
  // right just enough to be seen whole.
  if (box.left < page.left) OffsetRect(&box, page.left - box.left, 0);
  m_pDetail->SetFixedXY(SIZE{box.left - page.left, box.top - page.top});
  m_pDetail->SetFixedWidth(box.right - box.left);
  m_pDetail->SetFixedHeight(box.bottom - box.top);
  if (CControlUI* name = Child(m_pDetail, 0)) name->SetText(button->m_strName);
  if (CControlUI* summary = Child(m_pDetail, 1)) summary->SetText(button->m_strSummary);
  m_pDetail->SetVisible(true);
  m_pPage->NeedUpdate();
  button->m_bDetailShown = 1;
  m_pHoverButton = button;
}

void CPushSoftLayerOpr::OnMouseMove(POINT pt) {
  CSoftButtonInfo* found = nullptr;
  for (CSoftButtonInfo* button : m_arrButtons)
    if (CControlUI* main = button->Button(); main && Contains(main->GetPos(), pt)) found = button;
  if (found) {
    if (found != m_pHoverButton) {
      HideDetail();
      m_pHoverButton = nullptr;
    }
    if (!m_pDetail) ShowDetail(found);
  } else if (m_pDetail && !Contains(m_pDetail->GetPos(), pt)) {
    HideDetail();
    m_pHoverButton = nullptr;
  }
}

int CPushSoftLayerOpr::OnClick(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return 0;
  for (CSoftButtonInfo* button : m_arrButtons) {
    if (!button->m_bDetailShown && msg.pSender != button->Cancel()) continue;
    if (msg.pSender == button->Button() || (m_pDetail && msg.pSender == Child(m_pDetail, 2))) {
      if (!IsFolder(GetSoftDownloadDir())) {
        AskUser(L"请到系统设置确认指定存放路径是否存在", L"messagebox_prompt.png");
      } else if (!button->m_bDownloading) {
        SetDownloading(button, true);
        StartDownload(button);
      }
      return 1;
    }
    if (msg.pSender == button->Cancel()) {
      StopDownload(button);
      return 1;
    }
  }
  return 0;
}

void CPushSoftLayerOpr::SetDownloading(CSoftButtonInfo* button, bool downloading) {
  EnterCriticalSection(GetDownloadDisplayLock());
  button->m_bDownloading = downloading ? 1 : 0;
  if (!downloading) {
    button->m_nSizeKB = 10000;
    button->m_nReceivedKB = 0;
  }
  LeaveCriticalSection(GetDownloadDisplayLock());
  if (CControlUI* main = button->Button()) main->SetText(downloading ? CString() : button->m_strShowName);
  if (CControlUI* progress = button->Progress()) {
    progress->SetVisible(downloading);
    if (auto* bar = static_cast<CProgressUI*>(progress->GetInterface(DUI_CTR_PROGRESS))) {
      bar->SetMaxValue(10000);
      bar->SetValue(0);
    }
  }
  if (CControlUI* cancel = button->Cancel()) cancel->SetVisible(downloading);
}

void CPushSoftLayerOpr::StartDownload(CSoftButtonInfo* button) {
  auto task = std::make_shared<CSoftDownloadTask>();
  task->kind = 2;
  task->pushed = true;
  task->id = button->m_nId;
  task->name = button->m_strShowName;
  task->url = button->m_strUrl;
  task->targetFolder = GetSoftDownloadDir();
  task->report = ReportToOwnerOnUiThread(std::weak_ptr<CPushSoftLayerOpr*>(m_self), task.get(),
                                         &CPushSoftLayerOpr::OnDownloadEvent);
  auto* download = new CDownLoadPushSoft;
  download->m_pButton = button;
  download->m_pTask = task;
  EnterCriticalSection(GetDownloadDisplayLock());
  m_arrDownloads.Add(download);
  LeaveCriticalSection(GetDownloadDisplayLock());
  download->m_hThread = StartSoftDownloadThread(task);
  if (!download->m_hThread) OnDownloadEvent(task.get(), SoftDownloadEvent::kResetRow);
}

void CPushSoftLayerOpr::StopDownload(CSoftButtonInfo* button) {
  EnterCriticalSection(GetDownloadDisplayLock());
  for (CDownLoadPushSoft* download : m_arrDownloads)
    if (download->m_pButton == button) download->m_pTask->stop->RequestStop();
  LeaveCriticalSection(GetDownloadDisplayLock());
}

CPushSoftLayerOpr::CDownLoadPushSoft* CPushSoftLayerOpr::DownloadOf(const CSoftDownloadTask* task) const {
  for (CDownLoadPushSoft* download : m_arrDownloads)
    if (download->m_pTask.get() == task) return download;
  return nullptr;
}

void CPushSoftLayerOpr::OnDownloadEvent(const CSoftDownloadTask* task, SoftDownloadEvent event) {
  CDownLoadPushSoft* download = DownloadOf(task);
  if (!download) return;
  CSoftButtonInfo* button = download->m_pButton;
  switch (event) {
    case SoftDownloadEvent::kProgress: {
      EnterCriticalSection(GetDownloadDisplayLock());
      int total = task->totalKB > 0 ? task->totalKB : 10000;
      int done = task->doneKB;
      button->m_nSizeKB = total;
      button->m_nReceivedKB = done;
      LeaveCriticalSection(GetDownloadDisplayLock());
      if (CControlUI* progress = button->Progress())
        if (auto* bar = static_cast<CProgressUI*>(progress->GetInterface(DUI_CTR_PROGRESS))) {
          bar->SetMaxValue(total);
          bar->SetValue(done);
        }
      break;
    }
    case SoftDownloadEvent::kNotTrusted:
      InformUser(L"安装程序未通过数字签名验证，没有启动：" + button->m_strShowName);
      break;
    case SoftDownloadEvent::kResetRow: {
      EnterCriticalSection(GetDownloadDisplayLock());
      for (INT_PTR i = 0; i < m_arrDownloads.GetSize(); ++i)
        if (m_arrDownloads[i] == download) m_arrDownloads.RemoveAt(i);
      LeaveCriticalSection(GetDownloadDisplayLock());
      SetDownloading(button, false);
      if (download->m_hThread) CloseHandle(download->m_hThread);  // the thread ends right after this report
      delete download;
      break;
    }
    default: break;
  }
}
