// The catalogue, content and push commands of CInterface2Net.

#include <memory>
#include <string>
#include <vector>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/download_file.h"
#include "net/interface2net.h"
#include "net/json_text.h"
#include "net/protocol_names.h"
#include "net/request_json.h"

using namespace proto;

namespace {

int ReleaseNumber() {
  CString text = GetReleaseChannel();
  return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
}

// The category ids joined by "|".
template <class T>
std::string JoinIds(const CArray<T*, T*>& categories) {
  std::string joined;
  for (const T* c : categories) {
    if (!joined.empty()) joined += '|';
    joined += std::to_string(c->Id);
  }
  return joined;
}

// One list item, read strictly into a row.
bool ReadRow(const Json::Value& item, CListNodeInfo& row) {
  if (!item.isObject()) return false;
  int id = 0, push = 0;
  std::string title, url, summary;
  if (!ReadInt(item, kId, id) || !ReadInt(item, kPush, push) || !ReadText(item, kTitle, title) ||
      !ReadText(item, kUrl, url) || !ReadText(item, kSummary, summary))
    return false;
  row.m_nId = id;
  row.m_nPush = push == 1 ? 1 : 0;
  row.m_strTitle = FromAnsi(title);
  row.m_strSummary = FromAnsi(summary);
  row.m_strUrl = FromAnsi(url);
  return true;
}

enum class PageIdRule { kNewsOrFaq, kPageInfoOnly };

// The rows and page ids of a news or Q&A page reply, built aside and handed over only whole.
int ParsePage(const CString& text, bool faqItems, bool news, PageIdRule rule, CListNodeInfoArray& rows,
              CUIntArray& pageIds) {
  Reply reply;
  if (!ParseReply(text, reply, false) || reply.rootStatus == 1) return 0;
  const Json::Value& data = reply.data();
  if (!data.isObject() && !data.isNull()) return 0;
  const Json::Value& items = Member(data, faqItems ? kFaqItems : kNewsItems);
  const Json::Value& pages = Member(data, kPageInfo);
  if ((!items.isArray() && !items.isNull()) || (!pages.isArray() && !pages.isNull())) return 0;

  std::vector<std::unique_ptr<CListNodeInfo>> newRows;
  for (const Json::Value& item : items) {
    auto row = std::make_unique<CListNodeInfo>();
    if (!ReadRow(item, *row)) return 0;
    newRows.push_back(std::move(row));
  }
  std::vector<UINT> newIds;
  if (rule == PageIdRule::kNewsOrFaq) {
    if (news) newIds.push_back(0);
    else if (!newRows.empty())  // Q&A: the last item's id; nothing when the page has no items
      newIds.push_back(static_cast<UINT>(newRows.back()->m_nId));
  }
  for (const Json::Value& page : pages) {
    int id = 0;
    if (!page.isObject() || !ReadInt(page, kId, id)) return 0;
    newIds.push_back(static_cast<UINT>(id));
  }
  for (auto& row : newRows) rows.Add(row.release());
  for (UINT id : newIds) pageIds.Add(id);
  return 1;
}

std::string EchoedType(const CString& text) {
  Json::Value root;
  std::string type;
  if (CInterface2Net::ParseJsonText(root, text) && root.isObject()) ReadText(root, kType, type);
  return type;
}

}  // namespace

int CInterface2Net::BuildSoftCategoryListRequest(CString& body, CString& address) {
  FinishRequest(FullEnvelope(kGetSoftCategoryList), body, address);
  return 1;
}

