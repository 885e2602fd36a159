/*
 * Folds a path in one pass, using the result as a stack that ".." pops: "a/./b\..\c" gives "a",
 * "c".
 */
#include "win32/path_pieces.h"

namespace win32 {

std::vector<std::wstring> FoldedPathPieces(std::wstring_view path) {
  std::vector<std::wstring> pieces;
  std::wstring piece;
  // The extra step at i == size() ends the last piece, which has no separator after it.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'/' || path[i] == L'\\') {
      if (piece == L"..") {
        if (!pieces.empty()) pieces.pop_back();
      } else if (!piece.empty() && piece != L".") {
        pieces.push_back(piece);
      }
      piece.clear();
    } else {
      piece += path[i];
    }
  }
  return pieces;
}

}  // namespace win32
