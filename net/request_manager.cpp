#include "net/request_manager.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

bool Same(const CCommunInfo& a, int receiverCode, int subCode, const CString& name, const CString& url,
          const CString& body) {
  return a.m_nReceiverCode == receiverCode && a.m_nSubCode == subCode && a.m_strName == name && a.m_strUrl == url &&
         a.m_strBody == body;
}

// Standard Base64 (padding optional); false on any other character.
bool DecodeBase64(std::wstring_view text, std::string& out) {
  auto value = [](wchar_t c) -> int {
    if (c >= L'A' && c <= L'Z') return c - L'A';
    if (c >= L'a' && c <= L'z') return c - L'a' + 26;
    if (c >= L'0' && c <= L'9') return c - L'0' + 52;
    if (c == L'+') return 62;
    if (c == L'/') return 63;
    return -1;
  };
  out.clear();
  out.reserve(text.size() / 4 * 3 + 2);
  unsigned buffer = 0;
  int bits = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != L'='; ++i) {
    int v = value(text[i]);
    if (v < 0) return false;
    buffer = (buffer << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xff);
    }
  }
  for (; i < text.size(); ++i)
    if (text[i] != L'=') return false;
  return true;
}

// The members of a request's data that hold a password.
constexpr const char* kPasswordMembers[] = {proto::kPassword, proto::kOldPassword, proto::kNewPassword};

// False only when no member that carries a secret can be in the JSON text: there is no escape
// that could spell a name, no password member's name stands in it, and the session id's name
// stands only as an empty session id ("sessionid":"", as a request made logged out has it).
bool MayNameSecret(std::string_view json) {
  if (json.find('\\') != std::string_view::npos) return true;
  for (const char* name : kPasswordMembers)
    if (json.find(name) != std::string_view::npos) return true;
  const std::string_view session = proto::kSessionId;
  for (size_t at = json.find(session); at != std::string_view::npos; at = json.find(session, at + 1)) {
    // Without escapes a string holds no quote, so this is the name and the value that follows it.
    if (at == 0 || json[at - 1] != '"' || json.substr(at + session.size(), 4) != "\":\"\"") return true;
  }
  return false;
}

bool CarriesSecret(const Json::Value& root) {
  std::string session;
  if (proto::ReadText(root, proto::kSessionId, session) && !session.empty()) return true;
  const Json::Value& data = proto::Member(root, proto::kData);
  for (const char* key : kPasswordMembers)
    if (!proto::Member(data, key).isNull()) return true;
  return false;
}

}  // namespace

CString RequestBodyForLog(const CString& body) {
  // The body is the prefix and Base64, all ASCII: any other character fails the decoding.
  const std::wstring_view text(body.GetString());
  const std::string_view prefix = proto::kBodyPrefix;
  if (text.size() < prefix.size() || !std::equal(prefix.begin(), prefix.end(), text.begin())) return body;
  std::string json;
  if (!DecodeBase64(text.substr(prefix.size()), json) || !MayNameSecret(json)) return body;
  Json::Value root;
  if (!proto::ParseJson(json, root)) return body;
  return CarriesSecret(root) ? CString() : body;
}

CString RequestLogLine(const CString& url, const CString& body, int elapsedMs) {
  // Each text up to its first NUL, as a printf "%s" takes it.
  const std::wstring_view address(url.GetString());
  const CString logged = RequestBodyForLog(body);
  const std::wstring_view shown(logged.GetString());
  const std::wstring ms = std::to_wstring(elapsedMs);
  CString line;
  std::wstring& text = line.str();
  text.reserve(address.size() + shown.size() + ms.size() + 12);
  text += L"请求;";
  text += address;
  text += L':';
  text += shown;
  text += L" 费时:";
  text += ms;
  text += L"ms";
  return line;
}

CRequestInfo::~CRequestInfo() {
  for (CCommunInfo* c : m_arrCommunInfo) delete c;
}

CRequestManager::CRequestManager() = default;

CRequestManager::~CRequestManager() {
  for (CRequestInfo* batch : m_arrQueue) delete batch;
  for (CCommunInfo* c : m_arrCollection) delete c;
}

