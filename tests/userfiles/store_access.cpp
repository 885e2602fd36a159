#include "tests/userfiles/store_access.h"

#include "tools/devserver/oss/object_store.h"
#include "tools/devserver/server.h"

namespace userfilestest {

namespace oss = devserver::oss;

std::filesystem::path StoredObjectPath(devserver::Server& server, const std::string& bucket, const std::string& key) {
  return server.objectStore()->PathOfObject(bucket, key);
}

bool StoreHasObject(devserver::Server& server, const std::string& bucket, const std::string& key) {
  return server.objectStore()->HasObject(bucket, key);
}

size_t StoreOpenUploads(devserver::Server& server) { return server.objectStore()->OpenUploads(); }

void AddStoreFault(devserver::Server& server, StoreRequest kind, StoreFault fault, int nth, int count) {
  oss::FaultRule rule;
  switch (kind) {
    case StoreRequest::kAny: rule.kind = oss::RequestKind::kAny; break;
    case StoreRequest::kList: rule.kind = oss::RequestKind::kListObjects; break;
    case StoreRequest::kPut: rule.kind = oss::RequestKind::kPutObject; break;
    case StoreRequest::kGet: rule.kind = oss::RequestKind::kGetObject; break;
    case StoreRequest::kUploadPart: rule.kind = oss::RequestKind::kUploadPart; break;
    case StoreRequest::kDelete: rule.kind = oss::RequestKind::kDeleteMultiple; break;
  }
  switch (fault) {
    case StoreFault::k500: rule.action = oss::FaultAction::kStatus500; break;
    case StoreFault::kReset: rule.action = oss::FaultAction::kReset; break;
    case StoreFault::kStall: rule.action = oss::FaultAction::kStall; break;
    case StoreFault::kCutBody: rule.action = oss::FaultAction::kCutBody; break;
  }
  rule.nth = nth;
  rule.count = count;
  server.objectStore()->AddFault(rule);
}

void ClearStoreFaults(devserver::Server& server) { server.objectStore()->ClearFaults(); }

}  // namespace userfilestest
