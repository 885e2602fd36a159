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

namespace {

oss::RequestKind KindOf(StoreRequest kind) {
  switch (kind) {
    case StoreRequest::kList: return oss::RequestKind::kListObjects;
    case StoreRequest::kPut: return oss::RequestKind::kPutObject;
    case StoreRequest::kGet: return oss::RequestKind::kGetObject;
    case StoreRequest::kUploadPart: return oss::RequestKind::kUploadPart;
    case StoreRequest::kDelete: return oss::RequestKind::kDeleteMultiple;
    case StoreRequest::kAny: break;
  }
  return oss::RequestKind::kAny;
}

}  // namespace

int StoreRequestCount(devserver::Server& server, StoreRequest kind) {
  return server.objectStore()->RequestCount(KindOf(kind));
}

void AddStoreFault(devserver::Server& server, StoreRequest kind, StoreFault fault, int nth, int count) {
  oss::FaultRule rule;
  rule.kind = KindOf(kind);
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
