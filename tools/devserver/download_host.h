// The static download host: files below <data>/files by their path, with Content-Length, single
// byte ranges (206 and Content-Range, 416 outside the file) and HEAD. A path that leaves the
// folder (a ".." step, a backslash, a NUL) is not found.
#pragma once

#include "tools/devserver/wire.h"

#include <filesystem>
#include <optional>
#include <string_view>

namespace devserver {

// nullopt when no file answers to `path` (the caller then tries its other routes or says 404).
// `path` is the target's path, percent-encoded or raw UTF-8; `range` the Range header or empty.
std::optional<Reply> ServeFile(const std::filesystem::path& root, std::string_view path, std::string_view range);

std::string ContentTypeOf(const std::filesystem::path& file);

}  // namespace devserver
