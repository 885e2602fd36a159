#include "userfiles/user_file_tab_page.h"

#include <algorithm>

#include "core/encoding.h"
#include "core/ole_drop_target.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "net/login_user_info.h"
#include "net/run_soft_info.h"
#include "shell/callback_message.h"
#include "shell/frame_wnd.h"
#include "shell/user_info_popup.h"
#include "shell/menu_wnd.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"
#include "userfiles/cloud_commands.h"
#include "userfiles/cloud_download_thread.h"
#include "userfiles/download_container_dlg.h"
#include "userfiles/own_file_page_opr.h"
#include "userfiles/page_dialogs.h"
#include "userfiles/share_dlg.h"
#include "win32/codepage.h"
#include "win32/icon.h"
#include "win32/window.h"

using namespace DuiLib;

namespace {

constexpr wchar_t kPageSkin[] = L"OwnFile_Page.xml";
constexpr wchar_t kFileLayout[] = L"OwnFilePage_OwnFileLayout";
constexpr wchar_t kFileVolume[] = L"FileVolume";
constexpr wchar_t kWarning[] = L"messagebox_warning.png";
constexpr wchar_t kPrompt[] = L"messagebox_prompt.png";
constexpr wchar_t kComplete[] = L"messagebox_complete.png";
constexpr wchar_t kFolderPicture[] = L"OwnSoft_Folder.png";

// The largest file the storage takes: 10,000 parts of 1 MiB.
constexpr int64_t kMaxUploadBytes = 10000LL * 1048576LL;

// The last download that ended well, for the summary box (one pair for the whole program).
CString g_lastDownloadName;
CString g_lastDownloadFolder;

POINT PointOf(LPARAM lParam) { return POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}; }

bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// The text after the last path separator ("\\" or "/").
CString FileNameOf(const CString& path) {
  int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return cut < 0 ? path : path.Mid(cut + 1);
}

CString FolderOf(const CString& path) {
  int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return cut < 0 ? CString() : path.Left(cut);
}

// A name the server and the storage keep as it is: every character has a GBK form (the protocol's
// code page) and none is a control character.
bool IsStorableName(const CString& name) {
  for (int i = 0; i < name.GetLength(); ++i)
    if (name.GetAt(i) < 0x20 || name.GetAt(i) == 0x7f) return false;
  return CString(win32::AnsiToWide(win32::WideToAnsi(name.GetString()))) == name;
}

int64_t LocalFileSize(const CString& path) {
  int64_t size = GetFileLength(path.GetString());
  return size < 0 ? 0 : size;
}

}  // namespace

CString FormatFileSize(double megabytes) {
  double bytes = megabytes * 1048576.0;
  CString text;
  if (bytes >= 1073741824.0) text.Format(L"%0.1fG", bytes / 1073741824.0);
  else if (bytes >= 1048576.0) text.Format(L"%0.1fM", bytes / 1048576.0);
  else if (bytes >= 1024.0) text.Format(L"%0.1fK", bytes / 1024.0);
  else if (bytes > 0) text = L"1K";
  else text = L"0";
  return text;
}

CUserFile_TabPage::CUserFile_TabPage(CDeskhive_FrameWnd* owner) {
  m_pOwner = owner;
  m_pUserFileThread = std::make_unique<CUserFileThread>(this);
  m_hFrame = owner ? owner->GetHWND() : nullptr;
  m_pUserFileThread->SetResultWindow(m_hFrame);
  m_pUserFileThread->Start();
  CPaintManagerUI* manager = Manager();
  CTabPageCallbackEx callback(this, manager);
  CDialogBuilder builder;
  CControlUI* content = builder.Create(kPageSkin, nullptr, &callback, manager);
  if (!content) return;  // no skin: the page stays empty
  Add(content);
  m_pFileLayout = dynamic_cast<CContainerUI*>(FindSubControl(kFileLayout));
  m_pFileVolume = dynamic_cast<CProgressUI*>(FindSubControl(kFileVolume));
}

CUserFile_TabPage::~CUserFile_TabPage() {
  m_bClosing = true;
  // Nothing is delivered from now on: results would reach a page that is going.
  m_pUserFileThread->CloseResults(std::chrono::milliseconds(0));
  // Downloads first: their threads write files.
  if (m_pDownLoadDlg) m_pDownLoadDlg->CancelAll();
  m_pUserFileThread->Shutdown();
  DropQueuedResults();
  delete m_pDownLoadDlg;
  m_pDownLoadDlg = nullptr;
  m_selection.RemoveAll();
}

