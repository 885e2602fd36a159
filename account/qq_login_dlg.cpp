#include "account/qq_login_dlg.h"

#include <openssl/rand.h>

#include <cwctype>
#include <string>

#include "account/account_dialog.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "shell/message_box_dlg.h"
#include "win32/codepage.h"

namespace {

constexpr const wchar_t* kDefaultAuthorizeUrl = L"https://graph.qq.com/oauth2.0/authorize";

CString PercentEncode(const CString& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string bytes = win32::WideToUtf8(text.GetString());
  std::string out;
  for (unsigned char c : bytes) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return CString(win32::Utf8ToWide(out).c_str());
}

CString RandomState() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) return CString();
  CString state;
  for (unsigned char b : bytes) {
    CString pair;
    pair.Format(L"%02x", b);
    state += pair;
  }
  return state;
}

// The length of an HTML character reference ("&amp;", "&#39;") starting at `at`, or 0.
int EntityLength(const CString& page, int at) {
  if (page[at] != L'&') return 0;
  for (int i = at + 1; i < page.GetLength() && i <= at + 10; ++i) {
    if (page[i] == L';') return i > at + 1 ? i - at + 1 : 0;
    if (!std::iswalnum(page[i]) && page[i] != L'#') return 0;
  }
  return 0;
}

// The value after `key` up to the next ";" that does not end a character reference, searching
// from `from`; -1 when either is missing.
int ValueAfter(const CString& page, const wchar_t* key, int from, CString& value) {
  int at = page.Find(key, from);
  if (at <= 0) return -1;
  int start = at + static_cast<int>(wcslen(key));
  for (int i = start; i < page.GetLength(); ++i) {
    if (int entity = EntityLength(page, i)) {
      i += entity - 1;
    } else if (page[i] == L';') {
      value = page.Mid(start, i - start);
      return i;
    }
  }
  return -1;
}

