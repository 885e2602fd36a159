// Web pages the server shows: the news, Q&A and software detail pages named by the "url" and
// "softinfourl" members of its replies, and the QQ log-in stand-in (the authorisation page and
// the maker's callback page that leaves the open id and nickname in a hidden element).
#pragma once

#include "tools/devserver/demo_data.h"
#include "tools/devserver/wire.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace devserver {

// "/pages/news/<id>.html", "/pages/faq/<id>.html", "/pages/soft/<id>.html"; nullopt otherwise.
std::optional<Reply> DetailPage(const DemoData& data, std::string_view path);

class QqOAuth {
 public:
  explicit QqOAuth(QqIdentity identity) : identity_(std::move(identity)) {}
  // "/oauth2.0/authorize?...&redirect_uri=<u>..." -> 302 to u with "code=<new code>";
  // "/QXBOX/QQCallback?code=<code>" -> the page with the hidden result. nullopt for other paths.
  std::optional<Reply> Handle(std::string_view path, std::string_view query);

 private:
  QqIdentity identity_;
  std::mutex mutex_;
  std::set<std::string> codes_;
};

// The raw value of `name` in a query ("a=1&b=2"), without any decoding.
std::optional<std::string> RawQueryValue(std::string_view query, std::string_view name);

}  // namespace devserver
