// The shipped, read-only demo data of the request endpoint: the catalogue, the news, the Q&A
// items, the object-store account and the QQ stand-in identity, read once from the data folder.
// Texts are UTF-8 here; the endpoint converts its replies to GBK.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace devserver {

struct SoftEntry {
  int id = 0;
  std::string name;      // internal name, also the tool's file name
  std::string showname;  // name shown to the user
  std::string ver;
  std::string updatetime;
  std::string summary;
  std::string file;  // path below files/ ("soft/X_Setup.exe")
  std::string ico;   // icon file name below files/icons/
  int downcount = 0;
  bool recommend = false;
  uint64_t size = 0;  // bytes of `file`, measured when loading
};

struct SecondCategory {
  int id = 0;
  std::string name;
  std::vector<SoftEntry> software;
};

struct FirstCategory {
  int id = 0;
  std::string name;
  std::vector<SecondCategory> seconds;
};

struct ListItem {  // a news or Q&A item
  int id = 0;
  int category = 0;  // news: "cid" (0 = general); Q&A: "scid"
  int typeId = 0;    // Q&A type
  std::string title;
  std::string summary;
  std::string body;  // news page body (HTML)
  bool push = false;
  int publishAfter = 0;  // news: seconds after the server's start before it is listed and pushed
};

struct FaqType {
  int id = 0;
  std::string name;
};

struct StorageConfig {
  std::string keyId;
  std::string keySecret;
  std::string bucket;
};

struct QqIdentity {
  std::string openId;
  std::string nickname;
};

struct DemoData {
  std::vector<FirstCategory> categories;
  std::vector<ListItem> news;  // newest (highest id) first
  std::vector<FaqType> faqTypes;
  std::vector<ListItem> faq;  // highest id first
  StorageConfig storage;
  QqIdentity qq;
  std::filesystem::path filesRoot;  // <data>/files

  const SoftEntry* FindSoft(int id) const;
};

// Reads <dir>/catalogue.json, news.json, faq.json, oss.json and qq.json. Throws std::runtime_error
// naming the file and the cause when one is missing or malformed, or a listed download is missing.
DemoData LoadDemoData(const std::filesystem::path& dir);

// "3.2KB", "1.5MB": the size text of the catalogue.
std::string SizeText(uint64_t bytes);

}  // namespace devserver
