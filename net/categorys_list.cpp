#include "net/categorys_list.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "core/general_helpers.h"
#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "net/reply_limits.h"
#include "net/request_json.h"
#include "net/request_manager.h"
#include "win32/codepage.h"
#include "win32/files.h"

namespace {

using Second = CQXCategorysList::CQXSecondCategoryInfo;
using First = CQXCategorysList::CQXCategorysInfo;
using Soft = CQXCategorysList::CQX_SimSoftInfo;

constexpr char kCateId[] = "cateid";
constexpr char kSecCateId[] = "seccateid";
constexpr char kSecCategory[] = "SecCategory";
constexpr char kUpperName[] = "Name";
constexpr char kUpperId[] = "Id";

template <class T>
void DeleteAll(CArray<T*, T*>& items) {
  for (T* item : items) delete item;
  items.RemoveAll();
}

// A member that is a JSON signed integer in the 32-bit range; a quoted number, a real, a
// boolean or null is not one.
bool StrictInt(const Json::Value& object, const char* key, int& out) {
  const Json::Value& v = proto::Member(object, key);
  if (v.type() != Json::intValue || !v.isInt()) return false;
  out = v.asInt();
  return true;
}

bool StrictText(const Json::Value& object, const char* key, CString& out) {
  const Json::Value& v = proto::Member(object, key);
  if (v.type() != Json::stringValue) return false;
  out = proto::FromAnsi(v.asString());
  return true;
}

// One entry with its twelve keys, tested in the order of the record.
bool ReadSoft(const Json::Value& e, Soft& s) {
  return StrictText(e, "name", s.name) && StrictInt(e, "id", s.id) && StrictText(e, "showname", s.showname) &&
         StrictText(e, "ico", s.ico) && StrictText(e, "icourl", s.icourl) && StrictInt(e, "downcount", s.downcount) &&
         StrictText(e, "updatetime", s.updatetime) && StrictText(e, "size", s.size) && StrictText(e, "ver", s.ver) &&
         StrictText(e, "url", s.url) && StrictText(e, "softinfourl", s.softinfourl) &&
         StrictText(e, "summary", s.summary);
}

// Appends the entries of a "data" array; 0 at the first malformed one.
int ParseSoftEntries(const Json::Value& data, Second& into) {
  if (!data.isArray()) return 1;
  for (const Json::Value& e : data) {
    auto soft = std::make_unique<Soft>();
    if (!ReadSoft(e, *soft)) return 0;
    into.m_arrSoft.Add(soft.release());
  }
  return 1;
}

// Appends the categories of a "data" array; `fill` completes each second-level record. 0 at the
// first malformed element: the first-level record in progress is dropped.
int ParseCategories(const Json::Value& data, CArray<First*, First*>& into,
                    const std::function<void(Second&, int firstId)>& fill) {
  if (!data.isArray()) return 1;
  for (const Json::Value& e : data) {
    auto first = std::make_unique<First>();
    if (!StrictText(e, kUpperName, first->Name) || !StrictInt(e, kUpperId, first->Id)) return 0;
    for (const Json::Value& s : proto::Member(e, kSecCategory)) {
      auto second = std::make_unique<Second>();
      if (!StrictText(s, kUpperName, second->Name) || !StrictInt(s, kUpperId, second->Id)) return 0;
      if (fill) fill(*second, first->Id);
      first->m_arrSecond.Add(second.release());
    }
    into.Add(first.release());
  }
  return 1;
}

bool ParseCached(const CString& text, proto::Reply& reply) { return !text.IsEmpty() && proto::ParseReply(text, reply); }

CString PairName(int firstId, int secondId) {
  CString name;
  name.Format(L"%d_%d", firstId, secondId);
  return name;
}

CString SoftInfoDir() {
  CString dir = GetUserDataDir() + L"SoftInfo";
  CreateDirectoryW(dir.GetString(), nullptr);
  return dir + L"\\";
}

}  // namespace