// Results already posted to the frame for this page would reach it after it is gone.
void CUserFile_TabPage::DropQueuedResults() {
  HWND frame = m_hFrame;
  if (!frame || !IsWindow(frame)) return;
  std::vector<MSG> others;
  MSG msg;
  while (PeekMessageW(&msg, frame, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
    auto* message = reinterpret_cast<CCallBakMessage_Base*>(msg.lParam);
    UINT id = LOWORD(msg.wParam);
    if (message && id >= kResUsedSpaceChanged && id <= kResDownloadTaken && message->page == this) {
      if (id == kResListed) delete static_cast<OSSINFO*>(message->data);  // the listing is the page's
      delete message;
    } else {
      others.push_back(msg);
    }
  }
  for (const MSG& other : others) PostMessageW(other.hwnd, other.message, other.wParam, other.lParam);
}

CPaintManagerUI* CUserFile_TabPage::Manager() const { return m_pOwner ? &m_pOwner->GetPaintManager() : GetManager(); }

namespace {

// Depth first through the children of `root` for the control named `name`, passing over the
// children of `skipped`.
CControlUI* FindNamedOutside(const CContainerUI& root, LPCTSTR name, const CContainerUI* skipped) {
  for (int i = 0; i < root.GetCount(); ++i) {
    CControlUI* control = root.GetItemAt(i);
    if (control->GetName() == name) return control;
    auto* inner = dynamic_cast<CContainerUI*>(control);
    if (inner && inner != skipped)
      if (CControlUI* found = FindNamedOutside(*inner, name, skipped)) return found;
  }
  return nullptr;
}

}  // namespace

// The page's own controls are never inside a tile: the search passes over the file layout, which
// can hold thousands of tiles.
CControlUI* CUserFile_TabPage::Find(LPCTSTR name) const { return FindNamedOutside(*this, name, m_pFileLayout); }

void CUserFile_TabPage::LoadPage() {
  CInterface2Net* net = CInterface2Net::GetInstance();
  std::shared_ptr<CLoginUserInfo> user = net ? net->GetLoginUserInfo() : nullptr;
  if (!user) return;
  if (m_handedUser.lock() != user) {
    if (!m_pUserFileThread->SetLoginUser(*user)) return;  // jobs of the last user still run
    m_handedUser = user;
  }
  m_pUserFileThread->OnLogin();
}

void CUserFile_TabPage::ShowLoadResult(bool ok) { SetPageStyle(this, ok ? kPageContent : kPageFailed, 0, CString()); }

void CUserFile_TabPage::HideDownloadPopup() {
  if (m_pDownLoadDlg) m_pDownLoadDlg->Hide();
}

void CUserFile_TabPage::OnNotify(TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_TIMER) {
    if (msg.wParam == PAGE_LOADING_TIMER_ID) {
      CPageStyleMode::OnTimerNotify(msg, m_pPageStyle);
    } else if (msg.wParam == USERFILE_UPLOAD_TIMER_ID || msg.wParam == USERFILE_SAVEAS_TIMER_ID ||
               msg.wParam == USERFILE_DROP_TIMER_ID) {
      if (Manager()) Manager()->KillTimer(this, static_cast<UINT>(msg.wParam));
      if (msg.wParam == USERFILE_UPLOAD_TIMER_ID) {
        ChooseUploadFiles();
      } else if (msg.wParam == USERFILE_SAVEAS_TIMER_ID) {
        SaveItemsAs();
      } else {
        CStringArray dropped;
        dropped.Copy(m_droppedFiles);
        m_droppedFiles.RemoveAll();
        AddChosenFiles(dropped);
      }
    }
    return;
  }
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender) return;
  CString name = msg.pSender->GetName();
  if (name == L"filedown") {
    if (m_pDownLoadDlg) m_pDownLoadDlg->ShowAnimated(!m_pDownLoadDlg->IsShownFlag());
  } else if (name == L"FileUpLoad") {
    OnCommand(kCmdUploadFiles, nullptr);
  } else if (name == L"FileDelete") {
    OnCommand(kCmdDeleteFiles, nullptr);
  } else if (name == L"FileDownLoad") {
    OnCommand(kCmdDownloadFiles, nullptr);
  } else if (name == L"FileShare") {
    OnCommand(kCmdShareFile, nullptr);
  } else if (name == L"CleckLogin") {
    if (m_pOwner) m_pOwner->ShowLoginDlg(false);
  }
}

