// The commands of the request endpoint "/QXBOX/BoxRequest": one handler per "type", answering
// with the members and status values the client's reply parsers read. Requests and replies are
// handled here with UTF-8 texts; the transport converts from and to GBK.
#pragma once

#include "tools/devserver/accounts.h"
#include "tools/devserver/demo_data.h"

#include <json/value.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

class BoxEndpoint {
 public:
  // `baseUrl` ("http://127.0.0.1:PORT") prefixes every download and page address in replies.
  BoxEndpoint(const DemoData& data, AccountStore& accounts, std::string baseUrl);

  // The reply object for one decoded request object.
  Json::Value Handle(const Json::Value& request);

  // The reply for a request that could not be decoded (bad Base64, not JSON, no "type").
  static Json::Value Malformed(const std::string& why);

  // Feedback received so far (title, text), oldest first.
  std::vector<std::pair<std::string, std::string>> Feedback() const;

 private:
  Json::Value CategoryList() const;
  Json::Value SoftByCategory(const Json::Value& data) const;
  Json::Value RecommendSoft(const Json::Value& data) const;
  Json::Value News(const Json::Value& data) const;
  Json::Value Faq(const Json::Value& data) const;
  Json::Value FaqTypes(const Json::Value& data) const;
  Json::Value SearchFaq(const Json::Value& data) const;
  Json::Value Push(const Json::Value& data) const;
  Json::Value Login(const Json::Value& data);
  Json::Value QqLogin(const Json::Value& data);
  Json::Value Register(const Json::Value& data);
  Json::Value ResetPassword(const Json::Value& data);
  Json::Value ResendMail(const Json::Value& data);
  Json::Value UpdateUserInfo(const std::string& session, const Json::Value& data);
  Json::Value FeedbackCommand(const Json::Value& data);
  Json::Value CheckSession(const std::string& session) const;
  Json::Value UserInfo(const std::string& session) const;
  Json::Value CloudSpaceQuery(const std::string& session, const Json::Value& data);
  Json::Value UploadStatus(const std::string& session, const Json::Value& data);
  Json::Value DeleteCloudFile(const std::string& session, const Json::Value& data);

  Json::Value SoftJson(const SoftEntry& soft) const;
  Json::Value LoginReply(const Account& account, const std::string& session) const;
  std::string Url(const std::string& path) const { return baseUrl_ + "/" + path; }
  // A news item is out once its publishing delay has passed since the server started.
  bool IsPublished(const ListItem& item) const;

  const DemoData& data_;
  AccountStore& accounts_;
  std::string baseUrl_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  mutable std::mutex feedbackMutex_;
  std::vector<std::pair<std::string, std::string>> feedback_;
};

}  // namespace devserver