int CInterface2Net::BuildSoftByCategoryRequest(int categoryId, int secondCategoryId, CString& body, CString& address) {
  Json::Value root = EnvelopeWithSession(kGetSoftByCategory, "");
  Json::Value data(Json::objectValue);
  data[kCid] = categoryId;
  data[kSid] = secondCategoryId;
  data[kRelease] = ReleaseNumber();
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::BuildRecommendSoftRequest(CString& body, CString& address) {
  CArray<CQXCategorysList::CQXSecondCategoryInfo*, CQXCategorysList::CQXSecondCategoryInfo*> found;
  m_categorys.GetSecondCategorysOfSofts(OwnSoftIds(), found);
  std::string ids = JoinIds(found);
  Json::Value root = FullEnvelope(kGetRecommendSoft);
  Json::Value data(Json::objectValue);
  data[kSoftIds] = ids.empty() ? std::to_string(kNoDesktopCategory) : ids;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::BuildNewsRequest(int categoryId, int newsId, CString& body, CString& address) {
  Json::Value root = EnvelopeWithSession(kGetNews, "");
  Json::Value data(Json::objectValue);
  data[kCid] = categoryId;
  data[kCount] = kPageSize;
  data[kNewsId] = newsId;
  data[kRelease] = ReleaseNumber();
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::BuildFaqRequest(int categoryId, int itemId, int typeId, CString& body, CString& address) {
  Json::Value root = EnvelopeWithSession(kGetFaq, "");
  Json::Value data(Json::objectValue);
  data[kScid] = categoryId;
  data[kCount] = kPageSize;
  data[kNewsId] = itemId;
  data[kTypeId] = typeId;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::BuildFaqTypeRequest(int categoryId, CString& body, CString& address) {
  Json::Value root = Envelope(kGetFaqType);
  Json::Value data(Json::objectValue);
  data[kScid] = categoryId;
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::BuildSearchFaqRequest(int categoryId, const CString& key, CString& body, CString& address) {
  Json::Value root = EnvelopeWithSession(kSearchFaq, "");
  Json::Value data(Json::objectValue);
  data[kScid] = categoryId;
  data[kKey] = ToAnsi(key);
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::BuildPushRequest(CString& body, CString& address) {
  CArray<CQXCategorysList::CQXCategorysInfo*, CQXCategorysList::CQXCategorysInfo*> found;
  m_categorys.GetCategorysOfSofts(OwnSoftIds(), found);
  Json::Value root = EnvelopeWithSession(kGetPush, SessionIdOrEmpty());
  Json::Value data(Json::objectValue);
  data[kCid] = JoinIds(found);
  data[kNewsId] = GetPushNewsId();
  data[kRelease] = ReleaseNumber();
  root[kData] = data;
  FinishRequest(root, body, address);
  return 1;
}

int CInterface2Net::ParseFaqTypeReply(CUIntArray& ids, const CString& text, CStringArray& names) {
  Reply reply;
  if (!ParseReply(text, reply, false) || reply.rootStatus == 1) return 0;
  const Json::Value& data = reply.data();
  if (!data.isArray() && !data.isNull()) return 0;
  std::vector<std::pair<UINT, CString>> found;
  for (const Json::Value& entry : data) {
    std::string name;
    int id = 0;
    if (!entry.isObject() || !ReadText(entry, kName, name)) return 0;
    if (name.empty()) break;
    if (!ReadInt(entry, kId, id)) return 0;
    found.emplace_back(static_cast<UINT>(id), FromAnsi(name));
  }
  for (auto& [id, name] : found) {
    ids.Add(id);
    names.Add(name);
  }
  return 1;
}

int CInterface2Net::ParseListPageReply(const CString& text, CListNodeInfoArray& rows, CUIntArray& pageIds) {
  bool faq = IsReplyTo(EchoedType(text), kGetFaq);
  return ParsePage(text, faq, !faq, PageIdRule::kNewsOrFaq, rows, pageIds);
}

int CInterface2Net::ParseFaqPageReply(CListNodeInfoArray& rows, const CString& text, CUIntArray& pageIds) {
  std::string type = EchoedType(text);
  bool faq = IsReplyTo(type, kSearchFaq) || IsReplyTo(type, kGetFaq);
  return ParsePage(text, faq, false, PageIdRule::kPageInfoOnly, rows, pageIds);
}

int CInterface2Net::GetOwnSoftSecondCategorys(CStringArray& names, CUIntArray& ids) {
  CArray<CQXCategorysList::CQXSecondCategoryInfo*, CQXCategorysList::CQXSecondCategoryInfo*> found;
  m_categorys.GetSecondCategorysOfSofts(OwnSoftIds(), found);
  for (auto* c : found) {
    names.Add(c->Name);
    ids.Add(static_cast<UINT>(c->Id));
  }
  return found.IsEmpty() ? 0 : 1;
}

int CInterface2Net::GetOwnSoftCategorys(CStringArray& names, CUIntArray& ids) {
  CArray<CQXCategorysList::CQXCategorysInfo*, CQXCategorysList::CQXCategorysInfo*> found;
  m_categorys.GetCategorysOfSofts(OwnSoftIds(), found);
  for (auto* c : found) {
    names.Add(c->Name);
    ids.Add(static_cast<UINT>(c->Id));
  }
  return 1;
}

int CInterface2Net::GetAllSecondCategorys(CStringArray& names, CUIntArray& ids) {
  for (auto* first : m_categorys.m_arrCategory)
    for (auto* second : first->m_arrSecond) {
      if (second->Id == kNoDesktopCategory || second->Id == kUserToolsCategory) continue;
      names.Add(second->Name);
      ids.Add(static_cast<UINT>(second->Id));
    }
  return 1;
}

int CInterface2Net::FindSoftCategoryId(int softId, int& categoryId) {
  for (auto* first : m_categorys.m_arrCategory)
    for (auto* second : first->m_arrSecond)
      for (auto* soft : second->m_arrSoft)
        if (soft->id == softId) {
          categoryId = second->Id;
          return 1;
        }
  return 0;
}

const CSoftInfoArray* CInterface2Net::GetUserToolSoftList() {
  for (auto* first : m_categorys.m_arrCategory)
    for (auto* second : first->m_arrSecond)
      if (second->Id == kUserToolsCategory) return &second->m_arrSoft;
  return nullptr;
}

int CInterface2Net::LoadSoftCategoryListFile(CTabPageBase* receiver, CRequestManager* queue) {
  CString text;
  if (!ReadCachedReply(GetSoftCategoryListFilePath(), text)) text.Empty();
  m_categorys.SetRequestQueue(queue);
  int result = m_categorys.LoadCategoryList(receiver, text);
  m_categorys.SetRequestQueue(nullptr);
  return result;
}

int CInterface2Net::ReloadSoftCategoryListFile() {
  m_categorys.RemoveAll();
  return LoadSoftCategoryListFile(nullptr, nullptr);
}

int CInterface2Net::QueueMissingSoftLists(CTabPageBase* receiver, CRequestManager* queue, const CString& listText) {
  m_categorys.SetRequestQueue(queue);
  int queued = m_categorys.QueueMissingSoftLists(receiver, listText);
  m_categorys.SetRequestQueue(nullptr);
  return queued;
}

int CInterface2Net::DownloadSoftIcon(int softId, const CString& targetFile) {
  if (m_categorys.IsEmpty()) return 0;
  CString url;
  if (!m_categorys.FindSoftIcoUrl(softId, url) || url.IsEmpty()) return 0;
  return DownloadCatalogueIcon(url, targetFile) ? 1 : 0;
}