CQXCategorysList::CQXSecondCategoryInfo::~CQXSecondCategoryInfo() { DeleteAll(m_arrSoft); }
CQXCategorysList::CQXCategorysInfo::~CQXCategorysInfo() { DeleteAll(m_arrSecond); }
CQXCategorysList::~CQXCategorysList() { RemoveAll(); }
void CQXCategorysList::RemoveAll() { DeleteAll(m_arrCategory); }

bool ReadCachedReply(const CString& path, CString& text) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(win32::ToSystemPath(path.GetString()), error);
  if (error || size > kMaxCachedCatalogueBytes) return false;
  return ReadTextFile(path, text);
}

CString GetSoftCategoryListFilePath() { return GetUserDataDir() + L"SoftInfo\\AllSoftListInfo.xml"; }

CString GetSoftListFilePath(int firstId, int secondId) {
  CString path;
  path.Format(L"%sSoftInfo\\AllSoftListInfo_%d_%d.xml", GetUserDataDir().GetString(), firstId, secondId);
  return path;
}

void CQXCategorysList::QueueRequest(CTabPageBase* receiver, const CString& name, const CString& body,
                                    const CString& url) {
  if (!m_pRequestQueue) return;
  m_pRequestQueue->AddCommunInfo(kCatalogueReceiverCode, 0, name, url, body, receiver, 0);
  m_pRequestQueue->SubmitRequest(receiver);
}

int CQXCategorysList::LoadCategoryList(CTabPageBase* receiver, const CString& text) {
  if (m_pRequestQueue) {
    CString body, url;
    if (CInterface2Net* net = CInterface2Net::GetInstance(); net && net->BuildSoftCategoryListRequest(body, url))
      QueueRequest(receiver, CString(proto::kGetSoftCategoryList), body, url);
  }
  proto::Reply reply;
  if (!ParseCached(text, reply)) return 1;
  return ParseCategories(reply.data(), m_arrCategory, [this, receiver](Second& second, int firstId) {
    LoadSoftList(second.Id, firstId, receiver, &second);
  });
}

void CQXCategorysList::QueueSoftListRequest(int firstId, int secondId, CTabPageBase* receiver) {
  if (!m_pRequestQueue) return;
  CString body, url;
  if (CInterface2Net* net = CInterface2Net::GetInstance();
      net && net->BuildSoftByCategoryRequest(firstId, secondId, body, url))
    QueueRequest(receiver, PairName(firstId, secondId), body, url);
}

int CQXCategorysList::LoadSoftList(int secondId, int firstId, CTabPageBase* receiver, CQXSecondCategoryInfo* record) {
  QueueSoftListRequest(firstId, secondId, receiver);
  if (!record) return 0;
  CString text;
  if (!ReadCachedReply(GetSoftListFilePath(firstId, secondId), text)) return 1;
  proto::Reply reply;
  if (!ParseCached(text, reply)) return 1;
  return ParseSoftEntries(reply.data(), *record);
}

bool CQXCategorysList::HoldsPair(int firstId, int secondId) const {
  for (const auto* first : m_arrCategory)
    if (first->Id == firstId)
      for (const auto* second : first->m_arrSecond)
        if (second->Id == secondId) return true;
  return false;
}

int CQXCategorysList::QueueMissingSoftLists(CTabPageBase* receiver, const CString& listText) {
  proto::Reply reply;
  if (!m_pRequestQueue || !ParseCached(listText, reply)) return 0;
  int queued = 0;
  CArray<First*, First*> parsed;
  ParseCategories(reply.data(), parsed, [&](Second& second, int firstId) {
    if (HoldsPair(firstId, second.Id)) return;
    QueueSoftListRequest(firstId, second.Id, receiver);
    ++queued;
  });
  DeleteAll(parsed);
  return queued;
}

