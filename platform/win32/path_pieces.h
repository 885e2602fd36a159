#pragma once
// The lexical clean-up Windows applies to a path before using it: the path is cut at '\\' and
// '/', empty and "." pieces go, and ".." removes the piece before it (nothing above the root).

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The pieces of `path` that remain after that clean-up, in order, without separators.
std::vector<std::wstring> FoldedPathPieces(std::wstring_view path);

}  // namespace win32
