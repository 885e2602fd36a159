#pragma once
// CInterface2Net: the process-wide interface to the maker's request server. It builds every
// command's request (the body "json=" + Base64 of the JSON object, and the endpoint address),
// sends requests synchronously (SendServerRequest) and parses the replies. It owns the software
// catalogue and the logged-in user record.
//
// Threads: builders, parsers and senders run on any thread. The user record is shared: a
// reader keeps the record it took alive, and a log-in swaps in a new one under a lock.
// Lifetime: created on first use; DeleteInstance (host dialog shutdown, after every worker that
// uses it has been joined) sends "logout" for a logged-in user and destroys it. After that
// GetInstance returns null, so a late caller cannot make a second, never-deleted instance.
//
// Texts go to the server in the ANSI code page (GBK). Account texts (user, password, nickname)
// that hold a character without a GBK form are refused rather than sent altered.

#include <json/value.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "net/categorys_list.h"
#include "net/list_node_info.h"
#include "net/login_user_info.h"

class CTabPageBase;
class CRequestManager;

using CListNodeInfoArray = CArray<CListNodeInfo*, CListNodeInfo*>;
using CSoftInfoArray = CArray<CQXCategorysList::CQX_SimSoftInfo*, CQXCategorysList::CQX_SimSoftInfo*>;

// [SysConfig] Release of the program folder's msgs.ini, as read (empty when missing).
CString GetReleaseChannel();
// The update configuration on the download host: "http://" + [Url] host [+ ":" port] +
// "/auto_updata/SoftUpdateConfigFile.xml" (the download host is the request server's host).
CString GetUpdateConfigUrl();

class CInterface2Net {
 public:
  // The synchronous exchange, replaceable for tests: (body, url, out reply, utf8) -> 1 / 0.
  using Transport = std::function<int(const CString& body, const CString& url, CString& reply, bool utf8)>;

  static CInterface2Net* GetInstance();
  static void DeleteInstance();
  // Tests only: allow GetInstance to create a fresh object after DeleteInstance.
  static void ReopenForTesting();
  // Empty: the real client (CQXWinHTTP).
  static void SetTransport(Transport transport);

  virtual ~CInterface2Net();

  // "http://%s:%s/QXBOX/BoxRequest", or without ":%s" when [Url] port is missing or empty; empty
  // (and logged once) when [Url] host is missing, so nothing is sent to a made-up host.
  static CString GetServerUrl();
  // The compact JSON text of the value, Base64 (no line breaks, no "json=" prefix). Always 1.
  static int JsonValueToBase64(const Json::Value& value, CString& body);
  // The wide reply in the ANSI code page, parsed (comments allowed). Never throws.
  static bool ParseJsonText(Json::Value& value, const CString& reply);
  // GET url + "?" + body; 1 when the exchange succeeded with a 2xx status.
  int SendServerRequest(const CString& body, const CString& url, CString& reply, bool utf8);

  // ---- Catalogue, content and push ----
  int BuildSoftCategoryListRequest(CString& body, CString& address);
  int BuildSoftByCategoryRequest(int categoryId, int secondCategoryId, CString& body, CString& address);
  int BuildRecommendSoftRequest(CString& body, CString& address);
  int BuildNewsRequest(int categoryId, int newsId, CString& body, CString& address);
  int BuildFaqRequest(int categoryId, int itemId, int typeId, CString& body, CString& address);
  int BuildFaqTypeRequest(int categoryId, CString& body, CString& address);
  int BuildSearchFaqRequest(int categoryId, const CString& key, CString& body, CString& address);
  int BuildPushRequest(CString& body, CString& address);

  // Refused or unreadable replies give 0 and leave the outputs as they were.
  int ParseFaqTypeReply(CUIntArray& ids, const CString& reply, CStringArray& names);
  int ParseListPageReply(const CString& reply, CListNodeInfoArray& rows, CUIntArray& pageIds);
  int ParseFaqPageReply(CListNodeInfoArray& rows, const CString& reply, CUIntArray& pageIds);

