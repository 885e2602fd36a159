#include "userfiles/download_container_dlg.h"

#include <algorithm>

#include "shell/frame_wnd.h"
#include "shell/message_box_dlg.h"
#include "shell/shell_globals.h"
#include "shell/ui_helpers.h"
#include "userfiles/cloud_download_thread.h"
#include "userfiles/user_file_tab_page.h"
#include "win32/codepage.h"
#include "win32/icon.h"
#include "win32/shell.h"
#include "win32/sync.h"

using namespace DuiLib;

namespace {
constexpr wchar_t kPopupSkin[] = L"OwnFile_ButtonDownLoad.xml";
constexpr wchar_t kRowSkin[] = L"OwnFile_DownLoadRow.xml";
constexpr size_t kCaptionLimitBytes = 24;
constexpr size_t kCaptionCutBytes = 20;
}  // namespace

void OpenFileByShell(const CString& path) {
  CString tail = path.GetLength() > 3 ? path.Right(4) : CString();
  bool text = tail.CompareNoCase(L".txt") == 0 || tail.CompareNoCase(L".log") == 0 || tail.CompareNoCase(L".ini") == 0;
  if (text && reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, L"open", L"NOTEPAD.EXE", path, nullptr, SW_SHOW)) > 32)
    return;
  // Without the editor a text file opens like any other.
  ShellExecuteW(nullptr, L"open", path, nullptr, nullptr, SW_SHOW);
}

CString CaptionName(const CString& name) {
  if (win32::WideToAnsi(name.GetString()).size() <= kCaptionLimitBytes) return name;
  CString cut;
  size_t bytes = 0;
  for (int i = 0; i < name.GetLength(); ++i) {
    size_t width = win32::WideToAnsi(std::wstring(1, name.GetAt(i))).size();
    if (bytes + width > kCaptionCutBytes) break;  // never half a character
    bytes += width;
    cut.AppendChar(name.GetAt(i));
  }
  return cut + L"...";
}

CDownLoadContainerDlg::CDownLoadContainerDlg(CUserFile_TabPage* page) : m_pPage(page) {}

