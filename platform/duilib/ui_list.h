#pragma once
// The list: CListUI shows a vertical run of list elements (ui_list_element.h) in a body that
// scrolls, under an optional header of columns (CListHeaderUI with CListHeaderItemUI). The list
// keeps the current selection and how elements look (the item… attributes); elements report
// "itemclick" when pressed, "itemdbclick" on the second press of a double click and "itemactivate"
// on Return; the list reports "itemselect" (wParam the new index, lParam the old one).
//
// Skin attributes of List: header ("hidden"), headerbkimage, vscrollbar, childpadding (between
// elements), scrollselect (the wheel moves the selection), multiexpanding, itemfont, itemalign
// (left, center, right), itemendellipsis, itemtextpadding, itemshowhtml, itemtextcolor,
// itembkcolor, itembkimage, itemaltbk, itemselectedtextcolor, itemselectedbkcolor,
// itemselectedimage, itemhottextcolor, itemhotbkcolor, itemhotimage, itemdisabledtextcolor,
// itemdisabledbkcolor, itemdisabledimage, itemlinecolor; and those of a vertical layout.

#include "duilib/ui_container.h"
#include "duilib/ui_label.h"

namespace DuiLib {

constexpr int UILIST_MAX_COLUMNS = 32;

// How the elements of one list look; the list owns it, its elements read it while painting.
struct TListInfoUI {
  int nColumns = 0;
  RECT rcColumn[UILIST_MAX_COLUMNS];
  int nFont = -1;
  UINT uTextStyle = DT_VCENTER | DT_SINGLELINE;
  RECT rcTextPadding;
  DWORD dwTextColor = 0;
  DWORD dwBkColor = 0;
  CDuiString sBkImage;
  bool bAlternateBk = false;
  DWORD dwSelectedTextColor = 0;
  DWORD dwSelectedBkColor = 0;
  CDuiString sSelectedImage;
  DWORD dwHotTextColor = 0;
  DWORD dwHotBkColor = 0;
  CDuiString sHotImage;
  DWORD dwDisabledTextColor = 0;
  DWORD dwDisabledBkColor = 0;
  CDuiString sDisabledImage;
  DWORD dwLineColor = 0;
  bool bShowHtml = false;
  bool bMultiExpandable = false;
};

class IListOwnerUI {
 public:
  virtual ~IListOwnerUI() = default;
  virtual TListInfoUI* GetListInfo() = 0;
  virtual int GetCurSel() const = 0;
  virtual bool SelectItem(int index, bool takeFocus = false) = 0;
  virtual void DoEvent(TEventUI& event) = 0;
};

class IListItemUI {
 public:
  virtual ~IListItemUI() = default;
  virtual int GetIndex() const = 0;
  virtual void SetIndex(int index) = 0;
  virtual IListOwnerUI* GetOwner() = 0;
  virtual void SetOwner(CControlUI* owner) = 0;  // null: the element belongs to no list
  virtual bool IsSelected() const = 0;
  virtual bool Select(bool select = true) = 0;
  virtual bool IsExpanded() const = 0;
  virtual bool Expand(bool expand = true) = 0;
  virtual void DrawItemText(HDC hDC, const RECT& rcItem) = 0;
};

// The scrolled part of a list, holding its elements.
class CListBodyUI : public CVerticalLayoutUI {
 public:
  LPCTSTR GetClass() const override;
};

class CListHeaderUI : public CHorizontalLayoutUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  SIZE EstimateSize(SIZE available) override;
};

// One column of the header: its text and state pictures; a click sends "headerclick".
// Attributes: normalimage, hotimage, pushedimage, focusedimage, sepimage, sepwidth, dragable,
// and a label's text ones.
class CListHeaderItemUI : public CLabelUI {
 public:
  CListHeaderItemUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  UINT GetControlFlags() const override;
  void SetEnabled(bool enable = true) override;
  bool IsDragable() const { return m_bDragable; }
  int GetSepWidth() const { return m_iSepWidth; }
  SIZE EstimateSize(SIZE available) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintStatusImage(HDC hDC) override;

 private:
  UINT m_uButtonState = 0;
  bool m_bDragable = true;
  int m_iSepWidth = 4;
  CDuiString m_sNormalImage;
  CDuiString m_sHotImage;
  CDuiString m_sPushedImage;
  CDuiString m_sFocusedImage;
  CDuiString m_sSepImage;
};

class CListUI : public CVerticalLayoutUI, public IListOwnerUI {
 public:
  CListUI();
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  UINT GetControlFlags() const override;

  CListHeaderUI* GetHeader() const { return m_pHeader; }
  CContainerUI* GetList() const { return m_pList; }

  // Selection. Selecting -1 clears it (without "itemselect").
  int GetCurSel() const override { return m_iCurSel; }
  bool SelectItem(int index, bool takeFocus = false) override;
  void EnsureVisible(int index);
  bool IsScrollSelect() const { return m_bScrollSelect; }
  void SetScrollSelect(bool scrollSelect) { m_bScrollSelect = scrollSelect; }

  // The elements (a header or header item given to Add goes to the header instead).
  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  // Scrolling is the body's.
  SIZE GetScrollPos() const override;
  void SetScrollPos(SIZE pos) override;
  SIZE GetScrollRange() const override;
  void LineUp() override;
  void LineDown() override;

  // How the elements look
  TListInfoUI* GetListInfo() override { return &m_ListInfo; }
  void SetItemFont(int index);
  void SetItemTextStyle(UINT style);
  void SetItemTextPadding(RECT padding);
  void SetItemTextColor(DWORD color);
  void SetItemBkColor(DWORD color);
  void SetItemBkImage(LPCTSTR image);
  void SetAlternateBk(bool alternate);
  void SetSelectedItemTextColor(DWORD color);
  void SetSelectedItemBkColor(DWORD color);
  void SetSelectedItemImage(LPCTSTR image);
  void SetHotItemTextColor(DWORD color);
  void SetHotItemBkColor(DWORD color);
  void SetHotItemImage(LPCTSTR image);
  void SetDisabledItemTextColor(DWORD color);
  void SetDisabledItemBkColor(DWORD color);
  void SetDisabledItemImage(LPCTSTR image);
  void SetItemLineColor(DWORD color);
  void SetItemShowHtml(bool showHtml = true);
  void SetMultiExpanding(bool multiExpandable) { m_ListInfo.bMultiExpandable = multiExpandable; }

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;

 protected:
  // The nearest element from `index` on (forward or backward) that can be selected, or -1.
  int FindSelectable(int index, bool forward) const;
  void Renumber(int from);

  CListBodyUI* m_pList = nullptr;      // owned through the container's items
  CListHeaderUI* m_pHeader = nullptr;  // likewise
  int m_iCurSel = -1;
  bool m_bScrollSelect = false;
  TListInfoUI m_ListInfo;
};

}  // namespace DuiLib
