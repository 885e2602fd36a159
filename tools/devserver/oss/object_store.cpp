#include "tools/devserver/oss/object_store.h"

namespace devserver::oss {

struct ObjectStore::Impl {
  std::filesystem::path root;
  std::map<std::string, std::string> secrets;
};

ObjectStore::ObjectStore(std::filesystem::path storageRoot,
                         std::map<std::string, std::string> secretsByKeyId)
    : impl_(std::make_shared<Impl>(Impl{std::move(storageRoot), std::move(secretsByKeyId)})) {}

Response ObjectStore::Handle(const Request& request, std::string_view bucket) {
  Delivery delivery;
  return Handle(request, bucket, delivery);
}

Response ObjectStore::Handle(const Request& request, std::string_view, Delivery&) {
  Response response{boost::beast::http::status::not_implemented, request.version()};
  response.prepare_payload();
  return response;
}

void ObjectStore::AddFault(FaultRule) {}
void ObjectStore::ClearFaults() {}
void ObjectStore::SetCharsetInContentType(bool) {}
void ObjectStore::SetClockSkew(std::chrono::seconds) {}
std::filesystem::path ObjectStore::PathOfObject(std::string_view, std::string_view) const { return {}; }
bool ObjectStore::HasObject(std::string_view, std::string_view) const { return false; }
int ObjectStore::RequestCount(RequestKind) const { return 0; }
int ObjectStore::SignatureFailures() const { return 0; }

std::string BucketFromHost(std::string_view host) {
  const auto colon = host.rfind(':');
  if (colon != std::string_view::npos) host = host.substr(0, colon);
  constexpr std::string_view kSuffix = ".localhost";
  if (host.size() <= kSuffix.size() || host.substr(host.size() - kSuffix.size()) != kSuffix) return {};
  return std::string(host.substr(0, host.size() - kSuffix.size()));
}

}  // namespace devserver::oss
