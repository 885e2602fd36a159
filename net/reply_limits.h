#pragma once
// The bounds on what the maker's servers send, in one place. No real reply comes near them (the
// catalogue is some 100 KB, an icon a few KB); they are there so that a broken or hostile server
// cannot make the program hold, cache or parse without end. A reply over its bound fails like a
// network error, and nothing of it is kept.

#include <cstdint>

#include "win32/types.h"

// A reply of the request endpoint (the catalogue, news, Q&A, log-in, ...).
constexpr std::uint64_t kMaxServerReplyBytes = 16ull << 20;
// The cached catalogue read back at start: never larger than a reply could be.
constexpr std::uint64_t kMaxCachedCatalogueBytes = kMaxServerReplyBytes;
// One catalogue icon.
constexpr std::uint64_t kMaxIconBytes = 2ull << 20;

// The whole exchange of one request to the endpoint, over the per-phase time-outs.
constexpr int kServerExchangeTimeoutMs = 30000;
// The usage report sent as the program ends.
constexpr int kFinalReportTimeoutMs = 1500;
// The whole download of one catalogue icon.
constexpr DWORD kIconDownloadTimeoutMs = 10000;