void CUserFile_TabPage::ItemsForCommand(UserFileItemList& items) {
  items.RemoveAll();
  if (!m_selection.IsEmpty()) {
    items.Copy(m_selection);
  } else if (CUserFile_ItemBase* tile = TileAt(POINT{m_nRightX, m_nRightY})) {
    if (!m_pUserFileThread->IsItemQueued(tile)) items.Add(tile);
  }
}

void CUserFile_TabPage::OnCommand(UINT id, CCallBakMessage_Base* message) {
  if (message) return OnResultCommand(id, message);
  switch (id) {
    case kCmdUploadFiles:
      if (Manager()) Manager()->SetTimer(this, USERFILE_UPLOAD_TIMER_ID, USERFILE_TIMER_MS);
      break;
    case kCmdRefreshList: m_pUserFileThread->RefreshList(); break;
    case kCmdDeleteFiles: {
      UserFileItemList items;
      ItemsForCommand(items);
      ClearSelection();
      if (!items.IsEmpty()) DeleteItems(items);
      EnableFileButtons(false);
      ShowFileCount();
      break;
    }
    case kCmdDownloadFiles: {
      UserFileItemList items;
      ItemsForCommand(items);
      ClearSelection();
      EnableFileButtons(false);
      ShowFileCount();
      if (!items.IsEmpty()) DownloadItems(items, false);
      break;
    }
    case kCmdShareFile:
      if (!m_selection.IsEmpty()) ShareItem(m_selection[0]);
      break;
    case kCmdSaveFilesAs:
      if (Manager()) Manager()->SetTimer(this, USERFILE_SAVEAS_TIMER_ID, USERFILE_TIMER_MS);
      break;
    default: break;
  }
}

void CUserFile_TabPage::OnResultCommand(UINT id, CCallBakMessage_Base* message) {
  if (id == kResFreedSpace) return OnFreedSpace(message);  // on an I/O thread
  if (m_bClosing) return;
  switch (id) {
    case kResUsedSpaceChanged: break;  // the worker stored the used space
    case kResFolderCreated: m_pUserFileThread->RefreshList(); break;
    case kResDeleteRefused: {
      ShowUserFileBox(kWarning, message->m_strText);
      m_pUserFileThread->RemoveJob(static_cast<CFileItemBaseCtrl*>(message->data));
      SetPageStyle(this, kPageContent, 0, CString());
      if (m_pOwner) m_pOwner->SetLoginState(false);
      break;
    }
    case kResListed: {
      auto* info = static_cast<OSSINFO*>(message->data);
      message->data = nullptr;
      if (info) COwnFile_PageOpr::BuildFilePage(this, *info);
      delete info;
      break;
    }
    case kResUploadRefused: {
      auto* job = static_cast<CFileItemBaseCtrl*>(message->data);
      ShowUserFileBox(kWarning, message->m_strText);
      CUserFile_ItemBase* tile = m_pUserFileThread->IsJobQueued(job) && !job->items.IsEmpty() ? job->items[0] : nullptr;
      m_pUserFileThread->RemoveJob(job);
      if (tile) RemoveTile(tile);
      break;
    }
    case kResDeleteResult: OnDeleteResult(message); break;
    case kResUploadProgress: OnCommand_Rev_UploadFile(message); break;
    case kResDownloadEnded: OnDownloadEnded(message); break;
    case kResDownloadTaken: OnDownloadTaken(message); break;
    default: break;
  }
}

// ---- Upload ----

namespace {

// Files of the drag, when the page can take them (a user is logged in and the page is shown).
bool DraggedFiles(const CUserFile_TabPage& page, COleDropInfo* info, CStringArray* files) {
  COleDataObject* data = info ? info->m_pDataObject : nullptr;
  if (!page.m_nLoaded || !data || !data->IsDataAvailable(CF_HDROP) || data->Data().files.empty()) return false;
  if (files)
    for (const std::wstring& file : data->Data().files) files->Add(CString(file.c_str()));
  return true;
}

}  // namespace

