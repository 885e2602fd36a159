#include "net/run_soft_info.h"

#include <mutex>
#include <string>

#include "core/settings.h"
#include "net/interface2net.h"
#include "net/protocol_names.h"
#include "net/qx_winhttp.h"
#include "net/reply_limits.h"
#include "net/request_json.h"

using namespace proto;

namespace {

std::mutex gInstanceLock;
CQXBoxRunSoftInfoOpr* gInstance = nullptr;
bool gClosed = false;

Json::Value WriteCounts(const CQXBoxRunSoftInfoOpr::CIdCounts& counts, const char* idName) {
  if (counts.m_arrId.IsEmpty()) return Json::Value();  // null, not an empty array
  Json::Value list(Json::arrayValue);
  for (int i = 0; i < counts.m_arrId.GetSize(); ++i) {
    Json::Value entry(Json::objectValue);
    entry[idName] = Json::UInt(counts.m_arrId[i]);
    entry[kCount] = Json::UInt(counts.m_arrCount[i]);
    list.append(entry);
  }
  return list;
}

}  // namespace

void CQXBoxRunSoftInfoOpr::CIdCounts::AddIdCount(UINT id) {
  for (int i = 0; i < m_arrId.GetSize(); ++i)
    if (m_arrId[i] == id) {
      m_arrCount[i] = m_arrCount[i] + 1;
      return;
    }
  m_arrId.Add(id);
  m_arrCount.Add(1);
}

void CQXBoxRunSoftInfoOpr::CIdCounts::RemoveAll() {
  m_arrId.RemoveAll();
  m_arrCount.RemoveAll();
}

CQXBoxRunSoftInfoOpr* CQXBoxRunSoftInfoOpr::GetInstance() {
  std::lock_guard<std::mutex> lock(gInstanceLock);
  if (gInstance == nullptr && !gClosed) gInstance = new CQXBoxRunSoftInfoOpr();
  return gInstance;
}

void CQXBoxRunSoftInfoOpr::DeleteInstance() {
  CQXBoxRunSoftInfoOpr* doomed = nullptr;
  {
    std::lock_guard<std::mutex> lock(gInstanceLock);
    doomed = gInstance;
    gInstance = nullptr;
    gClosed = true;
  }
  delete doomed;
}

void CQXBoxRunSoftInfoOpr::ReopenForTesting() {
  std::lock_guard<std::mutex> lock(gInstanceLock);
  gClosed = false;
}

CQXBoxRunSoftInfoOpr::CQXBoxRunSoftInfoOpr() { InitializeCriticalSection(&m_lock); }

CQXBoxRunSoftInfoOpr::~CQXBoxRunSoftInfoOpr() {
  CString body, reply;
  MakePostSoftInfo(body);
  // Sent as the program ends: a server that trickles its answer must not hold the end.
  CQXWinHTTP::ScopedExchangeTimeout bounded(kFinalReportTimeoutMs);
  if (CInterface2Net* net = CInterface2Net::GetInstance())
    net->SendServerRequest(body, CInterface2Net::GetServerUrl(), reply, false);
  DeleteCriticalSection(&m_lock);
}

void CQXBoxRunSoftInfoOpr::AddSoftRun(int id) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  m_softRun.AddIdCount(static_cast<UINT>(id));
}

void CQXBoxRunSoftInfoOpr::AddSoftDown(int id) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  m_softDown.AddIdCount(static_cast<UINT>(id));
}

void CQXBoxRunSoftInfoOpr::AddPushSoftDown(int id) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  m_pushSoftDown.AddIdCount(static_cast<UINT>(id));
}

void CQXBoxRunSoftInfoOpr::AddQuestionUse(int id) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  m_questionUse.AddIdCount(static_cast<UINT>(id));
}

void CQXBoxRunSoftInfoOpr::AddNewsUse(int id) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  m_newsUse.AddIdCount(static_cast<UINT>(id));
}

void CQXBoxRunSoftInfoOpr::AddFileExt(const CString& extension) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  for (const CString& known : m_arrFileExt)
    if (known == extension) return;
  m_arrFileExt.Add(extension);
}

Json::Value CQXBoxRunSoftInfoOpr::WriteSoftCounts(const CIdCounts& counts) {
  return WriteCounts(counts, kSecCategoryId);
}
Json::Value CQXBoxRunSoftInfoOpr::WriteQuestionCounts(const CIdCounts& counts) { return WriteCounts(counts, kFaqId); }
Json::Value CQXBoxRunSoftInfoOpr::WriteNewsCounts(const CIdCounts& counts) { return WriteCounts(counts, kNewsId); }

Json::Value CQXBoxRunSoftInfoOpr::WriteFileExts() const {
  CString joined;
  for (int i = 0; i < m_arrFileExt.GetSize(); ++i) {
    if (i > 0) joined += L"|";
    joined += m_arrFileExt[i];
  }
  Json::Value exts(Json::objectValue);
  exts[kExe] = ToAnsi(joined);
  return exts;
}

int CQXBoxRunSoftInfoOpr::MakePostSoftInfo(CString& body) {
  CQXRITICAL_SECTION_Lock g(&m_lock);
  Json::Value root = Envelope(kPostSoftInfo);
  Json::Value data(Json::objectValue);
  data[kSoftRunInfo] = WriteSoftCounts(m_softRun);
  data[kSoftDownInfo] = WriteSoftCounts(m_softDown);
  data[kRecommendSoftDownInfo] = WriteSoftCounts(m_pushSoftDown);
  data[kFaqClickInfo] = WriteQuestionCounts(m_questionUse);
  data[kNewsClickInfo] = WriteNewsCounts(m_newsUse);
  data[kFileExe] = WriteFileExts();
  std::shared_ptr<CLoginUserInfo> user;
  if (CInterface2Net* net = CInterface2Net::GetInstance()) user = net->GetLoginUserInfo();
  data[kUserId] = user ? Json::UInt(user->GetUserId()) : Json::UInt(0);
  root[kData] = data;
  CString address;
  FinishRequest(root, body, address);
  m_softRun.RemoveAll();
  m_softDown.RemoveAll();
  m_pushSoftDown.RemoveAll();
  m_questionUse.RemoveAll();
  m_newsUse.RemoveAll();
  m_arrFileExt.RemoveAll();
  return 1;
}
