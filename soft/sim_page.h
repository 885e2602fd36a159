#pragma once
// One page of the own-software desktop (skin "OwnSoft_SimPage.xml"): up to 3 rows, and its
// page-change button ("OwnSoft_PageButton.xml") in the page bar. UI thread only.

#include <vector>

#include "duilib/UIlib.h"
#include "soft/desktop_items.h"
#include "soft/sim_row_info.h"

class COwnSoft_SimPage {
 public:
  static constexpr int kMaxRows = 3;
  static constexpr int kMaxItems = kMaxRows * COwnSoft_SimRowInfo::kMaxItems;

  COwnSoft_SimPage(COwnSoft_PageOpr* owner, DuiLib::CContainerUI* control, DuiLib::COptionUI* button)
      : m_pOwner(owner), m_pControl(control), m_pButton(button) {}
  COwnSoft_SimPage(const COwnSoft_SimPage&) = delete;
  COwnSoft_SimPage& operator=(const COwnSoft_SimPage&) = delete;
  // Deletes the rows and removes the page control and its button from their parents.
  virtual ~COwnSoft_SimPage();

  // A new row, or null when the page has 3.
  COwnSoft_SimRowInfo* AddRow();
  // Reads the items of one page element (at most 15); 1.
  int LoadFromXml(IXMLDOMDocument* doc, IXMLDOMNode* element);
  int GetItemCount() const;
  // The items in row and tile order.
  std::vector<COwnSoft_ItemBase*> GetItems() const;

  COwnSoft_PageOpr* m_pOwner;
  CArray<COwnSoft_SimRowInfo*, COwnSoft_SimRowInfo*> m_arrRows;
  DuiLib::CContainerUI* m_pControl;
  DuiLib::COptionUI* m_pButton;
};
