#include "tools/devserver/demo_data.h"

#include "tools/devserver/json_file.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace devserver {
namespace {

SoftEntry ReadSoft(const Json::Value& v, const std::filesystem::path& filesRoot, const std::string& where) {
  if (!v.isObject()) throw std::runtime_error(where + ": a software entry is not an object");
  SoftEntry s;
  s.id = IntMember(v, "id", where);
  s.name = StringMember(v, "name", where);
  s.showname = StringMember(v, "showname", where, s.name);
  s.ver = StringMember(v, "ver", where);
  s.updatetime = StringMember(v, "updatetime", where);
  s.summary = StringMember(v, "summary", where);
  s.file = StringMember(v, "file", where);
  s.ico = StringMember(v, "ico", where);
  s.downcount = IntMember(v, "downcount", where);
  s.recommend = BoolMember(v, "recommend", where);
  std::error_code error;
  s.size = std::filesystem::file_size(filesRoot / s.file, error);
  if (error)
    throw std::runtime_error(where + ": download of software " + std::to_string(s.id) +
                             " missing: " + (filesRoot / s.file).string());
  if (!std::filesystem::exists(filesRoot / "icons" / s.ico))
    throw std::runtime_error(where + ": icon of software " + std::to_string(s.id) + " missing");
  return s;
}

std::vector<ListItem> ReadItems(const Json::Value& array, const char* categoryName, const std::string& where) {
  std::vector<ListItem> items;
  for (const auto& v : array) {
    if (!v.isObject()) throw std::runtime_error(where + ": an item is not an object");
    ListItem item;
    item.id = IntMember(v, "id", where);
    item.category = IntMember(v, categoryName, where);
    item.typeId = IntMember(v, "typeid", where);
    item.title = StringMember(v, "title", where);
    item.summary = StringMember(v, "summary", where);
    item.body = StringMember(v, "body", where);
    item.push = IntMember(v, "push", where) == 1;
    item.publishAfter = IntMember(v, "publishafter", where);
    items.push_back(std::move(item));
  }
  std::sort(items.begin(), items.end(), [](const ListItem& a, const ListItem& b) { return a.id > b.id; });
  return items;
}

}  // namespace

const SoftEntry* DemoData::FindSoft(int id) const {
  for (const auto& first : categories)
    for (const auto& second : first.seconds)
      for (const auto& soft : second.software)
        if (soft.id == id) return &soft;
  return nullptr;
}

DemoData LoadDemoData(const std::filesystem::path& dir) {
  DemoData data;
  data.filesRoot = dir / "files";

  const auto cataloguePath = (dir / "catalogue.json").string();
  const Json::Value catalogue = ReadJsonFile(dir / "catalogue.json");
  for (const auto& f : ArrayMember(catalogue, "categories", cataloguePath)) {
    FirstCategory first;
    first.id = IntMember(f, "Id", cataloguePath);
    first.name = StringMember(f, "Name", cataloguePath);
    for (const auto& s : ArrayMember(f, "SecCategory", cataloguePath)) {
      SecondCategory second;
      second.id = IntMember(s, "Id", cataloguePath);
      second.name = StringMember(s, "Name", cataloguePath);
      for (const auto& soft : ArrayMember(s, "software", cataloguePath))
        second.software.push_back(ReadSoft(soft, data.filesRoot, cataloguePath));
      first.seconds.push_back(std::move(second));
    }
    data.categories.push_back(std::move(first));
  }

  const auto newsPath = (dir / "news.json").string();
  data.news = ReadItems(ArrayMember(ReadJsonFile(dir / "news.json"), "news", newsPath), "cid", newsPath);

  const auto faqPath = (dir / "faq.json").string();
  const Json::Value faq = ReadJsonFile(dir / "faq.json");
  for (const auto& t : ArrayMember(faq, "types", faqPath))
    data.faqTypes.push_back({IntMember(t, "id", faqPath), StringMember(t, "name", faqPath)});
  data.faq = ReadItems(ArrayMember(faq, "items", faqPath), "scid", faqPath);

  const auto ossPath = (dir / "oss.json").string();
  const Json::Value oss = ReadJsonFile(dir / "oss.json");
  data.storage = {StringMember(oss, "keyId", ossPath), StringMember(oss, "keySecret", ossPath),
                  StringMember(oss, "bucket", ossPath)};
  if (data.storage.keyId.empty() || data.storage.keySecret.empty() || data.storage.bucket.empty())
    throw std::runtime_error(ossPath + ": keyId, keySecret and bucket must all be set");

  const auto qqPath = (dir / "qq.json").string();
  const Json::Value qq = ReadJsonFile(dir / "qq.json");
  data.qq = {StringMember(qq, "openid", qqPath), StringMember(qq, "nickname", qqPath)};
  return data;
}

std::string SizeText(uint64_t bytes) {
  char text[32];
  if (bytes < 1024 * 1024) std::snprintf(text, sizeof text, "%.1fKB", static_cast<double>(bytes) / 1024.0);
  else std::snprintf(text, sizeof text, "%.1fMB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace devserver
