#pragma once
// Pushed news. CPushNewsOpr polls "getpush" on a timer of the host window (every [Option]
// GetNewTime seconds), takes the answers like a page (it is an invisible tab page so that the
// request queue can address it), keeps the new items in CPushNewsManager, marks them unread, shows
// them in the news popup and refreshes the news page. While a popup is open nothing is polled.
//
// [News] PushNewID only grows: it is the greatest id the user has been shown and handled, so a
// pushed item never comes back once it was read, deleted or passed.
//
// UI thread only. One process-wide instance, made on first use and deleted by the host dialog.

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "shell/tab_page_base.h"
#include "win32/types.h"

class CQXDeskhive_WndDlg;
class CSoftNewsDlg;

#define TIMER_QX_NEWS_POLL 1240

class NewsNode {
 public:
  CString m_strId;  // the numeric "id" as "%d"
  CString m_strTitle;
  CString m_strUrl;
  CString m_strSummary;
};
using NewsNodeArray = CArray<NewsNode*, NewsNode*>;

class CPushNewsManager {
 public:
  // At most this many items are taken from one answer; the rest are logged and dropped.
  static constexpr int kMaxItems = 200;

  virtual ~CPushNewsManager();
  virtual void ReleaseComPointer(void* pointer) {}
  // Appends the "data" items of a reply, last to first. A text that is no JSON is ignored; an
  // item that cannot be read is logged ("CPushNewsManager::Init:" + the reply, code 100) and ends
  // the walk, keeping what was read before it.
  void Init(const CString& reply);
  void Clear();

  NewsNodeArray m_arrNews;
};

class CPushNewsOpr : public CTabPageBase {
 public:
  static CPushNewsOpr* GetInstance();
  static CPushNewsOpr* GetExisting();  // null when none was made
  static void DeleteInstance();

  ~CPushNewsOpr() override;
  void LoadPage() override {}
  void OnNotify(DuiLib::TNotifyUI&) override {}
  void OnServerResponse(CRequestInfo* info) override;

  // The window whose timer polls; the host dialog's in the program.
  void SetHostWindow(HWND hwnd) { m_hHost = hwnd; }
  void SetHost(CQXDeskhive_WndDlg* host);
  // Handles the reply text (possibly empty) and decides whether polling goes on.
  void ShowPendingNews();
  void OnNewsRead(const CString& id);
  void OnPopupDone();
  // The timer's work: queues one "getpush".
  void Poll();

  CSoftNewsDlg* GetPopup() const { return m_pPopup; }
  // The popup's window went away without OnPopupDone (the system closed it).
  void ForgetPopup() { m_pPopup = nullptr; }
  CPushNewsManager& GetNewsManager() { return m_manager; }
  bool IsPolling() const { return m_bPolling; }

 private:
  CPushNewsOpr() = default;
  void StartPolling();
  void StopPolling();
  void RaisePushNewsId(int id);
  static void CALLBACK PollTimerProc(HWND hwnd, UINT msg, UINT_PTR id, DWORD time);

  HWND m_hHost = nullptr;
  CPushNewsManager m_manager;
  CString m_strReply;
  CSoftNewsDlg* m_pPopup = nullptr;
  int m_nBatchMaxId = 0;  // the greatest id of the items shown in the open popup
  bool m_bPolling = false;
};
