#include "userfiles/oss_file_opr.h"

#include <deque>
#include <vector>

#include "cloud/oss_sdk.h"
#include "cloud/oss_settings.h"
#include "core/general_helpers.h"
#include "core/settings.h"
#include "net/interface2net.h"
#include "net/login_user_info.h"
#include "shell/callback_message.h"
#include "userfiles/cloud_commands.h"
#include "userfiles/oss_time.h"
#include "win32/codepage.h"

namespace {

std::string Ansi(const CString& text) { return win32::WideToAnsi(text.GetString()); }
CString Wide(const std::string& ansi) { return CString(win32::AnsiToWide(ansi)); }
bool IsSuccess(int code) { return code >= 200 && code <= 299; }

CCallBakMessage_Base* NewMessage(const CloudResultSink& sink, int result, const CString& text = CString(),
                                 void* data = nullptr) {
  auto* message = new CCallBakMessage_Base;
  message->page = sink.page();
  message->result = result;
  message->SetText(text);
  message->data = data;
  return message;
}

// The text after the last "/".
std::string NameOfKey(const std::string& key) {
  size_t slash = key.rfind('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Keys named in the <Error> entries of a quiet multi-delete reply: those were not deleted.
bool ReplyListsErrors(const std::string& body) { return body.find("<Error>") != std::string::npos; }

// One deletion on its way: the directory listing, the folder listings, then the delete requests.
struct DeleteChain {
  std::shared_ptr<COssSdk> sdk;
  std::shared_ptr<CloudResultSink> sink;
  std::string bucket;
  void* jobTag = nullptr;
  std::vector<std::string> keys;      // asked for
  std::deque<std::string> pending;    // still to look at (folders are listed)
  std::deque<std::string> collected;  // to delete
  std::string lastName;               // the file name of the last key deleted
};

void DeleteNext(const std::shared_ptr<DeleteChain>& chain);

void FinishDelete(const std::shared_ptr<DeleteChain>& chain, int result) {
  // A failed deletion names no file: its objects (some of them) are still there.
  CString name = result == kDeleteDone ? Wide(chain->lastName) : CString();
  CCallBakMessage_Base* message = NewMessage(*chain->sink, result, name, chain->jobTag);
  // Only space that was really freed is booked; a failed deletion keeps its objects.
  if (result == kDeleteDone && !chain->lastName.empty()) chain->sink->CallPage(kResFreedSpace, message);
  chain->sink->Post(kResDeleteResult, message);
}

void OnDeleted(const std::shared_ptr<DeleteChain>& chain, int code, const std::string& body) {
  if (!IsSuccess(code) || ReplyListsErrors(body)) return FinishDelete(chain, kDeleteFailed);
  if (!chain->collected.empty()) return DeleteNext(chain);
  FinishDelete(chain, kDeleteDone);
}

void OnFolderListed(const std::shared_ptr<DeleteChain>& chain, int code, void* data) {
  // A folder that cannot be listed cannot be emptied: the deletion fails rather than report
  // objects gone that are still there.
  if (!IsSuccess(code) || !data) return FinishDelete(chain, kDeleteFailed);
  for (const auto& object : static_cast<objectList*>(data)->objects) chain->collected.push_back(object->key);
  DeleteNext(chain);
}

void DeleteNext(const std::shared_ptr<DeleteChain>& chain) {
  while (!chain->pending.empty()) {
    std::string key = chain->pending.front();
    chain->pending.pop_front();
    if (!key.empty() && key.back() == '/') {
      chain->sink->BeginRequest();
      chain->sdk->ListObjects(chain->bucket, key, "", "", "100", nullptr, [chain](int code, std::string, void* data) {
        OnFolderListed(chain, code, data);
        chain->sink->EndRequest();
      });
      return;  // goes on when the folder's listing is in
    }
    chain->collected.push_back(key);
  }
  if (chain->collected.empty()) return FinishDelete(chain, kDeleteDone);  // every key was gone already
  std::vector<std::string> batch;
  while (!chain->collected.empty() && batch.size() < COssFileOpr::kMaxKeysPerDelete) {
    batch.push_back(chain->collected.front());
    chain->collected.pop_front();
  }
  chain->lastName = NameOfKey(batch.back());
  chain->sink->BeginRequest();
  chain->sdk->DeleteObjects(chain->bucket, batch, [chain](int code, std::string text, void*) {
    OnDeleted(chain, code, text);
    chain->sink->EndRequest();
  });
}

void OnDeleteListed(const std::shared_ptr<DeleteChain>& chain, int code, void* data) {
  if (!IsSuccess(code) || !data) {
    chain->sink->Post(kResDeleteResult, NewMessage(*chain->sink, kDeleteFailed, CString(), chain->jobTag));
    return;
  }
  const auto& listed = static_cast<objectList*>(data)->objects;
  for (const std::string& key : chain->keys) {
    bool present = false;
    for (const auto& object : listed)
      if (object->key == key) {
        present = true;
        break;
      }
    if (present) chain->pending.push_back(key);
    else chain->sink->Post(kResDeleteResult, NewMessage(*chain->sink, kDeleteAlreadyGone, Wide(key), chain->jobTag));
  }
  DeleteNext(chain);
}

// What of a listing has gone to the page ahead of its result.
struct ListingProgress {
  unsigned number = 0;  // the listing's number on the page, counted up per listing
  size_t objectsSent = 0;
  int filesSent = 0;
};

// The files among the listed objects from `first` on, in order; a folder object is no file.
void AddListedFiles(const objectList& list, size_t first, OSSINFO& info) {
  for (size_t i = first; i < list.objects.size(); ++i) {
    const objectInfo& object = *list.objects[i];
    size_t slash = object.key.rfind('/');
    std::string folder = slash == std::string::npos ? "/" : object.key.substr(0, slash);
    std::string name = slash == std::string::npos ? object.key : object.key.substr(slash + 1);
    if (name.empty()) continue;  // the folder object
    info.files.Add(
        new COssFileInfo(Wide(folder), Wide(name), Wide(object.lastModified), CString(std::to_wstring(object.size))));
  }
}

// A page of a listing that more pages follow: its files go to the page now, so its tiles are
// built while the next page is fetched.
void RecvListedPage(const std::shared_ptr<CloudResultSink>& sink, ListingProgress& progress, const objectList& list,
                    size_t firstOfPage) {
  auto* info = new OSSINFO;
  info->result = 1;
  info->more = true;
  info->listing = progress.number;
  AddListedFiles(list, firstOfPage, *info);
  progress.objectsSent = list.objects.size();
  progress.filesSent += info->files.GetSize();
  if (!sink->Post(kResListed, NewMessage(*sink, 0, CString(), info))) delete info;  // the page has closed
}

void RecvListObject(const std::shared_ptr<CloudResultSink>& sink, const std::string& bucket, int code, void* data,
                    ListingProgress& progress) {
  auto* info = new OSSINFO;
  info->listing = progress.number;
  if (IsSuccess(code) && data) {
    const auto& list = *static_cast<objectList*>(data);
    // The last page's tiles are built while the quota is refreshed; the result then ends the listing.
    if (list.objects.size() > progress.objectsSent) RecvListedPage(sink, progress, list, progress.objectsSent);
    info->result = 1;
    CString line;
    line.Format(L"COssFileOpr::RecvListObject BucketName:%s RevSize:%d", static_cast<LPCTSTR>(Wide(bucket)),
                progress.filesSent);
    WriteRunLog(line, 123);
  }
  // The quota is refreshed only while the page is open, and its close waits for the exchange: the
  // server interface is destroyed after the pages, so it outlives this call.
  sink->RunWhileOpen([] {
    if (CInterface2Net* net = CInterface2Net::GetInstance()) net->GetUserInfo();
  });
  // A listing that reaches no page (closed meanwhile) is freed here: only the page deletes it.
  if (!sink->Post(kResListed, NewMessage(*sink, 0, CString(), info))) delete info;
}

// Results of one upload: the first failure is reported, and then no "done".
struct UploadProgress {
  std::shared_ptr<CloudResultSink> sink;
  CString name;
  bool failed = false;
};

void OnUploadProgress(UploadProgress& upload, int code, const std::string& text) {
  int result = -1;
  if (IsSuccess(code)) {
    if (text == "ok") result = upload.failed ? -1 : kUploadDone;
  } else if (code == 1100) {
    result = kUploadStep;  // one part stored
  } else if (code == 1000) {
    result = -1;  // a log text (an attempt starts, a retry): no progress
  } else if (!upload.failed) {
    upload.failed = true;
    result = kUploadFailed;
  }
  if (result >= 0) upload.sink->Post(kResUploadProgress, NewMessage(*upload.sink, result, upload.name));
}

}  // namespace

COssFileInfo::COssFileInfo(const CString& folder, const CString& name, const CString& modified, const CString& size)
    : m_strFolder(folder), m_strName(name), m_strModified(ConvertOssTime(modified)), m_strSize(size) {}

OSSINFO::~OSSINFO() {
  for (int i = 0; i < files.GetSize(); ++i) delete files[i];
  files.RemoveAll();
}

COssFileOpr::COssFileOpr(CTabPageBase* page)
    : m_sink(std::make_shared<CloudResultSink>(page)), m_endpoint(cloud::GetOssEndpoint()) {}

COssFileOpr::~COssFileOpr() { m_sink->Close(std::chrono::milliseconds(0)); }

std::shared_ptr<COssSdk> COssFileOpr::Client() const {
  std::lock_guard<std::mutex> guard(m_clientLock);
  return m_sdk;
}

void COssFileOpr::Init(const CLoginUserInfo& user) {
  CString keyId = user.GetKeyId(), secret = user.GetKeySecret();
  {
    std::lock_guard<std::mutex> guard(m_clientLock);
    // A later log-in with other keys gets a client of its own: requests signed with the first
    // user's keys would be refused, or worse, reach that user's files.
    if (!m_sdk || keyId != m_strKeyId || secret != m_strKeySecret) {
      m_strKeyId = keyId;
      m_strKeySecret = secret;
      m_sdk = std::make_shared<COssSdk>(Ansi(keyId), Ansi(secret), &m_endpoint);
    }
    m_strBucket = user.GetBucketName();
  }
  m_initialised = true;
}

void COssFileOpr::CreateFolder(const CString& bucket, const CString& path, const CString& name) {
  std::shared_ptr<COssSdk> sdk = Client();
  CString key = path.IsEmpty() ? CString() : path.Left(path.GetLength() - 1);
  if (!name.IsEmpty()) key += L"/" + name;
  if (!sdk || key.IsEmpty()) return;
  std::shared_ptr<CloudResultSink> sink = m_sink;
  sink->BeginRequest();
  std::shared_ptr<std::atomic<int>> ready = m_folderReady;
  sdk->CreateFolder(Ansi(bucket), Ansi(key), [sink, ready](int code, std::string, void*) {
    int ok = IsSuccess(code) ? 1 : 0;
    *ready = ok;
    if (sink->page()) sink->Post(kResFolderCreated, NewMessage(*sink, ok));
    sink->EndRequest();
  });
}

int COssFileOpr::ListObjects(const CString& prefix, const CString& bucket, const CString& delimiter) {
  std::shared_ptr<COssSdk> sdk = Client();
  std::shared_ptr<CloudResultSink> sink = m_sink;
  std::string ansiBucket = Ansi(bucket);
  // The pages and the result of one listing come one after the other, never at once.
  auto progress = std::make_shared<ListingProgress>();
  progress->number = ++m_listings;
  if (!sdk) {
    RecvListObject(sink, ansiBucket, -1, nullptr, *progress);
    return 1;
  }
  sink->BeginRequest();
  sdk->ListObjects(
      ansiBucket, Ansi(prefix), Ansi(delimiter), "", "100", nullptr,
      [sink, ansiBucket, progress](int code, std::string, void* data) {
        RecvListObject(sink, ansiBucket, code, data, *progress);
        sink->EndRequest();
      },
      [sink, progress](const objectList& list, size_t firstOfPage) {
        RecvListedPage(sink, *progress, list, firstOfPage);
      });
  return 1;
}

int COssFileOpr::DeleteFiles(const CStringArray& names, const CString& bucket, const CString& directory,
                             const void* jobTag) {
  auto chain = std::make_shared<DeleteChain>();
  chain->sdk = Client();
  chain->sink = m_sink;
  chain->bucket = Ansi(bucket);
  chain->jobTag = const_cast<void*>(jobTag);
  m_strDirectory = directory;
  for (int i = 0; i < names.GetSize(); ++i) chain->keys.push_back(Ansi(directory + names[i]));
  if (!chain->sdk) {
    OnDeleteListed(chain, -1, nullptr);
    return 1;
  }
  chain->sink->BeginRequest();
  chain->sdk->ListObjects(chain->bucket, Ansi(directory), "/", "", "100", nullptr,
                          [chain](int code, std::string, void* data) {
                            OnDeleteListed(chain, code, data);
                            chain->sink->EndRequest();
                          });
  return 1;
}

void COssFileOpr::UploadFile(const CString& localPath, const CString& bucket, const CString& directory,
                             const CString& displayName) {
  m_strDirectory = directory;
  std::shared_ptr<COssSdk> sdk = Client();
  // A file that vanished or became unreadable after it was queued fails at once, so its job
  // ends and the server's reservation is cancelled.
  if (!sdk || !IsFileReadable(localPath)) {
    m_sink->Post(kResUploadProgress, NewMessage(*m_sink, kUploadFailed, displayName));
    return;
  }
  auto* task = new UPTASK;
  task->bucket = Ansi(bucket);
  task->key = Ansi(directory + displayName);
  task->localPath = Ansi(localPath);
  task->index = 0;
  m_sink->Post(kResUploadProgress, NewMessage(*m_sink, kUploadStarted, displayName));
  auto progress = std::make_shared<UploadProgress>();
  progress->sink = m_sink;
  progress->name = displayName;
  m_sink->BeginRequest();
  sdk->UploadFiles(UPTASKList{task}, 5, [progress](int code, std::string text, void*) {
    OnUploadProgress(*progress, code, text);
    if (IsSuccess(code) && text == "ok") progress->sink->EndRequest();  // always the last call
  });
}

void COssFileOpr::GetDownloadUrls(const CStringArray& names, CStringArray& urls, const CString& bucket,
                                  const CString& directory) const {
  urls.RemoveAll();
  for (int i = 0; i < names.GetSize(); ++i) {
    CString key = directory.IsEmpty() ? names[i] : directory + names[i];
    urls.Add(L"http://" + bucket + L"." + Wide(m_endpoint) + L"/" + key);
  }
}
