#include "net/request_manager.h"

#include <chrono>
#include <string>

#include "core/settings.h"
#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "win32/codepage.h"
#include "win32/sync.h"
#include "win32/window.h"

namespace {

bool Same(const CCommunInfo& a, int receiverCode, int subCode, const CString& name, const CString& url,
          const CString& body) {
  return a.m_nReceiverCode == receiverCode && a.m_nSubCode == subCode && a.m_strName == name && a.m_strUrl == url &&
         a.m_strBody == body;
}

// Standard Base64 (padding optional); false on any other character.
bool DecodeBase64(const std::string& text, std::string& out) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  out.clear();
  unsigned buffer = 0;
  int bits = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] != '='; ++i) {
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
    if (text[i] != '=') return false;
  return true;
}

bool CarriesSecret(const Json::Value& root) {
  std::string session;
  if (proto::ReadText(root, proto::kSessionId, session) && !session.empty()) return true;
  const Json::Value& data = proto::Member(root, proto::kData);
  for (const char* key : {proto::kPassword, proto::kOldPassword, proto::kNewPassword})
    if (!proto::Member(data, key).isNull()) return true;
  return false;
}

}  // namespace

CString RequestBodyForLog(const CString& body) {
  std::string text = win32::WideToAnsi(body.GetString());
  const std::string prefix = proto::kBodyPrefix;
  if (text.compare(0, prefix.size(), prefix) != 0) return body;
  std::string json;
  Json::Value root;
  if (!DecodeBase64(text.substr(prefix.size()), json) || !proto::ParseJson(json, root)) return body;
  return CarriesSecret(root) ? CString() : body;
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
  m_wake.notify_one();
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
    CString line;
    line.Format(L"请求;%s:%s 费时:%dms", request->m_strUrl.GetString(),
                RequestBodyForLog(request->m_strBody).GetString(), static_cast<int>(elapsed));
    WriteRunLog(line, 100);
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
    std::lock_guard<std::mutex> lock(m_lock);
    m_bStop.store(true);
  }
  m_wake.notify_all();
  m_cancel->Cancel();
}

void CRequestManager::WaitForWork() {
  std::unique_lock<std::mutex> lock(m_lock);
  m_wake.wait_for(lock, std::chrono::milliseconds(kIdlePollMs),
                  [this] { return m_bStop.load() || !m_arrQueue.IsEmpty(); });
}

DWORD RequestWorkerProc(LPVOID param) {
  auto* holder = static_cast<CRequestManagerHolder*>(param);
  CRequestManager* manager = holder->m_pManager;
  win32::ScopedHttpCancellation cancellable(manager->GetCancellation());
  while (!manager->IsStopRequested()) {
    if (manager->ProcessNextRequest() == 0) manager->WaitForWork();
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
