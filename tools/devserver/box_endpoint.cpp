#include "tools/devserver/box_endpoint.h"

#include <algorithm>
#include <cstdlib>

namespace devserver {
namespace {

constexpr int kPageSize = 12;
const char* const kSessionGone = "登录已失效，请重新登录";

// Request members, read leniently: the endpoint answers what it can make of them.
std::string Text(const Json::Value& data, const char* name) {
  const Json::Value& v = data.isObject() ? data[name] : Json::Value::nullSingleton();
  if (v.isString()) return v.asString();
  if (v.isIntegral()) return std::to_string(v.asLargestInt());
  return {};
}

long long Number(const Json::Value& data, const char* name) {
  const Json::Value& v = data.isObject() ? data[name] : Json::Value::nullSingleton();
  if (v.isIntegral()) return v.asLargestInt();
  if (v.isDouble()) return static_cast<long long>(v.asDouble());
  if (v.isString()) return std::strtoll(v.asCString(), nullptr, 10);
  return 0;
}

double Real(const Json::Value& data, const char* name) {
  const Json::Value& v = data.isObject() ? data[name] : Json::Value::nullSingleton();
  if (v.isNumeric()) return v.asDouble();
  if (v.isString()) return std::strtod(v.asCString(), nullptr);
  return 0;
}

Json::Value Accepted(Json::Value data) {
  Json::Value reply(Json::objectValue);
  reply["status"] = "0";
  reply["errorcode"] = "";
  reply["data"] = std::move(data);
  return reply;
}

Json::Value Refused(const std::string& message, const char* status = "1") {
  Json::Value reply(Json::objectValue);
  reply["status"] = status;
  reply["errorcode"] = message;
  Json::Value data(Json::objectValue);
  data["status"] = 1;
  data["errorinfo"] = message;
  reply["data"] = std::move(data);
  return reply;
}

Json::Value DataStatus(int status, const std::string& info) {
  Json::Value data(Json::objectValue);
  data["status"] = status;
  data["errorinfo"] = info;
  return data;
}

bool ContainsId(const std::string& joined, int id) {
  size_t start = 0;
  while (start <= joined.size()) {
    const size_t bar = joined.find('|', start);
    const std::string part = joined.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    if (!part.empty() && std::strtol(part.c_str(), nullptr, 10) == id) return true;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return false;
}

// One page of `items` (highest id first): the items below the page key (all for key 0), and the
// keys of pages 2, 3, ... (the id of the last item of the page before each).
void Page(const std::vector<const ListItem*>& items, long long key, const char* kind, const std::string& baseUrl,
          Json::Value& rows, Json::Value& pageinfo) {
  rows = Json::Value(Json::arrayValue);
  pageinfo = Json::Value(Json::arrayValue);
  for (const ListItem* item : items) {
    if (key != 0 && item->id >= key) continue;
    if (static_cast<int>(rows.size()) == kPageSize) break;
    Json::Value row(Json::objectValue);
    row["id"] = item->id;
    row["title"] = item->title;
    row["summary"] = item->summary;
    row["url"] = baseUrl + "/pages/" + kind + "/" + std::to_string(item->id) + ".html";
    row["push"] = item->push ? 1 : 0;
    rows.append(std::move(row));
  }
  for (size_t last = kPageSize; last < items.size(); last += kPageSize) {
    Json::Value entry(Json::objectValue);
    entry["id"] = items[last - 1]->id;
    pageinfo.append(std::move(entry));
  }
}

}  // namespace

BoxEndpoint::BoxEndpoint(const DemoData& data, AccountStore& accounts, std::string baseUrl)
    : data_(data), accounts_(accounts), baseUrl_(std::move(baseUrl)) {}

Json::Value BoxEndpoint::Malformed(const std::string& why) { return Refused(why); }

Json::Value BoxEndpoint::Handle(const Json::Value& request) {
  const std::string type = Text(request, "type");
  const std::string session = Text(request, "sessionid");
  const Json::Value& data =
      request.isObject() && request["data"].isObject() ? request["data"] : Json::Value::nullSingleton();
  Json::Value reply;
  if (type == "getsoftcategorylist") reply = CategoryList();
  else if (type == "GetSoftByCategory") reply = SoftByCategory(data);
  else if (type == "getrecommendSoft") reply = RecommendSoft(data);
  else if (type == "getnews") reply = News(data);
  else if (type == "getfaq") reply = Faq(data);
  else if (type == "getfaqtype") reply = FaqTypes(data);
  else if (type == "searchfaq") reply = SearchFaq(data);
  else if (type == "getpush") reply = Push(data);
  else if (type == "PostSoftInfo") reply = Accepted(Json::Value(Json::objectValue));
  else if (type == "login") reply = Login(data);
  else if (type == "qqlogin") reply = QqLogin(data);
  else if (type == "register") reply = Register(data);
  else if (type == "ResetPassWord") reply = ResetPassword(data);
  else if (type == "Resetemail") reply = ResendMail(data);
  else if (type == "UpdateUserInfo") reply = UpdateUserInfo(session, data);
  else if (type == "feedback") reply = FeedbackCommand(data);
  else if (type == "logout") {
    accounts_.Logout(session);
    reply = Accepted(Json::Value(Json::objectValue));
  } else if (type == "checksession") reply = CheckSession(session);
  else if (type == "getuserinfo") reply = UserInfo(session);
  else if (type == "CloudSpaceQuery") reply = CloudSpaceQuery(session, data);
  else if (type == "UploadStatus") reply = UploadStatus(session, data);
  else if (type == "deletecloudfile") reply = DeleteCloudFile(session, data);
  else reply = Refused("不支持的请求类型: " + type);
  reply["type"] = type;
  return reply;
}

Json::Value BoxEndpoint::CategoryList() const {
  Json::Value list(Json::arrayValue);
  for (const auto& first : data_.categories) {
    Json::Value f(Json::objectValue);
    f["Id"] = first.id;
    f["Name"] = first.name;
    Json::Value seconds(Json::arrayValue);
    for (const auto& second : first.seconds) {
      Json::Value s(Json::objectValue);
      s["Id"] = second.id;
      s["Name"] = second.name;
      seconds.append(std::move(s));
    }
    f["SecCategory"] = std::move(seconds);
    list.append(std::move(f));
  }
  return Accepted(std::move(list));
}

Json::Value BoxEndpoint::SoftJson(const SoftEntry& soft) const {
  Json::Value v(Json::objectValue);
  v["id"] = soft.id;
  v["name"] = soft.name;
  v["showname"] = soft.showname;
  v["ico"] = soft.ico;
  v["icourl"] = Url("icons/" + soft.ico);
  v["downcount"] = soft.downcount;
  v["updatetime"] = soft.updatetime;
  v["size"] = SizeText(soft.size);
  v["ver"] = soft.ver;
  v["url"] = Url(soft.file);
  v["softinfourl"] = Url("pages/soft/" + std::to_string(soft.id) + ".html");
  v["summary"] = soft.summary;
  return v;
}

Json::Value BoxEndpoint::SoftByCategory(const Json::Value& data) const {
  const long long cid = Number(data, "cid");
  const long long sid = Number(data, "sid");
  Json::Value list(Json::arrayValue);
  for (const auto& first : data_.categories) {
    if (first.id != cid) continue;
    for (const auto& second : first.seconds) {
      if (second.id != sid) continue;
      for (const auto& soft : second.software) {
        Json::Value v = SoftJson(soft);
        v["cateid"] = first.id;
        v["seccateid"] = second.id;
        list.append(std::move(v));
      }
    }
  }
  return Accepted(std::move(list));
}

Json::Value BoxEndpoint::RecommendSoft(const Json::Value& data) const {
  // Recommended software of the second-level categories the user already uses; all recommended
  // software when none is named ("999") or those categories recommend nothing.
  const std::string ids = Text(data, "softids");
  Json::Value list(Json::arrayValue);
  for (int pass = 0; pass < 2 && list.empty(); ++pass) {
    for (const auto& first : data_.categories)
      for (const auto& second : first.seconds) {
        if (pass == 0 && !ContainsId(ids, second.id)) continue;
        for (const auto& soft : second.software) {
          if (!soft.recommend) continue;
          Json::Value v = SoftJson(soft);
          list.append(std::move(v));
        }
      }
  }
  return Accepted(std::move(list));
}

Json::Value BoxEndpoint::News(const Json::Value& data) const {
  const long long cid = Number(data, "cid");
  std::vector<const ListItem*> items;
  for (const auto& item : data_.news)
    if ((cid == 0 || item.category == cid) && IsPublished(item)) items.push_back(&item);
  Json::Value answer(Json::objectValue);
  Page(items, Number(data, "newsid"), "news", baseUrl_, answer["newsitems"], answer["pageinfo"]);
  return Accepted(std::move(answer));
}

Json::Value BoxEndpoint::Faq(const Json::Value& data) const {
  const long long scid = Number(data, "scid");
  const long long typeId = Number(data, "typeid");
  std::vector<const ListItem*> items;
  for (const auto& item : data_.faq)
    if (item.category == scid && (typeId == 0 || item.typeId == typeId)) items.push_back(&item);
  Json::Value answer(Json::objectValue);
  Page(items, Number(data, "newsid"), "faq", baseUrl_, answer["faqitems"], answer["pageinfo"]);
  return Accepted(std::move(answer));
}

Json::Value BoxEndpoint::FaqTypes(const Json::Value& data) const {
  const long long scid = Number(data, "scid");
  Json::Value list(Json::arrayValue);
  for (const auto& type : data_.faqTypes) {
    const bool used = type.id == 0 || std::any_of(data_.faq.begin(), data_.faq.end(), [&](const ListItem& i) {
                        return i.category == scid && i.typeId == type.id;
                      });
    if (!used) continue;
    Json::Value v(Json::objectValue);
    v["name"] = type.name;
    v["id"] = type.id;
    list.append(std::move(v));
  }
  return Accepted(std::move(list));
}

Json::Value BoxEndpoint::SearchFaq(const Json::Value& data) const {
  const long long scid = Number(data, "scid");
  const std::string key = Text(data, "key");
  Json::Value rows(Json::arrayValue);
  if (!key.empty()) {
    for (const auto& item : data_.faq) {
      if (item.category != scid) continue;
      if (item.title.find(key) == std::string::npos && item.summary.find(key) == std::string::npos) continue;
      Json::Value row(Json::objectValue);
      row["id"] = item.id;
      row["title"] = item.title;
      row["summary"] = item.summary;
      row["url"] = Url("pages/faq/" + std::to_string(item.id) + ".html");
      row["push"] = 0;
      rows.append(std::move(row));
    }
  }
  Json::Value answer(Json::objectValue);
  answer["faqitems"] = std::move(rows);
  answer["pageinfo"] = Json::Value(Json::arrayValue);
  return Accepted(std::move(answer));
}

bool BoxEndpoint::IsPublished(const ListItem& item) const {
  return std::chrono::steady_clock::now() - started_ >= std::chrono::seconds(item.publishAfter);
}

Json::Value BoxEndpoint::Push(const Json::Value& data) const {
  // Pushed news newer than the last one the client has seen, oldest first.
  const long long seen = Number(data, "newsid");
  Json::Value list(Json::arrayValue);
  for (auto it = data_.news.rbegin(); it != data_.news.rend(); ++it) {
    if (!it->push || it->id <= seen || !IsPublished(*it)) continue;
    Json::Value v(Json::objectValue);
    v["id"] = it->id;
    v["title"] = it->title;
    v["summary"] = it->summary;
    v["url"] = Url("pages/news/" + std::to_string(it->id) + ".html");
    list.append(std::move(v));
  }
  return Accepted(std::move(list));
}

Json::Value BoxEndpoint::LoginReply(const Account& account, const std::string& session) const {
  Json::Value d = DataStatus(0, "");
  d["sessionid"] = session;
  d["AliKey"] = data_.storage.keyId;
  d["AliValue"] = data_.storage.keySecret;
  d["Directory"] = account.directory;
  d["bucketname"] = data_.storage.bucket;
  d["nickname"] = account.nickname;
  d["MaxSpace"] = account.maxSpace;
  d["usedspace"] = account.usedSpace;
  d["userid"] = account.userId;
  d["Fraction"] = account.fraction;
  return Accepted(std::move(d));
}

Json::Value BoxEndpoint::Login(const Json::Value& data) {
  std::string session;
  Account account;
  switch (accounts_.Login(Text(data, "user"), Text(data, "password"), session, account)) {
    case LoginResult::kOk: return LoginReply(account, session);
    case LoginResult::kNoSuchUser: return Accepted(DataStatus(1, "用户名不存在"));
    case LoginResult::kWrongPassword: return Accepted(DataStatus(2, "密码错误"));
    case LoginResult::kNotActivated: return Accepted(DataStatus(3, "用户未激活"));
  }
  return Refused("登录失败");
}

Json::Value BoxEndpoint::QqLogin(const Json::Value& data) {
  const std::string openId = Text(data, "user");
  if (openId.empty()) return Accepted(DataStatus(4, "QQ授权信息无效，请重新授权"));
  Account account;
  const std::string session = accounts_.LoginQq(openId, Text(data, "nickname"), account);
  return LoginReply(account, session);
}

Json::Value BoxEndpoint::Register(const Json::Value& data) {
  switch (accounts_.Register(Text(data, "user"), Text(data, "password"), Text(data, "nickname"))) {
    case RegisterResult::kCreated: return Accepted(DataStatus(0, "注册成功，验证邮件已发送到您的邮箱"));
    case RegisterResult::kInvalid: return Accepted(DataStatus(1, "邮箱格式不正确或密码少于6个字符"));
    case RegisterResult::kTaken: return Accepted(DataStatus(1, "该邮箱已被注册，请直接登录"));
    case RegisterResult::kPendingResent: return Accepted(DataStatus(2, "该邮箱已注册但未激活，验证邮件已重新发送"));
  }
  return Refused("注册失败");
}

Json::Value BoxEndpoint::ResetPassword(const Json::Value& data) {
  if (!accounts_.ResetPassword(Text(data, "user"))) return Accepted(DataStatus(1, "用户名不存在"));
  return Accepted(DataStatus(0, "新密码已发送到您的邮箱，请查收"));
}

Json::Value BoxEndpoint::ResendMail(const Json::Value& data) {
  switch (accounts_.ResendActivation(Text(data, "user"))) {
    case ResendResult::kSent: return Accepted(DataStatus(0, "验证邮件已重新发送，请查收"));
    case ResendResult::kNoSuchUser: return Accepted(DataStatus(1, "用户名不存在"));
    case ResendResult::kAlreadyActive: return Accepted(DataStatus(2, "邮箱已通过验证，请登录"));
  }
  return Refused("发送失败");
}

Json::Value BoxEndpoint::UpdateUserInfo(const std::string& session, const Json::Value& data) {
  switch (accounts_.Update(session, Text(data, "oldpassword"), Text(data, "newpassword"), Text(data, "nickname"))) {
    case AccountStore::UpdateResult::kOk: return Accepted(DataStatus(0, "修改成功"));
    case AccountStore::UpdateResult::kNoSession: return Refused(kSessionGone);
    case AccountStore::UpdateResult::kWrongOldPassword: return Accepted(DataStatus(2, "原密码错误"));
    case AccountStore::UpdateResult::kInvalid: return Accepted(DataStatus(3, "新密码不能少于6个字符"));
  }
  return Refused("修改失败");
}

Json::Value BoxEndpoint::FeedbackCommand(const Json::Value& data) {
  const std::string text = Text(data, "context");
  if (text.empty()) return Refused("反馈内容不能为空");
  std::lock_guard lock(feedbackMutex_);
  feedback_.emplace_back(Text(data, "title"), text);
  return Accepted(Json::Value(Json::objectValue));
}

std::vector<std::pair<std::string, std::string>> BoxEndpoint::Feedback() const {
  std::lock_guard lock(feedbackMutex_);
  return feedback_;
}

Json::Value BoxEndpoint::CheckSession(const std::string& session) const {
  if (!accounts_.BySession(session)) return Refused(kSessionGone);
  return Accepted(Json::Value(Json::objectValue));
}

Json::Value BoxEndpoint::UserInfo(const std::string& session) const {
  const auto account = accounts_.BySession(session);
  if (!account) return Refused(kSessionGone, "01");
  Json::Value d(Json::objectValue);
  d["usedspace"] = account->usedSpace;
  d["MaxSpace"] = account->maxSpace;
  d["nickname"] = account->nickname;
  d["userid"] = account->userId;
  d["Fraction"] = account->fraction;
  return Accepted(std::move(d));
}

Json::Value BoxEndpoint::CloudSpaceQuery(const std::string& session, const Json::Value& data) {
  const Booking booking = accounts_.BookUpload(session, Real(data, "filesize"));
  if (booking.result == Booking::kNoSession) return Refused(kSessionGone);
  Json::Value d = booking.result == Booking::kBooked ? DataStatus(0, "") : DataStatus(1, "云空间不足");
  d["fileid"] = booking.fileId;
  d["maxspace"] = booking.maxSpace;
  d["usedspace"] = booking.usedSpace;
  return Accepted(std::move(d));
}

Json::Value BoxEndpoint::UploadStatus(const std::string& session, const Json::Value& data) {
  if (!accounts_.BySession(session)) return Refused(kSessionGone);
  double used = 0;
  if (!accounts_.FinishUpload(session, Text(data, "fileid"), Text(data, "status") == "Ok", used))
    return Accepted(DataStatus(1, "文件不存在"));
  Json::Value d = DataStatus(0, "");
  d["usedspace"] = used;
  return Accepted(std::move(d));
}

Json::Value BoxEndpoint::DeleteCloudFile(const std::string& session, const Json::Value& data) {
  double maxSpace = 0;
  double used = 0;
  if (!accounts_.ReleaseSpace(session, Real(data, "filesize"), maxSpace, used)) return Refused(kSessionGone);
  Json::Value d = DataStatus(0, "");
  d["maxspace"] = maxSpace;
  d["usedspace"] = used;
  return Accepted(std::move(d));
}

}  // namespace devserver