CString DecodeEntities(const CString& text) {
  static const struct {
    const wchar_t* entity;
    wchar_t ch;
  } kEntities[] = {{L"&amp;", L'&'},  {L"&lt;", L'<'},   {L"&gt;", L'>'},
                   {L"&quot;", L'"'}, {L"&#39;", L'\''}, {L"&apos;", L'\''}};
  CString out;
  for (int i = 0; i < text.GetLength();) {
    bool replaced = false;
    if (text[i] == L'&') {
      for (const auto& e : kEntities) {
        int n = static_cast<int>(wcslen(e.entity));
        if (text.Mid(i, n) == e.entity) {
          out += e.ch;
          i += n;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += text[i++];
  }
  return out;
}

bool IsOpenId(const CString& id) {
  if (id.GetLength() != 32) return false;
  for (int i = 0; i < id.GetLength(); ++i)
    if (!std::iswxdigit(id[i])) return false;
  return true;
}

}  // namespace

CString BuildQQAuthorizationUrl(const CString& clientId, const CString& callbackUrl, const CString& state) {
  CString base;
  if (!ReadIniString(L"QQUrl", GetMsgsIniPath(), base, L"authorizeUrl")) base = kDefaultAuthorizeUrl;
  CString url;
  url.Format(L"%s?response_type=code&client_id=%s&redirect_uri=%s&code=get_user_info&state=%s",
             static_cast<LPCTSTR>(base), static_cast<LPCTSTR>(PercentEncode(clientId)),
             static_cast<LPCTSTR>(PercentEncode(callbackUrl)), static_cast<LPCTSTR>(PercentEncode(state)));
  return url;
}

bool IsQQCallbackPage(const CString& location, const CString& callbackUrl, const CString& state) {
  if (callbackUrl.IsEmpty() || state.IsEmpty() || location.GetLength() <= callbackUrl.GetLength()) return false;
  if (location.Left(callbackUrl.GetLength()) != callbackUrl) return false;
  wchar_t next = location[callbackUrl.GetLength()];
  if (next != L'?' && next != L'&') return false;
  int query = location.Find(L'?');
  CString params = location.Mid(query + 1);
  int hash = params.Find(L'#');
  if (hash >= 0) params = params.Left(hash);
  CStringArray pieces;
  SplitString(params, L"&", pieces);
  for (int i = 0; i < pieces.GetSize(); ++i)
    if (pieces[i] == L"state=" + state) return true;
  return false;
}

int ParseQQLoginPage(const CString& page, QQLoginResult& result) {
  int hidden = page.Find(L"display:none");
  if (hidden <= 0) return 0;
  CString token;
  int afterToken = ValueAfter(page, L"access_token=", hidden, token);
  if (afterToken < 0) return 0;
  CString openId;
  int afterId = ValueAfter(page, L"openid=", afterToken, openId);
  if (afterId < 0) return 0;
  openId = DecodeEntities(openId);
  if (!IsOpenId(openId)) return 0;
  result.openId = openId;
  CString nickName;
  if (ValueAfter(page, L"nikcname=", afterId, nickName) < 0) return 0;
  result.nickName = DecodeEntities(nickName);
  return 1;
}

// ---- CQQ_LoginDlg ----

bool CQQ_LoginDlg::Ask(HWND parent, CString& nickName, CString& openId) {
  CQQ_LoginDlg dialog;
  if (!dialog.Create(parent, L"QQLogin", WS_POPUP, 0)) return false;
  dialog.CenterWindow();
  dialog.ShowWindow(true);
  dialog.ShowModal();
  nickName = dialog.m_strNickName;
  openId = dialog.m_strOpenId;
  return !openId.IsEmpty();
}

void CQQ_LoginDlg::StartAuthorization() {
  m_strCallbackUrl = GetQQCallbackUrl();
  m_strState = RandomState();
  if (!m_pBrowser) return;
  m_pBrowser->Navigate(BuildQQAuthorizationUrl(GetQQClientId(), m_strCallbackUrl, m_strState));
  m_pm.SetTimer(m_pBrowser, TIMER_QX_QQ_POLL, 1000);
}

void CQQ_LoginDlg::ReadPage() {
  if (!m_pBrowser) return;
  CString location = m_pBrowser->GetLocationURL();
  if (!IsQQCallbackPage(location, m_strCallbackUrl, m_strState)) return;
  CString page = m_pBrowser->GetDocumentText();
  if (page.IsEmpty()) return;
  if (ParseLoginResult(page)) Close();
}

int CQQ_LoginDlg::ParseLoginResult(const CString& page) {
  QQLoginResult result;
  int found = ParseQQLoginPage(page, result);
  if (!result.openId.IsEmpty()) m_strOpenId = result.openId;
  if (found) m_strNickName = result.nickName;
  return found;
}

void CQQ_LoginDlg::Notify(DuiLib::TNotifyUI& msg) {
  if (!msg.pSender) return;
  if (msg.sType == DUI_MSGTYPE_CLICK && CString(msg.pSender->GetName()) == L"sysclose") {
    m_strOpenId.Empty();  // the user gave up
    Close();
  } else if (msg.sType == DUI_MSGTYPE_TIMER && msg.pSender == m_pBrowser) {
    ReadPage();
  }
}

LRESULT CQQ_LoginDlg::OnCreate() {
  CPageCallbackEx callback(&m_pm);
  m_pRoot = BuildDialogSkin(m_hWnd, m_pm, L"QQ_Login.xml", this, &callback);
  DuiLib::CControlUI* browser = m_pm.FindControl(L"QQie");
  m_pBrowser = browser ? static_cast<DuiLib::CActiveXUI*>(browser->GetInterface(DUI_CTR_ACTIVEX)) : nullptr;
  StartAuthorization();
  return 0;
}

LRESULT CQQ_LoginDlg::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case WM_CREATE: return OnCreate();
    case WM_DESTROY:
      if (m_pBrowser) m_pm.KillTimer(m_pBrowser, TIMER_QX_QQ_POLL);
      break;
    case WM_NCHITTEST: return AccountHitTest(m_pm, m_hWnd, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        m_strOpenId.Empty();
        Close();
        return 0;
      }
      break;
    default: break;
  }
  LRESULT result = 0;
  if (m_pm.MessageHandler(uMsg, wParam, lParam, result)) return result;
  return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CQQ_LoginDlg::OnFinalMessage(HWND) {}  // owned by Ask
