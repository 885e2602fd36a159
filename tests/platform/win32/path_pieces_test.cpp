/*
 * Checks with a table of paths that FoldedPathPieces splits at both kinds of slash and resolves
 * the dot steps. In "a/b/../c", for example, ".." takes "b" away and leaves "a" and "c".
 */
#include "win32/path_pieces.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const wchar_t* path;
  std::vector<std::wstring> pieces;
};

TEST(FoldedPathPiecesTest, DropsDotsAndEmptyPiecesAndClimbsForDotDot) {
  const Case cases[] = {
      {L"", {}},
      {L"/", {}},
      {L"C:\\Program Files\\Box", {L"C:", L"Program Files", L"Box"}},
      {L"/home/user//soft/", {L"home", L"user", L"soft"}},
      {L"a\\.\\b/./c", {L"a", L"b", L"c"}},
      {L"a/b/../c", {L"a", L"c"}},
      {L"/../../etc", {L"etc"}},  // nothing above the root
      {L"a/b/c/../../..", {}},
      {L"..x/.y/...", {L"..x", L".y", L"..."}},  // only "." and ".." are steps
  };
  for (const Case& c : cases) EXPECT_EQ(win32::FoldedPathPieces(c.path), c.pieces) << c.path;
}

}  // namespace
