#pragma once
// COssFileOpr: the cloud files' wishes (make the user's folder, list it, upload a file, delete
// files, build download addresses) as requests of the object-storage client, and their
// completions, which arrive on I/O threads, as result messages for the cloud files page.
//
// Every file of a user lies under the user's directory prefix (ending in "/"); a file's key is
// that prefix followed by its name, and the folder object is the prefix itself.
//
// Results (see cloud_commands.h) are posted to the main frame window, never sent: a completion
// thread never waits for the UI thread, so the UI thread may wait for the workers at exit.
// The operations are called on the cloud files worker's thread. Each request's completion holds
// the client and the result sink it needs, so no completion refers to a freed operator; Close
// stops deliveries and waits, with a bound, for the requests in flight.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "userfiles/result_sink.h"

class COssSdk;
class CLoginUserInfo;
class CTabPageBase;

// One listed file.
class COssFileInfo {
 public:
  // `modified` as listed ("2014-05-08T06:20:15.000Z"); kept converted by ConvertOssTime.
  COssFileInfo(const CString& folder, const CString& name, const CString& modified, const CString& size);

  CString m_strFolder;    // the key up to its last "/"
  CString m_strName;      // the key after its last "/"
  CString m_strModified;  // "%Y-%m-%d %H:%M:%S"
  CString m_strSize;      // bytes, decimal
};

// The result of one listing, or a piece of it; the page deletes it after use. A listing reaches
// the page in pieces, in order: the files of each page with `more` set as the page comes in,
// then the end of the listing (or its failure) without.
class OSSINFO {
 public:
  virtual ~OSSINFO();
  CArray<COssFileInfo*, COssFileInfo*> files;
  int result = 0;  // 1 when the listing succeeded
  bool more = false;
  unsigned listing = 0;  // the same for every piece of one listing, higher for a later listing; 0 unnumbered
};

class COssFileOpr {
 public:
  static constexpr size_t kMaxKeysPerDelete = 1000;  // the service's limit for one delete request

  explicit COssFileOpr(CTabPageBase* page);
  ~COssFileOpr();
  COssFileOpr(const COssFileOpr&) = delete;
  COssFileOpr& operator=(const COssFileOpr&) = delete;

  // The window the results are posted to (the main frame's).
  void SetResultWindow(HWND window) { m_sink->SetWindow(window); }

  // Takes the record's storage keys and bucket; a client is made for them (again only when the
  // keys changed since the last call).
  void Init(const CLoginUserInfo& user);
  // key = path without its last character [+ "/" + name]; the folder object key + "/" is made.
  void CreateFolder(const CString& bucket, const CString& path, const CString& name);
  // Lists prefix (every page); the files reach the page as kResListed with an OSSINFO. 1.
  int ListObjects(const CString& prefix, const CString& bucket, const CString& delimiter);
  // Deletes directory + name for every name; `jobTag` travels with the results as their `data`.
  int DeleteFiles(const CStringArray& names, const CString& bucket, const CString& directory,
                  const void* jobTag = nullptr);
  // Uploads the local file as directory + displayName; progress as kResUploadProgress.
  void UploadFile(const CString& localPath, const CString& bucket, const CString& directory,
                  const CString& displayName);
  // "http://" + bucket + "." + endpoint + "/" + directory + name for every name.
  void GetDownloadUrls(const CStringArray& names, CStringArray& urls, const CString& bucket,
                       const CString& directory) const;

  // No result is delivered any more; waits up to `bound` for the requests in flight.
  bool CloseResults(std::chrono::milliseconds bound) { return m_sink->Close(bound); }
  int RequestsInFlight() const { return m_sink->RequestsInFlight(); }
  std::shared_ptr<CloudResultSink> ResultSink() const { return m_sink; }

  const std::string& endpoint() const { return m_endpoint; }
  bool initialised() const { return m_initialised.load(); }

  // 1 after the last folder creation succeeded, 0 before and after a failed one.
  int folderReady() const { return m_folderReady->load(); }

 protected:
  std::shared_ptr<CloudResultSink> m_sink;

 private:
  std::shared_ptr<COssSdk> Client() const;

  mutable std::mutex m_clientLock;  // sdk and the keys: Init may run while completions use them
  std::shared_ptr<COssSdk> m_sdk;
  std::string m_endpoint;
  CString m_strKeyId;
  CString m_strKeySecret;
  CString m_strBucket;
  CString m_strDirectory;
  std::atomic<bool> m_initialised{false};
  std::atomic<unsigned> m_listings{0};  // listings asked for so far
  std::shared_ptr<std::atomic<int>> m_folderReady = std::make_shared<std::atomic<int>>(0);
};
