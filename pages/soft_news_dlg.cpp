/*
 * Runs the news popup from creation to deletion. ShowPopup places the window and starts the slide
 * timer; from then on Notify drives everything, sending timer ticks to SlideStep and clicks to the
 * item methods. SetItems has to come before ShowPopup, which otherwise stops before any item is
 * shown. m_nCurrent is a 1-based position in the shared list, and OpenCurrent and RemoveCurrent
 * index with it unchecked, relying on the range test in Notify.
 */
#include "pages/soft_news_dlg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/settings.h"
#include "core/web_address.h"
#include "pages/news_tab_page.h"
#include "shell/frame_wnd.h"
#include "shell/shell_globals.h"
#include "shell/message_box_dlg.h"
#include "win32/codepage.h"
#include "win32/window.h"

namespace {

// The summary as the text of an HTML page: nothing in it is markup or script.
std::string SummaryPageBytes(const CString& summary) {
  // Each character is mapped once in a single pass, so the ampersands of inserted entities are not
  // escaped again.
  std::wstring escaped;
  for (int i = 0; i < summary.GetLength(); ++i) {
    wchar_t c = summary[i];
    switch (c) {
      case L'&': escaped += L"&amp;"; break;
      case L'<': escaped += L"&lt;"; break;
      case L'>': escaped += L"&gt;"; break;
      case L'"': escaped += L"&quot;"; break;
      case L'\'': escaped += L"&#39;"; break;
      case L'\n': escaped += L"<br>"; break;
      default: escaped += c;
    }
  }
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>最新消息</title></head>\n<body>" +
         win32::WideToUtf8(escaped) + "</body></html>\n";
}

// A folder only the user can read, made once per run.
std::string PrivateFolder() {
  static std::string folder;
  // A failed mkdtemp leaves the name empty, so the next call tries again instead of remembering
  // the failure.
  if (!folder.empty()) return folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && *runtime ? runtime : "/tmp";
  std::string pattern = base + "/qxdeskhive-news-XXXXXX";
  // mkdtemp writes the final name over the X's in place and creates the folder with access for its
  // owner only.
  if (::mkdtemp(pattern.data())) folder = pattern;
  return folder;
}

bool SameText(const CString& a, const wchar_t* b) { return a.CompareNoCase(b) == 0; }

}  // namespace

CString CSoftNewsDlg::WriteSummaryPage(const CString& summary) {
  std::string folder = PrivateFolder();
  if (folder.empty()) return CString();
  std::string path = folder + "/最新消息.html";
  std::string temp = path + ".tmp";
  // The page is written under a temporary name and then renamed, so a browser opening the final
  // name gets a complete page, old or new. O_NOFOLLOW makes the open fail if that temporary name
  // is a symbolic link.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return CString();
  std::string bytes = SummaryPageBytes(summary);
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  // close stands first in the expression so that the descriptor is released even after a failed or
  // short write.
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return CString();
  }
  return CString(win32::Utf8ToWide(path).c_str());
}

void CSoftNewsDlg::ShowPopup() {
  if (!Create(nullptr, L"Corvane资讯", WS_POPUP, 0, 0, 0, 0, 0)) return;
  // The window is created with no size; the skin loaded during WM_CREATE supplies it.
  SIZE size = m_pm.GetInitSize();
  int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, cx - size.cx, cy - size.cy, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  m_bFirstPlacement = false;
  if (ItemCount() == 0) return;
  ShowItem(1);
  UpdateCounter();
  m_pm.SetTimer(m_pRoot, TIMER_QX_NEWS_SLIDE, NEWS_SLIDE_MS);
  if (m_nTotal == 1) {
    if (DuiLib::CControlUI* c = m_pm.FindControl(L"newslchange")) c->SetVisible(false);
    if (DuiLib::CControlUI* c = m_pm.FindControl(L"newsrchange")) c->SetVisible(false);
  }
}

