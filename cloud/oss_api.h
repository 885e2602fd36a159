// The object-storage operations of the cloud files: a paged listing, whole-file upload, folder
// creation, the three requests of a multipart upload (and its abort), and a multi-object delete.
// Each builds the REST URL ("http://" + bucket + "." + endpoint + ...) and, where needed, an XML
// body, sends it through CHttp and reports once, on an I/O thread, through the caller's function.
//
// Texts are ANSI byte strings. Object names go into URLs as UTF-8, percent-encoded (so no name
// can alter the request line or the signed sub-resources); the signature covers the decoded name.
//
// No reply handler refers to the COssApi object itself, so a COssApi may be destroyed while its
// requests are still under way; their results still reach the caller's function.
#pragma once

#include "cloud/http.h"
#include "cloud/uptask.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// (code, text, data): the status code (-1 after a transport failure), a text, and for a listing
// the objectList (valid only during the call).
using OssResultCallback = std::function<void(int code, std::string text, void* data)>;

struct objectList;
// Called on an I/O thread for each page of a listing that another page follows, in page order,
// while the next page is under way: `list` holds every page so far, this page's objects from
// index `firstOfPage` on. The last page comes with the result instead.
using OssListingPageHook = std::function<void(const objectList& list, size_t firstOfPage)>;

struct objectInfo {
  std::string key;           // object name (ANSI), entities decoded
  std::string lastModified;  // as listed, e.g. "2014-05-08T06:20:15.000Z"
  int64_t size = 0;          // bytes
};

struct objectList {
  std::vector<std::unique_ptr<objectInfo>> objects;  // pages in order, each in document order
  std::vector<std::string> commonPrefixes;           // sub-folders, in document order
  std::string nextMarker;                            // continuation marker of the page last read; empty when complete
  std::string bucket;
  std::string prefix;
  std::string delimiter;
  int pages = 0;  // pages read so far
};

class COssApi {
 public:
  COssApi(const std::string& accessKeyId, const std::string& accessKeySecret, const std::string* endpoint);
  virtual ~COssApi();

  // GET "/?max-keys=..&prefix=..&delimiter=..[&marker=..]"; follows the continuation marker with
  // max-keys "100" and reports once with every page gathered. `list` is null on the first call.
  // `pageHook`, when given, sees the pages before the last as they come in.
  void ListObjects(const std::string& bucket, const std::string& prefix, const std::string& delimiter,
                   const std::string& marker, const std::string& maxKeys, objectList* list, OssResultCallback callback,
                   OssListingPageHook pageHook = {});
  // PUT "/" + name of the whole file; an empty name takes the file name of the path.
  void PutObject(const std::string& bucket, const std::string& filePath, const std::string& objectName,
                 OssResultCallback callback);
  // PUT "/" + folder + "/" with no body.
  void CreateFolder(const std::string& bucket, const std::string& folderName, OssResultCallback callback);
  // POST "/" + name + "?uploads"; reports the upload id.
  void InitMultipartUpload(const std::string& bucket, const std::string& objectName, OssResultCallback callback);
  // PUT "/" + name + "?partNumber=" + (partIndex + 1) + "&uploadId=" + id with the part's bytes.
  void UploadPart(const std::string& bucket, const std::string& objectName, const std::string& filePath,
                  const std::string& uploadId, int partIndex, int64_t offset, int64_t length,
                  OssResultCallback callback);
  // The same request with the part's bytes read and digested ahead (ReadDigestedFileRange).
  void UploadPart(const std::string& bucket, const std::string& objectName, const std::string& uploadId, int partIndex,
                  DigestedFileBody body, OssResultCallback callback);
  // POST "/" + name + "?uploadId=" + id with the part list.
  void CompleteMultipartUpload(const std::string& bucket, const std::string& objectName, const std::string& uploadId,
                               const UPTASKList& parts, OssResultCallback callback);
  // DELETE "/" + name + "?uploadId=" + id: drops the parts of an upload that will not complete.
  void AbortMultipartUpload(const std::string& bucket, const std::string& objectName, const std::string& uploadId,
                            OssResultCallback callback);
  // POST "/?delete" with the keys, quiet mode.
  void DeleteObjects(const std::string& bucket, const std::vector<std::string>& keys, OssResultCallback callback);

  // The request bodies, as sent (before the conversion to UTF-8 of the delete document).
  static std::string CompleteMultipartUploadXml(const UPTASKList& parts);
  static std::string DeleteObjectsXml(const std::vector<std::string>& keys);

 private:
  struct Shared;   // what the reply handlers of a listing need to ask for the next page
  struct Listing;  // one listing under way

  std::string ObjectUrl(const std::string& bucket, const std::string& objectName) const;
  // The address of part `partIndex` (from 0) of an upload; the object name's backslashes are separators.
  std::string PartUrl(const std::string& bucket, const std::string& objectName, const std::string& uploadId,
                      int partIndex) const;

  static void OnPutObject(std::map<std::string, std::string> header, int length, const OssResultCallback& callback);
  static void OnInitMultipartUpload(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length,
                                    const OssResultCallback& callback);
  static void OnCompleteMultipartUpload(std::map<std::string, std::string> header, std::unique_ptr<char[]> body,
                                        int length, const OssResultCallback& callback);
  static void OnDeleteObjects(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length,
                              const OssResultCallback& callback);
  static void OnCreateFolder(std::map<std::string, std::string> header, std::unique_ptr<char[]> body, int length,
                             const OssResultCallback& callback);
  static void RequestPage(const std::shared_ptr<Listing>& listing, const std::string& marker,
                          const std::string& maxKeys);
  static void OnListObjects(const std::shared_ptr<Listing>& listing, std::map<std::string, std::string> header,
                            std::unique_ptr<char[]> body, int length, const std::string& marker);

  std::shared_ptr<Shared> shared_;
};
