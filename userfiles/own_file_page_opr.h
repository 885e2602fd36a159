#pragma once
// COwnFile_PageOpr: builds the cloud files page's tiles from one listing.

class CUserFile_TabPage;
class OSSINFO;

class COwnFile_PageOpr {
 public:
  // Replaces the tiles by one per listed file, in listing order. Tiles that a running job holds
  // stay (their jobs still refer to them), and a listed file of the same name adds no second tile.
  static void BuildFilePage(CUserFile_TabPage* page, const OSSINFO& info);
};
