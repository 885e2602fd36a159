#pragma once
// One row of a desktop page (skin "OwnSoft_SimPage_Row.xml"): up to 5 items. Child 0 of its
// control is the tile holder, child 1 the folder area (its child 0 holds the folder arrow at
// index 0, its child 1 the folder panel, a tile layout). UI thread only.

#include "duilib/UIlib.h"
#include "soft/desktop_items.h"

class COwnSoft_SimRowInfo {
 public:
  static constexpr int kMaxItems = 5;

  explicit COwnSoft_SimRowInfo(DuiLib::CContainerUI* control) : m_pControl(control) {}
  COwnSoft_SimRowInfo(const COwnSoft_SimRowInfo&) = delete;
  COwnSoft_SimRowInfo& operator=(const COwnSoft_SimRowInfo&) = delete;
  // Deletes the items and removes the row control from its parent.
  virtual ~COwnSoft_SimRowInfo();

  // 1, or 0 when the row holds 5: appends the item and puts its visible tile into the holder.
  int AddItem(COwnSoft_ItemBase* item);

  DuiLib::CContainerUI* GetTileHolder() const;
  DuiLib::CContainerUI* GetFolderArea() const;
  DuiLib::CTileLayoutUI* GetFolderPanel() const;
  DuiLib::CControlUI* GetFolderArrow() const;

  DuiLib::CContainerUI* m_pControl;
  CArray<COwnSoft_ItemBase*, COwnSoft_ItemBase*> m_arrItems;
};
