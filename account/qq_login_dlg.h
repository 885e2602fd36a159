#pragma once
// CQQ_LoginDlg: the modal QQ log-in ("QQLogin", skin "QQ_Login.xml"). The embedded browser `QQie`
// shows QQ's OAuth 2.0 authorisation page; the redirect page of the maker's server finishes the
// exchange and writes "access_token=…;openid=…;nikcname=…;" into a hidden element. The dialog
// polls the browser once a second and closes when it has read the open id and the nickname.
//
// The page is read only while the browser shows the configured callback address carrying the
// random `state` this dialog sent; a page from anywhere else is never taken for a log-in.

#include "duilib/UIlib.h"

#define TIMER_QX_QQ_POLL 112223

// What the callback page gave: the open id and the nickname, HTML entities decoded.
struct QQLoginResult {
  CString openId;
  CString nickName;
};

// The authorisation address: [QQUrl] authorizeUrl (QQ's service by default) with response_type,
// the client id, the redirect address (both percent-encoded) and `state`.
CString BuildQQAuthorizationUrl(const CString& clientId, const CString& callbackUrl, const CString& state);
// True when `location` is the callback address (its path, then nothing, "?" or "#") and its query
// carries state=`state`.
bool IsQQCallbackPage(const CString& location, const CString& callbackUrl, const CString& state);
// The page's hidden result after the first "display:none"; 1 when the open id (32 hex digits) and
// the nickname were found. The open id alone is kept in `result` when the nickname is missing.
int ParseQQLoginPage(const CString& page, QQLoginResult& result);

class CQQ_LoginDlg : public DuiLib::CWindowWnd, public DuiLib::INotifyUI {
 public:
  CQQ_LoginDlg() = default;
  ~CQQ_LoginDlg() override = default;

  // Creates the dialog over `parent` and runs it; false when the user gave up (open id empty).
  static bool Ask(HWND parent, CString& nickName, CString& openId);

  void StartAuthorization();
  void ReadPage();
  int ParseLoginResult(const CString& page);
  const CString& GetOpenId() const { return m_strOpenId; }
  const CString& GetNickName() const { return m_strNickName; }
  const CString& GetState() const { return m_strState; }
  DuiLib::CPaintManagerUI& GetManager() { return m_pm; }

  LPCTSTR GetWindowClassName() const override { return L"QQLogin"; }
  UINT GetClassStyle() const override { return CS_DBLCLKS; }
  void Notify(DuiLib::TNotifyUI& msg) override;

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  LRESULT OnCreate();

  DuiLib::CPaintManagerUI m_pm;
  DuiLib::CActiveXUI* m_pBrowser = nullptr;
  DuiLib::CControlUI* m_pRoot = nullptr;
  CString m_strNickName;
  CString m_strOpenId;
  CString m_strState;
  CString m_strCallbackUrl;
};
