// The operations of the object-storage interface the local store does not have. A request for
// one is answered with the service's NotImplemented error, never taken for another operation.
#pragma once

#include <optional>
#include <string_view>

#include "tools/devserver/oss/store_signature.h"

namespace devserver::oss {

// The name of the unsupported operation `method` on `key` (empty for the bucket) with `query`
// asks for, or nullopt when the store has it. `copySource` tells whether x-oss-copy-source is set.
std::optional<std::string_view> UnsupportedOperation(std::string_view method, std::string_view key,
                                                     const QueryList& query, bool copySource);

}  // namespace devserver::oss