void CRequestManager::AddCommunInfo(int receiverCode, int subCode, const CString& name, const CString& url,
                                    const CString& body, CTabPageBase* receiver, int utf8) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const CRequestInfo* batch : m_arrQueue) {
    if (batch->m_pReceiver != receiver) continue;
    for (const CCommunInfo* c : batch->m_arrCommunInfo)
      if (Same(*c, receiverCode, subCode, name, url, body)) return;
  }
  auto* info = new CCommunInfo;
  info->m_nReceiverCode = receiverCode;
  info->m_nSubCode = subCode;
  info->m_strName = name;
  info->m_strUrl = url;
  info->m_strBody = body;
  info->m_bUtf8 = utf8;
  m_arrCollection.Add(info);
}

void CRequestManager::SubmitRequest(CTabPageBase* receiver) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_arrCollection.IsEmpty()) return;
    auto* batch = new CRequestInfo;
    batch->m_arrCommunInfo.Copy(m_arrCollection);
    batch->m_pReceiver = receiver;
    batch->m_bSuccess = 0;
    m_arrQueue.Add(batch);
    m_arrCollection.RemoveAll();
  }
  m_wake.Raise();
}

int CRequestManager::GetQueueLength() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_arrQueue.GetSize();
}

int CRequestManager::ProcessNextRequest() {
  CRequestInfo* batch = nullptr;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_arrQueue.IsEmpty()) return 0;
    batch = m_arrQueue.GetAt(0);
  }
  if (batch == nullptr) return 0;

  int result = 0;
  for (CCommunInfo* request : batch->m_arrCommunInfo) {
    if (IsStopRequested()) {
      result = 0;
      break;
    }
    DWORD start = GetTickCount();
    CInterface2Net* net = CInterface2Net::GetInstance();
    result =
        net ? net->SendServerRequest(request->m_strBody, request->m_strUrl, request->m_strReply, request->m_bUtf8 != 0)
            : 0;
    DWORD elapsed = GetTickCount() - start;
    WriteRunLog(RequestLogLine(request->m_strUrl, request->m_strBody, static_cast<int>(elapsed)), 100);
  }
  batch->m_bSuccess = result;

  // Out of the queue before it is handed over: after the post the batch belongs to the UI side.
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_arrQueue.RemoveAt(0);
  }
  HWND frame = m_hFrame.load();
  if (frame == nullptr || !PostMessageW(frame, WM_REQUEST_DONE, reinterpret_cast<WPARAM>(batch), 0))
    delete batch;  // nobody to deliver it to
  return 1;
}

void CRequestManager::RequestStop() {
  {
    // Under the lock, as a batch is queued: a wait that looked before it is sure to be woken.
    std::lock_guard<std::mutex> lock(m_lock);
    m_bStop.store(true);
  }
  m_wake.Raise();
  m_cancel->Cancel();
}

void CRequestManager::WaitForWork(bool justWorked) {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_bStop.load() || !m_arrQueue.IsEmpty()) return;
  }
  // A batch queued or a stop asked for after the look above raises the signal.
  const std::chrono::milliseconds poll(kIdlePollMs);
  if (justWorked) m_wake.WaitFor(poll, kSpinAfterWork);
  else m_wake.WaitFor(poll);
}

DWORD RequestWorkerProc(LPVOID param) {
  auto* holder = static_cast<CRequestManagerHolder*>(param);
  CRequestManager* manager = holder->m_pManager;
  win32::ScopedHttpCancellation cancellable(manager->GetCancellation());
  bool justWorked = false;
  while (!manager->IsStopRequested()) {
    if (manager->ProcessNextRequest() != 0) {
      justWorked = true;
      continue;
    }
    manager->WaitForWork(justWorked);
    justWorked = false;
  }
  return 0;
}

CRequestManagerHolder* CreateRequestManager(CRequestManagerHolder* holder) {
  holder->m_pManager = new CRequestManager;
  holder->m_hThread = CreateThread(nullptr, 0, RequestWorkerProc, holder, 0, nullptr);
  return holder;
}

void StopRequestManager(CRequestManagerHolder* holder) {
  if (holder == nullptr || holder->m_pManager == nullptr) return;
  holder->m_pManager->RequestStop();
  if (holder->m_hThread) {
    if (WaitForSingleObject(holder->m_hThread, CRequestManager::kStopWaitMs) != WAIT_OBJECT_0) {
      // Still inside an exchange that its cancel did not end: leave it the manager it uses.
      WriteRunLog(L"请求线程未能及时结束", 100);
      CloseHandle(holder->m_hThread);
      holder->m_hThread = nullptr;
      holder->m_pManager = nullptr;
      return;
    }
    CloseHandle(holder->m_hThread);
    holder->m_hThread = nullptr;
  }
  delete holder->m_pManager;
  holder->m_pManager = nullptr;
}
