#pragma once
// The elements of a list: CListItemBaseUI (what every element is: index, owner, selection, hot
// state and the background the owner's item… attributes give), CListElementUI (the plain
// element), CListLabelElementUI (one text),
// CListTextElementUI (one text per header column) and CListContainerElementUI (a horizontal
// container whose children make up the row).
//
// A press on an element sends "itemclick" and then selects it; the second press of a double
// click sends "itemdbclick" and "itemactivate"; Return sends "itemactivate". Subclasses change
// the look through DrawItemBk and DrawItemText.

#include "duilib/ui_list.h"

namespace DuiLib {

// What every list element is, whatever control it is drawn as (Base): its index and owner, the
// selection (kept in step with the owner's one selected index), the hot state, activation and the
// background the owner's item… attributes give. Defined for CControlUI and CHorizontalLayoutUI.
template <class Base>
class CListItemBaseUI : public Base, public IListItemUI {
 public:
  UINT GetControlFlags() const override;
  bool Activate() override;
  void SetVisible(bool visible = true) override;
  void SetEnabled(bool enable = true) override;

  int GetIndex() const override { return m_iIndex; }
  void SetIndex(int index) override { m_iIndex = index; }
  IListOwnerUI* GetOwner() override { return m_pOwner; }
  void SetOwner(CControlUI* owner) override;
  bool IsSelected() const override { return m_bSelected; }
  bool Select(bool select = true) override;
  bool IsExpanded() const override { return false; }
  bool Expand(bool expand = true) override { return false; }
  void DrawItemText(HDC hDC, const RECT& rcItem) override {}
  virtual void DrawItemBk(HDC hDC, const RECT& rcItem);

 protected:
  int m_iIndex = -1;
  bool m_bSelected = false;
  UINT m_uButtonState = 0;
  IListOwnerUI* m_pOwner = nullptr;
};

extern template class CListItemBaseUI<CControlUI>;
extern template class CListItemBaseUI<CHorizontalLayoutUI>;

class CListElementUI : public CListItemBaseUI<CControlUI> {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(HDC hDC, const RECT& rcPaint) override;
};

class CListLabelElementUI : public CListElementUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void DoEvent(TEventUI& event) override;
  SIZE EstimateSize(SIZE available) override;
  void DrawItemText(HDC hDC, const RECT& rcItem) override;

 protected:
  void DrawTextIn(HDC hDC, const RECT& rc, LPCTSTR text);
};

class CListTextElementUI : public CListLabelElementUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  using CListLabelElementUI::GetText;
  using CListLabelElementUI::SetText;
  // The text of one column (0 is also the element's own text).
  CDuiString GetText(int column) const;
  void SetText(int column, LPCTSTR text);
  void DrawItemText(HDC hDC, const RECT& rcItem) override;

 private:
  std::vector<CDuiString> m_columns;
};

class CListContainerElementUI : public CListItemBaseUI<CHorizontalLayoutUI> {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(HDC hDC, const RECT& rcPaint) override;
};

}  // namespace DuiLib
