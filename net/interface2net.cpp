/*
 * Builds server addresses from msgs.ini, turns JSON into request bodies and back, and sends
 * requests for the single CInterface2Net object. That object also keeps the logged-in user's
 * record and a source of software ids. Each piece of shared state has its own mutex, held only to
 * copy or swap a value, so no request, callback or destructor of the object runs under one.
 */
#include "net/interface2net.h"

#include <memory>

#include "core/encoding.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "net/qx_winhttp.h"
#include "win32/codepage.h"

namespace {

std::mutex gInstanceLock;
CInterface2Net* gInstance = nullptr;
// Set by DeleteInstance so that a late GetInstance call returns null instead of creating a new
// object; callers must expect null.
bool gClosed = false;

std::mutex gTransportLock;
CInterface2Net::Transport gTransport;

CString ReadUrlKey(const wchar_t* key) {
  CString value;
  if (!ReadIniString(L"Url", GetMsgsIniPath(), value, key)) value.Empty();
  return value;
}

}  // namespace

CString GetReleaseChannel() {
  CString value;
  if (!ReadIniString(L"SysConfig", GetMsgsIniPath(), value, L"Release")) value.Empty();
  return value;
}

CString GetUpdateConfigUrl() {
  CString host = ReadUrlKey(L"host");
  if (host.IsEmpty()) return CString();
  CString port = ReadUrlKey(L"port");
  CString url = L"http://" + host;
  if (!port.IsEmpty()) url += L":" + port;
  return url + proto::kUpdateConfigPath;
}

CInterface2Net* CInterface2Net::GetInstance() {
  std::lock_guard<std::mutex> lock(gInstanceLock);
  if (gInstance == nullptr && !gClosed) gInstance = new CInterface2Net();
  return gInstance;
}

void CInterface2Net::DeleteInstance() {
  CInterface2Net* doomed = nullptr;
  {
    std::lock_guard<std::mutex> lock(gInstanceLock);
    doomed = gInstance;
    gInstance = nullptr;
    gClosed = true;
  }
  // Deleted after the lock is released because the destructor may log out; a GetInstance call
  // during that time returns null rather than waiting.
  delete doomed;
}

void CInterface2Net::ReopenForTesting() {
  std::lock_guard<std::mutex> lock(gInstanceLock);
  gClosed = false;
}

void CInterface2Net::SetTransport(Transport transport) {
  std::lock_guard<std::mutex> lock(gTransportLock);
  gTransport = std::move(transport);
}

CInterface2Net::~CInterface2Net() {
  // Logging out comes first, while the user's record is still installed.
  if (GetLoginUserInfo()) Logout();
  InstallLoginUserInfo(nullptr);
}

CString CInterface2Net::GetServerUrl() {
  CString host = ReadUrlKey(L"host");
  if (host.IsEmpty()) {
    static std::once_flag logged;
    // Reported once per process, as every later call with no host would log the same line again.
    std::call_once(logged, [] { WriteRunLog(L"msgs.ini: [Url] host is missing; no server request is sent", 123); });
    return CString();
  }
  CString port = ReadUrlKey(L"port");
  CString url;
  if (!port.IsEmpty()) url.Format(L"http://%s:%s/QXBOX/BoxRequest", host.GetString(), port.GetString());
  else url.Format(L"http://%s/QXBOX/BoxRequest", host.GetString());
  return url;
}

// The JSON bytes are encoded as they are and only the Base64 text is widened. If no buffer comes
// back, body is empty, yet the result is still 1.
int CInterface2Net::JsonValueToBase64(const Json::Value& value, CString& body) {
  std::string text = proto::WriteJson(value);
  char* encoded = nullptr;
  Base64EncodeToBuffer(reinterpret_cast<const unsigned char*>(text.data()), text.size(), &encoded);
  body = encoded ? CString(win32::AnsiToWide(encoded).c_str()) : CString();
  delete[] encoded;
  return 1;
}

bool CInterface2Net::ParseJsonText(Json::Value& value, const CString& reply) {
  return proto::ParseJson(win32::WideToAnsi(reply.GetString()), value);
}

int CInterface2Net::SendServerRequest(const CString& body, const CString& url, CString& reply, bool utf8) {
  if (url.IsEmpty()) return 0;  // no server configured
  Transport transport;
  {
    std::lock_guard<std::mutex> lock(gTransportLock);
    // Works on a copy, so a slow request does not block SetTransport, and replacing the transport
    // does not disturb a call in progress.
    transport = gTransport;
  }
  if (transport) return transport(body, url, reply, utf8);
  CQXWinHTTP client;
  return client.SendRequest(reply, url, body, utf8);
}

std::shared_ptr<CLoginUserInfo> CInterface2Net::GetLoginUserInfo() const {
  std::lock_guard<std::mutex> lock(m_userLock);
  return m_pUserInfo;
}

void CInterface2Net::InstallLoginUserInfo(std::shared_ptr<CLoginUserInfo> record) {
  std::shared_ptr<CLoginUserInfo> old;
  {
    std::lock_guard<std::mutex> lock(m_userLock);
    // Moving the old record out keeps its destructor from running under m_userLock, where a call
    // back to GetLoginUserInfo would lock the mutex twice.
    old = std::move(m_pUserInfo);
    m_pUserInfo = std::move(record);
  }
  // `old` is released here, outside the lock; readers that still hold it keep it alive.
}

std::string CInterface2Net::SessionIdOrEmpty() const {
  // The local shared_ptr keeps the record alive during the call even if another thread installs a
  // new one.
  auto user = GetLoginUserInfo();
  return user ? user->GetSessionId() : std::string();
}

void CInterface2Net::SetOwnSoftIdsProvider(std::function<std::vector<int>()> provider) {
  std::lock_guard<std::mutex> lock(m_providerLock);
  m_ownSoftIds = std::move(provider);
}

std::vector<int> CInterface2Net::OwnSoftIds() const {
  std::function<std::vector<int>()> provider;
  {
    std::lock_guard<std::mutex> lock(m_providerLock);
    provider = m_ownSoftIds;
  }
  // Called without the lock, so the provider may itself use this object; without a provider the
  // list is empty.
  return provider ? provider() : std::vector<int>();
}