CDownLoadContainerDlg::~CDownLoadContainerDlg() {
  CancelAll();
  if (m_pRowList) {
    for (int i = m_pRowList->GetCount() - 1; i >= 0; --i) {
      auto* record = reinterpret_cast<CloudDownloadRow*>(m_pRowList->GetItemAt(i)->GetTag());
      m_pRowList->RemoveAt(i);
      delete record;
    }
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

bool CDownLoadContainerDlg::CreateDlg() {
  if (!Create(GetMainDialogHwnd(), L"DownLoadContainer", WS_POPUP, 0, 0, 0, 0, 0)) return false;
  PlaceForRows(0);
  m_pRowList = dynamic_cast<CContainerUI*>(FindControlByPath(m_pRoot, L"0"));
  return m_pRowList != nullptr;
}

LRESULT CDownLoadContainerDlg::OnCreate() {
  LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
  SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  m_pm.Init(m_hWnd);
  CDialogBuilder builder;
  m_pRoot = builder.Create(kPopupSkin, nullptr, nullptr, &m_pm);
  if (!m_pRoot) m_pRoot = new CVerticalLayoutUI;
  m_pm.AttachDialog(m_pRoot);
  m_pm.AddNotifier(this);
  return 0;
}

LRESULT CDownLoadContainerDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_NCHITTEST: return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, {L"FadeButtonUI", L"OptionUI", L"ButtonUI"});
    case WM_CLOUD_DOWNLOAD_PROGRESS:
      OnProgress(reinterpret_cast<CloudDownloadRow*>(wParam), static_cast<int>(static_cast<uint64_t>(lParam) >> 32),
                 static_cast<int>(static_cast<uint64_t>(lParam) & 0xffffffff));
      return 0;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

int CDownLoadContainerDlg::RowCount() const { return m_pRowList ? m_pRowList->GetCount() : 0; }

CloudDownloadRow* CDownLoadContainerDlg::RecordAt(int index) const {
  if (!m_pRowList || index < 0 || index >= m_pRowList->GetCount()) return nullptr;
  return reinterpret_cast<CloudDownloadRow*>(m_pRowList->GetItemAt(index)->GetTag());
}

CContainerUI* CDownLoadContainerDlg::BuildRow(CloudDownloadRow* record) {
  CDialogBuilder builder;
  auto* row = dynamic_cast<CContainerUI*>(builder.Create(kRowSkin, nullptr, nullptr, nullptr));
  if (!row) row = new CHorizontalLayoutUI;
  if (m_pRowList) m_pRowList->Add(row);
  row->SetTag(reinterpret_cast<UINT_PTR>(record));
  return row;
}

void CDownLoadContainerDlg::AddDownLoadItem(CloudDownloadRow* record) {
  CContainerUI* row = BuildRow(record);
  if (auto* icon = dynamic_cast<CButtonExUI*>(row->GetCount() > 0 ? row->GetItemAt(0) : nullptr)) {
    HICON handle = nullptr;
    if (GetFileTypeIcon(record->name, handle) && handle) {
      icon->SetIconImage(handle);
      DestroyIcon(handle);
    } else {
      icon->SetBkImage(L"OwnSoft_Folder.png");
    }
  }
  if (row->GetCount() > 1) row->GetItemAt(1)->SetText(record->name);
  PlaceRows();
  record->row = row;
  record->progressWindow = m_hWnd;
  record->thread = std::thread(CloudFileDownloadThreadProc, record);
  UpdateCaption();
  if (RowCount() == 1) m_nShown = 1;
  PlaceRows();
}

void CDownLoadContainerDlg::JoinAndFree(CloudDownloadRow* record) {
  if (record->thread.joinable()) record->thread.join();
  delete record;
}

void CDownLoadContainerDlg::RemoveDownLoadItem(CloudDownloadRow* record) {
  if (m_pRowList) {
    for (int i = 0; i < m_pRowList->GetCount(); ++i) {
      if (reinterpret_cast<CloudDownloadRow*>(m_pRowList->GetItemAt(i)->GetTag()) != record) continue;
      m_pRowList->RemoveAt(i);
      break;
    }
  }
  // The thread posted its end just before returning: the join is short.
  if (record) JoinAndFree(record);
  UpdateCaption();
  PlaceRows();
}

void CDownLoadContainerDlg::CancelAll() {
  if (!m_pRowList) return;
  for (int i = 0; i < m_pRowList->GetCount(); ++i)
    if (auto* record = reinterpret_cast<CloudDownloadRow*>(m_pRowList->GetItemAt(i)->GetTag())) record->RequestCancel();
  // Each thread checks the flag between blocks; a blocked receive returns as its socket is shut.
  for (int i = 0; i < m_pRowList->GetCount(); ++i)
    if (auto* record = reinterpret_cast<CloudDownloadRow*>(m_pRowList->GetItemAt(i)->GetTag()))
      if (record->thread.joinable()) record->thread.join();
}

void CDownLoadContainerDlg::OnProgress(CloudDownloadRow* record, int maximum, int value) {
  if (!m_pRowList) return;
  for (int i = 0; i < m_pRowList->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(m_pRowList->GetItemAt(i));
    if (!row || reinterpret_cast<CloudDownloadRow*>(row->GetTag()) != record) continue;
    if (auto* bar = dynamic_cast<CProgressUI*>(row->GetCount() > 2 ? row->GetItemAt(2) : nullptr)) {
      bar->SetMaxValue(std::max(1, maximum));
      bar->SetValue(std::min(value, std::max(1, maximum)));
    }
    return;
  }
}

void CDownLoadContainerDlg::Notify(TNotifyUI& msg) {
  if (msg.sType != DUI_MSGTYPE_CLICK || !m_pRowList) return;
  for (int i = 0; i < m_pRowList->GetCount(); ++i) {
    auto* row = dynamic_cast<CContainerUI*>(m_pRowList->GetItemAt(i));
    if (!row || row->GetCount() < 4 || row->GetItemAt(3) != msg.pSender) continue;
    if (auto* record = reinterpret_cast<CloudDownloadRow*>(row->GetTag())) record->RequestCancel();
    row->SetVisible(false);
    return;
  }
}

void CDownLoadContainerDlg::UpdateCaption() {
  CControlUI* caption = m_pPage ? m_pPage->FindSubControl(L"filedown") : nullptr;
  if (!caption) return;
  int rows = RowCount();
  if (rows == 0) {
    caption->SetText(L"");
    caption->SetVisible(false);
    return;
  }
  CString text;
  if (rows == 1) {
    CloudDownloadRow* record = RecordAt(0);
    if (!record || record->name.IsEmpty()) return;
    text = L"  " + CaptionName(record->name) + L"  正在下载...";
  } else {
    text.Format(L"  %d 个文件  正在下载...", rows);
  }
  caption->SetText(text);
  caption->SetVisible(true);
}

void CDownLoadContainerDlg::PlaceRows() {
  CDeskhive_FrameWnd* frame = m_pPage ? m_pPage->m_pOwner : nullptr;
  if (!frame || frame->GetCurrentPage() != m_pPage || !m_hWnd) return;
  int rows = RowCount();
  if (rows == 0) {
    ::ShowWindow(m_hWnd, SW_HIDE);
    return;
  }
  ShowAboveOwner();
  PlaceForRows(std::min(rows, kMaxPlacedRows));
}

void CDownLoadContainerDlg::ShowAboveOwner() {
  if (::IsWindowVisible(m_hWnd)) return;
  ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
  // Shown again after the main window was activated, the popup would stay under it: lift it
  // above its owner without taking the focus.
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void CDownLoadContainerDlg::PlaceForRows(int rows) {
  if (!m_hWnd) return;
  int height = rows * kRowHeight;
  m_pm.SetWinSize(kWidth, height);
  CDeskhive_FrameWnd* frame = m_pPage ? m_pPage->m_pOwner : nullptr;
  RECT rc{};
  if (!frame || !frame->GetHWND() || !::GetWindowRect(frame->GetHWND(), &rc)) return;
  ::SetWindowPos(m_hWnd, nullptr, rc.right - 238, rc.bottom - height - 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDownLoadContainerDlg::ShowAnimated(bool open) {
  if (!m_hWnd) return;
  ShowAboveOwner();
  m_nShown = open ? 1 : 0;
  int rows = RowCount();
  if (open) {
    for (int k = 1; k <= rows; ++k) {
      PlaceForRows(k);
      Sleep(10);
      m_pm.ReDraw_AllControl();
    }
  } else {
    for (int k = rows - 1; k >= 0; --k) {
      PlaceForRows(k);
      Sleep(10);
      m_pm.ReDraw_AllControl();
    }
  }
}

void CDownLoadContainerDlg::Hide() {
  if (m_hWnd) ::ShowWindow(m_hWnd, SW_HIDE);
  m_nShown = 0;
}
