#pragma once
// Small file helpers of the registry and the autostart entry: whole-file read, atomic replace,
// folder creation. Paths are UTF-8 system paths; results are 0 or an errno value.

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace win32::reg {

// Reads the whole file into `bytes`.
int ReadFileBytes(const std::string& path, std::string& bytes);
// Writes `bytes` to a temporary file beside `path` with permission `mode`, flushes it to disk and
// renames it over `path`; on any failure the old file is left as it was and the temporary removed.
int ReplaceFileBytes(const std::string& path, std::string_view bytes, mode_t mode);
// Creates `folder` and its missing parents (new folders get `mode`).
int MakeFolders(const std::string& folder, mode_t mode);
// The folder part of a path ("" when it has none).
std::string ParentFolder(const std::string& path);

}  // namespace win32::reg
