#pragma once
// The local object store as tests look into it and break it. Kept apart from the program's
// headers: the store's network library and the program's socket layer do not mix in one file.

#include <filesystem>
#include <string>

namespace devserver {
class Server;
}

namespace userfilestest {

std::filesystem::path StoredObjectPath(devserver::Server& server, const std::string& bucket, const std::string& key);
bool StoreHasObject(devserver::Server& server, const std::string& bucket, const std::string& key);
size_t StoreOpenUploads(devserver::Server& server);

enum class StoreRequest { kAny, kList, kPut, kGet, kUploadPart, kDelete };
enum class StoreFault { k500, kReset, kStall, kCutBody };
// The `nth` request of that kind from now on, and `count` requests in all, get the fault.
void AddStoreFault(devserver::Server& server, StoreRequest kind, StoreFault fault, int nth = 1, int count = 1);
void ClearStoreFaults(devserver::Server& server);
// Requests of that kind the store has answered so far.
int StoreRequestCount(devserver::Server& server, StoreRequest kind);

}  // namespace userfilestest
