/*
 * Makes the HTML answers for detail pages and for the two steps of the QQ log-in. DetailPage turns
 * a path into an id and looks it up in the demo data. QqOAuth::Handle first issues a code in a
 * redirect and later accepts that code once at the callback; the set of open codes is shared
 * between threads and guarded by its mutex. Both return nullopt for paths they do not know, so a
 * caller can try them in turn.
 */
#include "tools/devserver/pages.h"

#include "tools/devserver/accounts.h"
#include "tools/devserver/text_codec.h"

#include <charconv>

namespace devserver {
namespace {

std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    // The apostrophe is left as it is, so the result fits element text and double-quoted attribute
    // values.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The title is escaped here, but `bodyHtml` goes in as markup: callers escape the plain text they
// put into it.
Reply Page(const std::string& title, const std::string& bodyHtml) {
  Reply reply;
  reply.Set("Content-Type", "text/html; charset=utf-8");
  reply.body = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Escape(title) +
               "</title></head><body><h2>" + Escape(title) + "</h2>" + bodyHtml + "</body></html>\n";
  return reply;
}

std::optional<int> IdOf(std::string_view path, std::string_view prefix) {
  if (path.substr(0, prefix.size()) != prefix) return std::nullopt;
  path.remove_prefix(prefix.size());
  constexpr std::string_view kSuffix = ".html";
  // Requires at least one character before the suffix, so "/pages/news/.html" has no id.
  if (path.size() <= kSuffix.size() || path.substr(path.size() - kSuffix.size()) != kSuffix) return std::nullopt;
  path.remove_suffix(kSuffix.size());
  int id = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), id);
  // The number must fill the whole rest: "12.html" gives 12, while "12a.html" and a number too
  // large for int give nullopt.
  if (error != std::errc() || end != path.data() + path.size()) return std::nullopt;
  return id;
}

}  // namespace

std::optional<std::string> RawQueryValue(std::string_view query, std::string_view name) {
  size_t start = 0;
  while (start <= query.size()) {
    const size_t amp = query.find('&', start);
    const std::string_view part =
        query.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
    // Requiring "=" right after the name keeps "user" from matching "username=x". The first match
    // wins, and later "=" signs belong to the value: "a=b=c" gives "b=c" for a.
    if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=')
      return std::string(part.substr(name.size() + 1));
    // A name without "=" counts as present with an empty value, unlike a missing one, which gives
    // nullopt.
    if (part == name) return std::string();
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return std::nullopt;
}

std::optional<Reply> DetailPage(const DemoData& data, std::string_view path) {
  if (auto id = IdOf(path, "/pages/news/")) {
    // A news body is inserted as HTML; the summary that stands in for an empty one is plain text
    // and is escaped. An unknown id falls through to nullopt.
    for (const auto& item : data.news)
      if (item.id == *id)
        return Page(item.title, item.body.empty() ? "<p>" + Escape(item.summary) + "</p>" : item.body);
  } else if (auto faq = IdOf(path, "/pages/faq/")) {
    for (const auto& item : data.faq)
      if (item.id == *faq) return Page(item.title, "<p>" + Escape(item.summary) + "</p>");
  } else if (auto soft = IdOf(path, "/pages/soft/")) {
    if (const SoftEntry* s = data.FindSoft(*soft))
      return Page(s->showname, "<p>" + Escape(s->summary) + "</p><p>版本：" + Escape(s->ver) + "　更新时间：" +
                                   Escape(s->updatetime) + "　大小：" + SizeText(s->size) + "</p>");
  }
  return std::nullopt;
}

std::optional<Reply> QqOAuth::Handle(std::string_view path, std::string_view query) {
  if (path == "/oauth2.0/authorize") {
    const auto redirect = RawQueryValue(query, "redirect_uri");
    const auto decoded = redirect ? PercentDecode(*redirect) : std::nullopt;
    if (!decoded || (decoded->rfind("http://", 0) != 0 && decoded->rfind("https://", 0) != 0) ||
        decoded->find_first_of("\r\n") != std::string::npos)
      return HtmlReply(400, "授权失败", "redirect_uri 无效");
    const std::string code = RandomHex(8);
    {
      std::lock_guard lock(mutex_);
      codes_.insert(code);
    }
    // The client's "state" comes back unchanged beside the code, as an OAuth server returns it.
    const auto state = RawQueryValue(query, "state");
    std::string location = *decoded + (decoded->find('?') == std::string::npos ? "?" : "&") + "code=" + code;
    // The state is copied without decoding. One holding a separator, blank or line break is left
    // out, as it would alter the address or the header line.
    if (state && !state->empty() && state->find_first_of("&#\r\n ") == std::string::npos)
      location += "&state=" + std::string(*state);
    Reply reply = HtmlReply(302, "正在登录", "正在跳转…");
    reply.Set("Location", location);
    return reply;
  }
  if (path == "/QXBOX/QQCallback") {
    const auto code = RawQueryValue(query, "code");
    bool known = false;
    if (code) {
      std::lock_guard lock(mutex_);
      // Looking up and removing in one step under the lock lets a code succeed once, even when two
      // callbacks bring it together.
      known = codes_.erase(*code) == 1;
    }
    if (!known) return Page("QQ登录失败", "<p>授权码无效或已过期，请重新登录。</p>");
    return Page("QQ登录成功",
                "<p>登录成功，正在返回Corvane盒子…</p><div style=\"display:none\">access_token=" + RandomHex(16) +
                    ";openid=" + Escape(identity_.openId) + ";nikcname=" + Escape(identity_.nickname) + ";</div>");
  }
  return std::nullopt;
}

}  // namespace devserver