int CQXCategorysList::GetSecondCategorysOfSofts(const std::vector<int>& softIds,
                                                CArray<CQXSecondCategoryInfo*, CQXSecondCategoryInfo*>& out) const {
  std::set<int> seen;
  for (int softId : softIds)
    for (auto* first : m_arrCategory)
      for (auto* second : first->m_arrSecond) {
        bool lists = std::any_of(second->m_arrSoft.begin(), second->m_arrSoft.end(),
                                 [softId](const CQX_SimSoftInfo* s) { return s->id == softId; });
        if (lists && seen.insert(second->Id).second) out.Add(second);
      }
  // Stable insertion sort by ascending id.
  for (int i = 1; i < out.GetSize(); ++i) {
    CQXSecondCategoryInfo* moving = out[i];
    int j = i - 1;
    while (j >= 0 && out[j]->Id > moving->Id) {
      out[j + 1] = out[j];
      --j;
    }
    out[j + 1] = moving;
  }
  return 1;
}

int CQXCategorysList::GetCategorysOfSofts(const std::vector<int>& softIds,
                                          CArray<CQXCategorysInfo*, CQXCategorysInfo*>& out) const {
  std::set<int> seen;
  for (int softId : softIds)
    for (auto* first : m_arrCategory) {
      bool lists = false;
      for (auto* second : first->m_arrSecond)
        for (auto* soft : second->m_arrSoft) lists = lists || soft->id == softId;
      if (lists && seen.insert(first->Id).second) out.Add(first);
    }
  return 1;
}

const CQXCategorysList::CQX_SimSoftInfo* CQXCategorysList::FindSoft(int softId) const {
  for (const auto* first : m_arrCategory)
    for (const auto* second : first->m_arrSecond)
      for (const auto* soft : second->m_arrSoft)
        if (soft->id == softId) return soft;
  return nullptr;
}

int CQXCategorysList::FindSoftIcoUrl(int softId, CString& out) const {
  const auto* soft = FindSoft(softId);
  if (!soft) return 0;
  out = soft->icourl;
  return 1;
}

int CQXCategorysList::FindSoftIco(int softId, CString& out) const {
  const auto* soft = FindSoft(softId);
  if (!soft) return 0;
  out = soft->ico;
  return 1;
}

namespace {

// Writes the reply to its cache file atomically; whether the text there changed.
CategoryReplyStored WriteReply(const CString& path, const CString& reply, bool categoryList) {
  CString before;
  const bool had = ReadCachedReply(path, before);
  SoftInfoDir();
  CategoryReplyStored outcome;
  outcome.categoryList = categoryList;
  outcome.stored = WriteTextFile(path, reply) != 0;
  // Read back the way the tree reads it: the file holds ANSI text.
  CString after;
  outcome.changed = outcome.stored && (!had || !ReadCachedReply(path, after) || after != before);
  return outcome;
}

}  // namespace

CategoryReplyStored StoreCategoryReply(const CCommunInfo& exchange) {
  proto::Reply reply;
  if (!proto::ParseReply(exchange.m_strReply, reply) || reply.rootStatus == 1) return {};
  std::string type;
  if (!proto::ReadText(reply.root, proto::kType, type)) return {};
  const Json::Value& data = reply.data();
  if (proto::IsReplyTo(type, proto::kGetSoftCategoryList)) {
    CArray<First*, First*> check;
    int whole = data.isArray() && ParseCategories(data, check, nullptr);
    DeleteAll(check);
    if (!whole) return {};
    return WriteReply(GetSoftCategoryListFilePath(), exchange.m_strReply, true);
  }
  if (!data.isArray() || data.empty()) return {};
  int firstId = 0, secondId = 0;
  if (!StrictInt(data[0], kCateId, firstId) || !StrictInt(data[0], kSecCateId, secondId)) return {};
  // The request names the pair it asked for; a reply for another pair must not overwrite that
  // pair's cache.
  if (!exchange.m_strName.IsEmpty() && exchange.m_strName != PairName(firstId, secondId)) return {};
  Second check;
  if (!ParseSoftEntries(data, check)) return {};
  return WriteReply(GetSoftListFilePath(firstId, secondId), exchange.m_strReply, false);
}

int SaveCategoryReply(const CCommunInfo& exchange) { return StoreCategoryReply(exchange).stored ? 1 : 0; }