void CSoftNewsDlg::SlideStep() {
  RECT rc;
  ::GetWindowRect(m_hWnd, &rc);
  int width = rc.right - rc.left;
  int height = rc.bottom - rc.top;
  int cx = GetSystemMetrics(SM_CXFULLSCREEN);
  int cy = GetSystemMetrics(SM_CYFULLSCREEN);
  // The offset goes one step past the height before the slide ends. At a height of 200, eleven
  // ticks raise it from 0 to 220; the twelfth stops the timer and settles the top edge at cy -
  // 174, which is 200 less the final offset of 26.
  if (m_nSlideOffset <= height) {
    m_nSlideOffset += NEWS_SLIDE_STEP;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, cx - width, cy - m_nSlideOffset, 0, 0,
                   SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return;
  }
  m_pm.KillTimer(m_pRoot, TIMER_QX_NEWS_SLIDE);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, cx - width, cy - height + NEWS_SLIDE_FINAL_OFFSET, width, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void CSoftNewsDlg::ShowItem(int number) {
  // A number out of range leaves the previous texts on screen.
  if (number < 1 || number > ItemCount()) return;
  NewsNode* node = m_pItems->GetAt(number - 1);
  if (DuiLib::CControlUI* c = m_pm.FindControl(L"newsinfotitle")) c->SetText(node->m_strTitle);
  if (DuiLib::CControlUI* c = m_pm.FindControl(L"newsinfo")) c->SetText(node->m_strSummary);
}

void CSoftNewsDlg::UpdateCounter() {
  CString text;
  text.Format(L"%d/%d", m_nCurrent, m_nTotal);
  if (DuiLib::CControlUI* c = m_pm.FindControl(L"softnewscount")) c->SetText(text);
}

void CSoftNewsDlg::Done() {
  // The operator ends the popup if it still holds this one; otherwise the popup lets go of the
  // list and closes itself.
  if (CPushNewsOpr* opr = CPushNewsOpr::GetExisting(); opr && opr->GetPopup() == this) opr->OnPopupDone();
  else {
    Detach();
    Close();
  }
}

// Needs an item after the current one. The next item then moves into the same position, so
// m_nCurrent stays valid: removing item 2 of 5 shows the former third as 2/4.
void CSoftNewsDlg::RemoveCurrent() {
  delete m_pItems->GetAt(m_nCurrent - 1);
  m_pItems->RemoveAt(m_nCurrent - 1);
  --m_nTotal;
  ShowItem(m_nCurrent);
  UpdateCounter();
}

// The news page and the frame's mark follow what was read here.
void CSoftNewsDlg::ShowReadOnNewsPage() {
  CDeskhive_FrameWnd* frame = GetMainFrame();
  if (!frame) return;
  if (auto* news = dynamic_cast<CNews_TabPage*>(frame->GetPage(kNewsTab))) news->GetOperator().RefreshNewMarks();
  frame->RefreshNewsMark();
}

void CSoftNewsDlg::OpenCurrent() {
  NewsNode* node = m_pItems->GetAt(m_nCurrent - 1);
  if (!node->m_strUrl.IsEmpty()) {
    OpenWebAddress(node->m_strUrl);
  } else {
    CString page = WriteSummaryPage(node->m_strSummary);
    if (page.IsEmpty()) WriteRunLog(L"最新消息页面写入失败", GetLastError());
    else OpenLocalPage(page);
  }
  // The id must leave the unread list before the marks are refreshed, or they would still count
  // this item.
  RemoveUnreadNewsId(static_cast<int>(std::wcstol(node->m_strId.GetString(), nullptr, 10)));
  ShowReadOnNewsPage();
  // The last item is not removed here; ending the popup hands the list back with it.
  if (m_nCurrent == ItemCount()) {
    Done();
    return;
  }
  // Copied because RemoveCurrent deletes the node.
  CString id = node->m_strId;
  if (CPushNewsOpr* opr = CPushNewsOpr::GetExisting()) opr->OnNewsRead(id);
  RemoveCurrent();
}

void CSoftNewsDlg::Notify(DuiLib::TNotifyUI& msg) {
  if (msg.sType == DUI_MSGTYPE_TIMER) {
    if (msg.pSender == m_pRoot && msg.wParam == TIMER_QX_NEWS_SLIDE) SlideStep();
    return;
  }
  // After Detach there is no list, and clicks that still arrive are ignored.
  if (msg.sType != DUI_MSGTYPE_CLICK || !msg.pSender || !m_pItems) return;
  CString name = msg.pSender->GetName();
  int n = ItemCount();
  if (SameText(name, L"newsclose")) {
    // Nothing may follow Done in a branch: closing leads to OnFinalMessage, which deletes this
    // object.
    Done();
  } else if (n == 0 || m_nCurrent > n) {
    Done();  // nothing left to show
  } else if (SameText(name, L"newslchange")) {
    if (m_nCurrent != 1) {
      --m_nCurrent;
      ShowItem(m_nCurrent);
      UpdateCounter();
    }
  } else if (SameText(name, L"newsrchange")) {
    if (m_nCurrent == n) {
      Done();
    } else {
      ++m_nCurrent;
      ShowItem(m_nCurrent);
      UpdateCounter();
    }
  } else if (SameText(name, L"newsinfo") || SameText(name, L"softnewspic")) {
    OpenCurrent();
  } else if (SameText(name, L"deleteinfo")) {
    if (m_nCurrent == n) Done();
    else RemoveCurrent();
  }
}

LRESULT CSoftNewsDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: {
      LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
      SetWindowLongW(m_hWnd, GWL_STYLE, (style & ~WS_CAPTION) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
      m_pm.Init(m_hWnd);
      DuiLib::CDialogBuilder builder;
      m_pRoot = builder.Create(L"softnews.xml", nullptr, nullptr, &m_pm);
      // Keeps m_pRoot non-null, as the slide timer is set on it and Notify compares senders with
      // it.
      if (!m_pRoot) m_pRoot = new DuiLib::CVerticalLayoutUI;  // a missing skin: an empty window
      m_pm.AttachDialog(m_pRoot);
      m_pm.AddNotifier(this);
      return 0;
    }
    case WM_NCHITTEST: return CaptionHitTestAtScreen(m_pm, m_hWnd, lParam, {L"ButtonUI", L"OptionUI"});
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CSoftNewsDlg::OnFinalMessage(HWND) {
  // The operator's pointer is dropped before the delete, but only if it points here, so that
  // another popup is not forgotten by mistake.
  if (CPushNewsOpr* opr = CPushNewsOpr::GetExisting(); opr && opr->GetPopup() == this) opr->ForgetPopup();
  delete this;
}