DROPEFFECT CUserFile_TabPage::OnDropEnter(CWnd*, COleDropInfo* pInfo) {
  return DraggedFiles(*this, pInfo, nullptr) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

DROPEFFECT CUserFile_TabPage::OnDragOver(CWnd*, COleDropInfo* pInfo) {
  return DraggedFiles(*this, pInfo, nullptr) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

BOOL CUserFile_TabPage::OnDrop(CWnd*, COleDropInfo* pInfo) {
  CStringArray files;
  if (!DraggedFiles(*this, pInfo, &files)) return FALSE;
  // The boxes of the upload must not open inside the drag loop: they come after it.
  m_droppedFiles.Append(files);
  if (Manager()) Manager()->SetTimer(this, USERFILE_DROP_TIMER_ID, 1);
  return TRUE;
}

void CUserFile_TabPage::ChooseUploadFiles() { AddChosenFiles(ChooseUserFileUploads(m_strLastUploadFolder)); }

void CUserFile_TabPage::AddChosenFiles(const CStringArray& paths) {
  bool ask = true;
  for (int i = 0; i < paths.GetSize(); ++i) {
    const CString& path = paths[i];
    CString name = FileNameOf(path);
    int dot = name.ReverseFind(L'.');
    if (dot >= 0 && name.Mid(dot + 1).CompareNoCase(L"LNK") == 0) {
      CString text;
      text.Format(L"“%s”为快捷方式，暂不支持上传lnk文件", static_cast<LPCTSTR>(name));
      ShowUserFileBox(kWarning, text);
      continue;
    }
    m_strLastUploadFolder = FolderOf(path);
    bool askNow = ask;
    ask = false;
    if (!AddUploadFile(path, askNow)) break;
  }
  ShowFileCount();
}

int CUserFile_TabPage::AddUploadFile(const CString& path, bool ask) {
  CString name = FileNameOf(path);
  if (ask) {
    UserFileBox box;
    box.icon = path;
    box.text = L"确定要上传文件至Corvane盒子吗?";
    box.boxType = 1;
    if (ShowUserFileBox(box) != 0) return 0;
  }
  if (!IsExistingFile(path)) {
    ShowUserFileBox(kWarning, L"暂不支持上传文件夹!");
    return 1;
  }
  CString text;
  if (!IsFileWritable(path)) {
    text.Format(L"“%s”文件已经打开，请关闭文件并重新上传", static_cast<LPCTSTR>(name));
    ShowUserFileBox(kWarning, text);
    return 1;
  }
  if (!IsStorableName(name)) {
    // The server and the storage speak GBK: such a name would arrive altered.
    text.Format(L"“%s”文件名含有无法上传的字符，请改名后重新上传", static_cast<LPCTSTR>(name));
    ShowUserFileBox(kWarning, text);
    return 1;
  }
  name.Replace(L' ', L'-');
  name.Replace(L'+', L'-');
  if (TileNamed(name)) name = MakeUniqueName(name);
  int64_t size = LocalFileSize(path);
  if (size == 0) {
    ShowUserFileBox(kWarning, L"空文件无法上传!");
    return 1;
  }
  if (size > kMaxUploadBytes) {
    text.Format(L"“%s”文件过大，无法上传", static_cast<LPCTSTR>(name));
    ShowUserFileBox(kWarning, text);
    return 1;
  }
  auto* tile = new CUserFile_ItemBase;
  tile->m_strLocalPath = path;
  tile->SetFileInfo(name, GetCurrentTimeText(), CString(std::to_wstring(size)), CString());
  tile->ShowFileTypeIcon();
  int dot = name.ReverseFind(L'.');
  if (CQXBoxRunSoftInfoOpr* usage = CQXBoxRunSoftInfoOpr::GetInstance())
    usage->AddFileExt(dot >= 0 ? name.Mid(dot + 1) : CString());
  if (!m_pUserFileThread->AddUploadJob(tile)) {
    WriteRunLog(L"捕捉到未知错误:m_pUserFileThread->AddUploadFileItem 失败", 123);
    delete tile;
    return 0;
  }
  if (CProgressUI* progress = tile->Progress()) {
    progress->SetMaxValue(10);
    progress->SetValue(0);
    progress->SetVisible(true);
  }
  if (m_pFileLayout) m_pFileLayout->Add(tile);
  tile->SetVisible(true);
  return 1;
}

CString CUserFile_TabPage::MakeUniqueName(const CString& name) {
  int dot = name.ReverseFind(L'.');
  CString base = dot >= 0 ? name.Left(dot) : CString();
  CString extension = dot >= 0 ? name.Mid(dot) : name;
  for (int n = 1;; ++n) {
    CString candidate;
    candidate.Format(L"%s(%d)%s", static_cast<LPCTSTR>(base), n, static_cast<LPCTSTR>(extension));
    if (!TileNamed(candidate)) return candidate;
  }
}

void CUserFile_TabPage::OnCommand_Rev_UploadFile(CCallBakMessage_Base* message) {
  const CString& name = message->m_strText;
  CFileItemBaseCtrl* job = m_pUserFileThread->FindJobByName(name);
  if (!job || job->items.IsEmpty()) {
    WriteRunLog(L"CUserFile_TabPage::OnCommand_Rev_UploadFile " + name, 123);
    return;
  }
  CUserFile_ItemBase* tile = job->items[0];
  CProgressUI* progress = tile->Progress();
  CInterface2Net* net = CInterface2Net::GetInstance();
  double usedSpace = 0;
  switch (message->result) {
    case kUploadStarted:
      if (progress) {
        // One step per stored part of 1 MiB (a file up to 1 MiB is one step).
        int64_t parts = (tile->SizeInBytes() + 1048575) / 1048576;
        progress->SetMaxValue(static_cast<int>(std::max<int64_t>(1, parts)));
        progress->SetValue(0);
        progress->SetVisible(true);
      }
      break;
    case kUploadStep:
      if (progress) progress->SetValue(std::min(progress->GetValue() + 1, progress->GetMaxValue()));
      break;
    case kUploadDone: {
      if (progress) progress->SetVisible(false);
      tile->m_strFileId = m_pUserFileThread->FileIdOf(job);
      // The booking made by "CloudSpaceQuery" already counts the file.
      if (net && net->ReportUploadStatus(tile->m_strFileId, 1, usedSpace)) {
        m_pUserFileThread->RemoveJob(job);
      } else {
        m_pUserFileThread->RemoveJob(job);
        ShowUserFileBox(kPrompt, L"上传失败!");
        RemoveTile(tile);
      }
      UpdateQuota();
      ShowFileCount();
      break;
    }
    default: {
      CString fileId = m_pUserFileThread->FileIdOf(job);
      m_pUserFileThread->RemoveJob(job);
      RemoveTile(tile);
      ShowUserFileBox(kPrompt, L"上传失败!");
      if (net && net->ReportUploadStatus(fileId, 0, usedSpace)) {
        if (auto user = net->GetLoginUserInfo()) user->SetUsedSpace(usedSpace);
      }
      UpdateQuota();
      break;
    }
  }
}

// ---- Delete ----

void CUserFile_TabPage::DeleteItems(UserFileItemList& items) {
  SetPageStyle(this, kPageLoading, 0, L"    正在删除......");
  if (!m_pUserFileThread->AddDeleteJob(items)) SetPageStyle(this, kPageContent, 0, CString());
}

void CUserFile_TabPage::OnFreedSpace(CCallBakMessage_Base* message) {
  int64_t bytes = message->data ? m_pUserFileThread->SumSizesOfJob(message->data) : 0;
  if (!message->data)
    if (CFileItemBaseCtrl* job = m_pUserFileThread->FindJobByName(message->m_strText))
      bytes = m_pUserFileThread->SumSizesOfJob(job);
  if (bytes > 0) m_pUserFileThread->ReportDeletedSize(static_cast<double>(bytes));
}

void CUserFile_TabPage::OnDeleteResult(CCallBakMessage_Base* message) {
  auto* job = static_cast<CFileItemBaseCtrl*>(message->data);
  if (!job) job = m_pUserFileThread->FindJobByName(message->m_strText);
  if (message->result == kDeleteDone) {
    if (job && m_pUserFileThread->IsJobQueued(job)) {
      UserFileItemList tiles;
      tiles.Copy(job->items);
      m_pUserFileThread->RemoveJob(job);
      for (int i = 0; i < tiles.GetSize(); ++i) RemoveTile(tiles[i]);
    }
  } else if (message->result == kDeleteAlreadyGone) {
    CString name = FileNameOf(message->m_strText);
    UserFileItemList taken;
    m_pUserFileThread->TakeDeletedItem(name, taken);
    for (int i = 0; i < taken.GetSize(); ++i) RemoveTile(taken[i]);
    if (CInterface2Net* net = CInterface2Net::GetInstance()) net->GetUserInfo();
    if (IUserInfoPopup* popup = m_pOwner ? m_pOwner->GetUserInfoPopup() : nullptr) popup->UpdateInfo();
  } else {
    // The files stay: the deletion's job ends and the user is told.
    if (job) m_pUserFileThread->RemoveJob(job);
    ShowUserFileBox(kWarning, message->m_strText.IsEmpty() ? CString(L"删除失败!") : message->m_strText);
  }
  UpdateQuota();
  SetPageStyle(this, kPageContent, 0, CString());
  ShowFileCount();
}

// ---- Downloads ----

void CUserFile_TabPage::DownloadItems(UserFileItemList& items, bool ask) {
  CString folder;
  if (ask) {
    folder = ChooseUserFileFolder();
    if (folder.IsEmpty()) return;
  }
  m_pUserFileThread->AddDownloadJobs(items, folder);
}

void CUserFile_TabPage::SaveItemsAs() {
  UserFileItemList items;
  ItemsForCommand(items);
  EnableFileButtons(false);
  if (!items.IsEmpty()) DownloadItems(items, true);
}

void CUserFile_TabPage::OnDownloadTaken(CCallBakMessage_Base* message) {
  auto* job = static_cast<CFileItemBaseCtrl*>(message->data);
  if (!m_pUserFileThread->IsJobQueued(job)) return;
  auto* record = new CloudDownloadRow;
  record->page = this;
  record->job = job;
  if (!job->files.empty()) record->name = job->files[0].name;
  record->folder = job->targetFolder;
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (net && !record->name.IsEmpty()) {
    CStringArray names, urls;
    names.Add(record->name);
    m_pUserFileThread->GetDownloadUrls(names, urls, net->GetBucketName(), net->GetCloudDirectory());
    if (!urls.IsEmpty()) record->url = urls[0];
  }
  record->sink = m_pUserFileThread->ResultSink();
  if (!m_pDownLoadDlg) {
    m_pDownLoadDlg = new CDownLoadContainerDlg(this);
    m_pDownLoadDlg->CreateDlg();
  }
  m_pDownLoadDlg->AddDownLoadItem(record);
}

void CUserFile_TabPage::OnDownloadEnded(CCallBakMessage_Base* message) {
  auto* record = static_cast<CloudDownloadRow*>(message->data);
  if (!record) return;
  if (!message->m_strText.IsEmpty()) ShowUserFileBox(kWarning, message->m_strText);
  bool cancelled = record->cancelRequested.load() != 0;
  bool endedWell = message->result == 0;
  if (endedWell && !cancelled && !record->savedPath.IsEmpty()) {
    g_lastDownloadName = FileNameOf(record->savedPath);
    g_lastDownloadFolder = FolderOf(record->savedPath);
    ++m_nFinishedDownloads;
  }
  m_pUserFileThread->RemoveJob(record->job);
  if (m_pDownLoadDlg) m_pDownLoadDlg->RemoveDownLoadItem(record);
  if (!m_pUserFileThread->IsDownloading()) ShowDownloadsFinished(endedWell);
}

void CUserFile_TabPage::ShowDownloadsFinished(bool lastEndedWell) {
  int finished = m_nFinishedDownloads;
  m_nFinishedDownloads = 0;
  CString text;
  if (finished == 1) {
    UserFileBox box;
    box.icon = g_lastDownloadFolder + L"\\" + g_lastDownloadName;
    text.Format(L" “%s” 已完成下载", static_cast<LPCTSTR>(g_lastDownloadName));
    box.text = text;
    box.boxType = 3;  // the first and the third button
    box.first = L"直接打开";
    box.third = L"打开文件夹";
    int answer = ShowUserFileBox(box);
    if (answer == 4) OpenFileByShell(g_lastDownloadFolder + L"\\" + g_lastDownloadName);
    else if (answer == 5) ShellOpen(g_lastDownloadFolder);
  } else if (finished > 1) {
    UserFileBox box;
    box.icon = kComplete;
    text.Format(L"%d 个已完成下载", finished);
    box.text = text;
    box.boxType = 1;  // the first and the third button
    box.first = L"打开文件夹";
    box.third = L"关 闭";
    if (ShowUserFileBox(box) == 0) ShellOpen(g_lastDownloadFolder);
  } else if (!lastEndedWell) {
    ShowUserFileBox(kWarning, L"文件下载失败");
  }
}

void CUserFile_TabPage::ShareItem(CUserFile_ItemBase* tile) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  if (!tile || !net) return;
  CStringArray names, urls;
  names.Add(tile->m_strName);
  m_pUserFileThread->GetDownloadUrls(names, urls, net->GetBucketName(), net->GetCloudDirectory());
  if (!urls.IsEmpty()) CShareDlg::Show(urls[0]);
}

// ---- Tiles and selection ----

int CUserFile_TabPage::TileCount() const { return m_pFileLayout ? m_pFileLayout->GetCount() : 0; }

CUserFile_ItemBase* CUserFile_TabPage::TileAt(POINT point) const {
  if (!m_pFileLayout) return nullptr;
  for (int i = 0; i < m_pFileLayout->GetCount(); ++i) {
    auto* tile = dynamic_cast<CUserFile_ItemBase*>(m_pFileLayout->GetItemAt(i));
    if (tile && tile->IsVisible() && Contains(tile->GetPos(), point)) return tile;
  }
  return nullptr;
}

CUserFile_ItemBase* CUserFile_TabPage::TileNamed(const CString& name) const {
  if (!m_pFileLayout) return nullptr;
  for (int i = 0; i < m_pFileLayout->GetCount(); ++i) {
    auto* tile = dynamic_cast<CUserFile_ItemBase*>(m_pFileLayout->GetItemAt(i));
    if (tile && tile->m_strName == name) return tile;
  }
  return nullptr;
}

void CUserFile_TabPage::RemoveTile(CUserFile_ItemBase* tile) {
  for (int i = m_selection.GetSize() - 1; i >= 0; --i)
    if (m_selection[i] == tile) m_selection.RemoveAt(i);
  if (m_pFileLayout) m_pFileLayout->Remove(tile);  // deletes the tile
}

void CUserFile_TabPage::ClearSelection() {
  for (int i = 0; i < m_selection.GetSize(); ++i) m_selection[i]->SetSelected(false);
  m_selection.RemoveAll();
}

void CUserFile_TabPage::SelectOnly(CUserFile_ItemBase* tile) {
  ClearSelection();
  tile->SetSelected(true);
  m_selection.Add(tile);
}

void CUserFile_TabPage::OnItemClick(CUserFile_ItemBase* tile, bool ctrl, bool shift) {
  if (!tile) {
    ClearSelection();
    EnableFileButtons(false);
    ShowFileCount();
    return;
  }
  if (m_pUserFileThread->IsItemQueued(tile)) return;
  if (ctrl) {
    if (tile->IsSelected()) {
      tile->SetSelected(false);
      for (int i = m_selection.GetSize() - 1; i >= 0; --i)
        if (m_selection[i] == tile) m_selection.RemoveAt(i);
    } else {
      tile->SetSelected(true);
      m_selection.Add(tile);
    }
    EnableFileButtons(true);
    ShowFileCount();
  } else if (shift) {
    SelectRange(tile);
    EnableFileButtons(true);
    ShowFileCount();
  } else {
    SelectOnly(tile);
    EnableFileButtons(true);
    ShowFileInfo(tile);
  }
}

void CUserFile_TabPage::SelectRange(CUserFile_ItemBase* tile) {
  if (m_selection.IsEmpty()) {
    SelectOnly(tile);
    return;
  }
  CUserFile_ItemBase* anchor = m_selection[0];
  for (int i = 1; i < m_selection.GetSize(); ++i) m_selection[i]->SetSelected(false);
  m_selection.RemoveAll();
  m_selection.Add(anchor);
  anchor->SetSelected(true);
  int from = m_pFileLayout->GetItemIndex(anchor), to = m_pFileLayout->GetItemIndex(tile);
  if (from < 0 || to < 0) return;
  int step = to >= from ? 1 : -1;
  for (int i = from + step; i != to + step; i += step) {
    auto* item = dynamic_cast<CUserFile_ItemBase*>(m_pFileLayout->GetItemAt(i));
    if (!item || m_pUserFileThread->IsItemQueued(item)) continue;
    item->SetSelected(true);
    m_selection.Add(item);
  }
}

void CUserFile_TabPage::EnableFileButtons(bool on) {
  for (LPCTSTR name : {L"FileDelete", L"FileDownLoad", L"FileShare"})
    if (CControlUI* button = Find(name)) button->SetEnabled(on);
  if (on)
    if (CControlUI* share = Find(L"FileShare")) share->SetEnabled(m_selection.GetSize() < 2);
}

void CUserFile_TabPage::ShowFileCount() {
  CControlUI* panel = Find(L"FileNum");
  if (panel) panel->SetVisible(true);
  if (CControlUI* info = Find(L"FileInfo")) info->SetVisible(false);
  CString text;
  if (!m_selection.IsEmpty()) text.Format(L"选中文件个数：%d", m_selection.GetSize());
  else text.Format(L"文件个数：%d", TileCount());
  if (CControlUI* label = FindControlByPath(panel, L"1")) label->SetText(text);
}

void CUserFile_TabPage::ShowFileInfo(CUserFile_ItemBase* tile) {
  if (CControlUI* panel = Find(L"FileNum")) panel->SetVisible(false);
  if (CControlUI* info = Find(L"FileInfo")) info->SetVisible(true);
  if (auto* icon = dynamic_cast<CButtonExUI*>(Find(L"FileIcon"))) {
    icon->SetToolTip(tile->m_strName);
    HICON handle = nullptr;
    if (GetFileTypeIcon(tile->m_strName, handle) && handle) {
      icon->SetIconImage(handle);
      DestroyIcon(handle);
      icon->SetBkImage(L"");
    } else {
      icon->SetIconImage(static_cast<HICON>(nullptr));
      icon->SetBkImage(kFolderPicture);
    }
  }
  if (CControlUI* name = Find(L"FileName")) name->SetText(tile->m_strName);
  if (CControlUI* time = Find(L"FileTime")) time->SetText(L"上传日期：" + tile->m_strDate);
  if (CControlUI* size = Find(L"FileSize")) {
    double bytes = static_cast<double>(tile->SizeInBytes());
    CString text;
    if (bytes <= 1048576.0) text.Format(L"文件大小：%0.3f K", bytes / 1024.0);
    else text.Format(L"文件大小：%0.3f M", bytes / 1048576.0);
    size->SetText(text);
  }
}

void CUserFile_TabPage::UpdateQuota() {
  CInterface2Net* net = CInterface2Net::GetInstance();
  std::shared_ptr<CLoginUserInfo> user = net ? net->GetLoginUserInfo() : nullptr;
  if (!user || !m_pFileVolume) return;
  double maxSpace = user->GetMaxSpace(), usedSpace = user->GetUsedSpace();
  // A bar needs a range: a quota under 1 MB still draws as one step.
  m_pFileVolume->SetMaxValue(std::max(1, static_cast<int>(maxSpace)));
  m_pFileVolume->SetValue(static_cast<int>(usedSpace));
  m_pFileVolume->SetText(FormatFileSize(usedSpace) + L"/" + FormatFileSize(maxSpace));
}

// ---- Mouse ----

LRESULT CUserFile_TabPage::OnLButtonDown(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  POINT pt = PointOf(lParam);
  if (!m_pFileLayout || !Contains(m_pFileLayout->GetPos(), pt)) return 0;
  OnItemClick(TileAt(pt), (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
  return 0;
}

std::vector<UserFileMenuItem> CUserFile_TabPage::PrepareContextMenu(POINT pt, bool& open) {
  std::vector<UserFileMenuItem> items;
  open = false;
  HideDownloadPopup();
  if (!m_pFileLayout || !Contains(m_pFileLayout->GetPos(), pt)) {
    EnableFileButtons(false);
    return items;
  }
  CUserFile_ItemBase* tile = TileAt(pt);
  if (tile && m_pUserFileThread->IsItemQueued(tile)) return items;
  m_nRightX = pt.x;
  m_nRightY = pt.y;
  open = true;
  if (tile) {
    // A tile outside the selection becomes the selection; inside it, the selection stays.
    if (!tile->IsSelected()) SelectOnly(tile);
    EnableFileButtons(true);
    ShowFileCount();
    if (!m_pUserFileThread->IsBusy()) items.push_back({kCmdDeleteFiles, L"删除", L"Popup_Delete.png"});
    items.push_back({kCmdDownloadFiles, L"下载文件", L"Popup_Download.png"});
    if (m_selection.GetSize() == 1) items.push_back({kCmdShareFile, L"分享", L"Popup_Share.png"});
    items.push_back({kCmdSaveFilesAs, L"另存文件", L""});
  } else {
    ClearSelection();
    ShowFileCount();
    EnableFileButtons(false);
    items.push_back({kCmdUploadFiles, L"上传文件...", L"Popup_Add.png"});
    items.push_back({kCmdRefreshList, L"刷新", L"PopUp_Menu_ReFresh.png"});
  }
  return items;
}

LRESULT CUserFile_TabPage::OnRButtonUp(UINT msg, WPARAM wParam, LPARAM lParam, BOOL& handled) {
  POINT pt = PointOf(lParam);
  bool open = false;
  std::vector<UserFileMenuItem> items = PrepareContextMenu(pt, open);
  if (!open || items.empty() || !m_pOwner) return 0;
  POINT screen = pt;
  ::ClientToScreen(m_pOwner->GetHWND(), &screen);
  auto* menu = new CMenuWnd(GetMainDialogHwnd());
  for (const UserFileMenuItem& item : items) menu->AddMenuItem(item.id, item.text, item.picture);
  menu->Init(nullptr, L"PopupMenu.xml", L"xml", screen, m_pOwner);  // deletes itself when closed
  return 0;
}