  int GetOwnSoftSecondCategorys(CStringArray& names, CUIntArray& ids);
  int GetOwnSoftCategorys(CStringArray& names, CUIntArray& ids);
  int GetAllSecondCategorys(CStringArray& names, CUIntArray& ids);
  int FindSoftCategoryId(int softId, int& categoryId);
  // The entries of the second-level category 5000 (the user tools), or null.
  const CSoftInfoArray* GetUserToolSoftList();
  // 0 when the catalogue is empty or lists no icon address; else the download's result.
  int DownloadSoftIcon(int softId, const CString& targetFile);

  CQXCategorysList& GetCategorysList() { return m_categorys; }
  // Builds the catalogue tree from the cache files (once per run, at start-up) and queues the
  // refresh requests on `queue` (null: none) with `receiver` as the page that gets the answers.
  // The result of LoadCategoryList.
  int LoadSoftCategoryListFile(CTabPageBase* receiver, CRequestManager* queue);
  // Builds the tree again from the cache files as they are now, queueing nothing. UI thread,
  // where nothing holds on to the entries of the old tree.
  int ReloadSoftCategoryListFile();
  // Queues on `queue` the lists of the categories that the category-list text adds to the tree.
  // The number queued.
  int QueueMissingSoftLists(CTabPageBase* receiver, CRequestManager* queue, const CString& listText);
  // The software ids (SoftTypes) of the programs on the user's desktop; installed by the desktop.
  void SetOwnSoftIdsProvider(std::function<std::vector<int>()> provider);

  // ---- Account and cloud space ----
  int BuildLoginRequest(CString& body, CString& address, const CString& user, const CString& password);
  int BuildQQLoginRequest(CString& body, CString& address, const CString& qqUser, const CString& nickName);
  int BuildRegisterRequest(const CString& nickName, const CString& password, const CString& user, CString& body,
                           CString& address);
  int BuildResetPassWordRequest(const CString& user, CString& body, CString& address);
  int BuildResetEmailRequest(const CString& user, CString& body, CString& address);
  int BuildUpdateUserInfoRequest(const CString& oldPassword, const CString& newPassword, const CString& nickName,
                                 CString& body, CString& address);

  bool GetLoginFun_LogInInfo(CString& message, const CString& loginName, const CString& reply, int& code);
  int ParseRegisterReply(CString& message, const CString& reply, int& code);
  int ParseResetPassWordReply(CString& message, const CString& reply);
  int ParseResetEmailReply(CString& message, const CString& reply, int& code);
  int ParseStatusReply(CString& message, const CString& reply);

  int SendFeedback(const CString& title, const CString& content, CString& message);
  int Logout();
  int CheckSession(int& status, CString& message);
  int GetUserInfo();
  int QueryCloudSpace(int& dataStatus, CString& message, CString& fileId, double& maxSpace, double& usedSpace,
                      double fileSize);
  int ReportUploadStatus(const CString& fileId, int ok, double& usedSpace);
  int DeleteCloudFile(CString& message, double& maxSpace, double& usedSpace, double fileSize);

  CString GetCloudDirectory();  // the object folder + "/" when logged in, else empty
  CString GetBucketName();
  int ClearLoginUserInfo();
  std::shared_ptr<CLoginUserInfo> GetLoginUserInfo() const;
  bool IsLoggedIn() const { return GetLoginUserInfo() != nullptr; }

 private:
  CInterface2Net() = default;
  void InstallLoginUserInfo(std::shared_ptr<CLoginUserInfo> record);
  std::string SessionIdOrEmpty() const;
  std::vector<int> OwnSoftIds() const;

  CQXCategorysList m_categorys;
  mutable std::mutex m_userLock;
  std::shared_ptr<CLoginUserInfo> m_pUserInfo;
  mutable std::mutex m_providerLock;
  std::function<std::vector<int>()> m_ownSoftIds;
};
