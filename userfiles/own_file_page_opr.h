#pragma once
// COwnFile_PageOpr: builds the cloud files page's tiles from one listing.

#include <string>
#include <unordered_set>

class CUserFile_TabPage;
class OSSINFO;

// The listing the page shows, while its pieces arrive.
struct ListingOnPage {
  unsigned number = 0;                    // of the listing begun last
  bool open = false;                      // more pieces of it are to come
  std::unordered_set<std::wstring> kept;  // names of the tiles that jobs held when it began
  int files = 0;                          // files listed in its pieces so far
};

class COwnFile_PageOpr {
 public:
  // Replaces the tiles by one per listed file, in listing order. Tiles that a running job holds
  // stay (their jobs still refer to them), and a listed file of the same name adds no second tile.
  // A listing in pieces (OSSINFO::more) is begun by its first piece and ended by its last; the
  // page then shows what the whole listing at once would have shown. A piece of a listing older
  // than the one begun last is out of date and changes nothing.
  static void BuildFilePage(CUserFile_TabPage* page, const OSSINFO& info);
};
