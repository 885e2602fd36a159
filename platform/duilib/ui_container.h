#pragma once
// Containers and their layouts: the plain container (children fill it), vertical, horizontal,
// tile and tab layouts. A container owns its children unless told otherwise.

#include <functional>
#include <vector>

#include "duilib/ui_control.h"

namespace DuiLib {

class IContainerUI {
 public:
  virtual ~IContainerUI() = default;
  virtual CControlUI* GetItemAt(int index) const = 0;
  virtual int GetItemIndex(CControlUI* control) const = 0;
  virtual bool SetItemIndex(CControlUI* control, int index) = 0;
  virtual int GetCount() const = 0;
  virtual bool Add(CControlUI* control) = 0;
  virtual bool AddAt(CControlUI* control, int index) = 0;
  virtual bool Remove(CControlUI* control) = 0;
  virtual bool RemoveAt(int index) = 0;
  virtual void RemoveAll() = 0;
};

class CContainerUI : public CControlUI, public IContainerUI {
 public:
  CContainerUI();
  ~CContainerUI() override;

  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;

  CControlUI* GetItemAt(int index) const override;
  int GetItemIndex(CControlUI* control) const override;
  bool SetItemIndex(CControlUI* control, int index) override;
  int GetCount() const override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  bool RemoveAt(int index) override;
  void RemoveAll() override;

  void DoEvent(TEventUI& event) override;
  void SetVisible(bool visible = true) override;
  void SetInternVisible(bool visible = true) override;
  void SetMouseEnabled(bool enable = true) override;

  virtual RECT GetInset() const { return m_rcInset; }
  virtual void SetInset(RECT inset);
  virtual int GetChildPadding() const { return m_iChildPadding; }
  virtual void SetChildPadding(int padding);
  virtual bool IsAutoDestroy() const { return m_bAutoDestroy; }
  virtual void SetAutoDestroy(bool autoDestroy) { m_bAutoDestroy = autoDestroy; }
  virtual bool IsDelayedDestroy() const { return m_bDelayedDestroy; }
  virtual void SetDelayedDestroy(bool delayed) { m_bDelayedDestroy = delayed; }
  virtual bool IsMouseChildEnabled() const { return m_bMouseChildEnabled; }
  virtual void SetMouseChildEnabled(bool enable = true) { m_bMouseChildEnabled = enable; }

  // Vertical scrolling of the content (wheel and a thin bar), when enabled with vscrollbar.
  bool IsVScrollEnabled() const { return m_bVScroll; }
  void EnableVScroll(bool enable) { m_bVScroll = enable; }
  virtual SIZE GetScrollPos() const { return m_szScrollPos; }
  virtual void SetScrollPos(SIZE pos);
  virtual SIZE GetScrollRange() const { return m_szScrollRange; }
  virtual void LineUp();
  virtual void LineDown();

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPaint(HDC hDC, const RECT& rcPaint) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init = true) override;
  CControlUI* FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags) override;

  // Makes room for `count` more items, when their number is known before they are added.
  void ReserveItems(size_t count) { m_items.reserve(m_items.size() + count); }

  // Finds a child (at any depth) by name, for lookups inside one page.
  CControlUI* FindSubControl(LPCTSTR name);

 protected:
  // The place of a direct child among this container's own items. Containers that show the
  // items of an inner container (lists) answer GetItemIndex for those; layout uses this.
  int OwnIndexOf(CControlUI* control) const;
  void SetFloatPos(int index);
  // Places every visible child in item order: a floating one at its fixed spot, any other
  // through `place`. Hidden children are left where they are.
  void PlaceChildren(const std::function<void(CControlUI*)>& place);
  RECT ContentRect() const;  // item rectangle less the inset
  void PaintScrollBar(HDC hDC);
  // The bar's track and its thumb, while there is something to scroll.
  RECT ScrollTrackRect() const;
  RECT ScrollThumbRect() const;
  // A press in the track pages towards it; a press on the thumb drags it. True when handled.
  bool HandleScrollBarMouse(TEventUI& event);
  // Called by layouts after placing the children: the content height that scrolling covers.
  void SetContentHeight(int height);

  std::vector<CControlUI*> m_items;
  RECT m_rcInset;
  int m_iChildPadding = 0;
  bool m_bAutoDestroy = true;
  bool m_bDelayedDestroy = true;
  bool m_bMouseChildEnabled = true;
  bool m_bVScroll = false;
  SIZE m_szScrollPos;
  SIZE m_szScrollRange;
  bool m_bThumbDragging = false;
  int m_nThumbDragFromY = 0;    // the mouse when the drag began
  int m_nThumbDragFromPos = 0;  // the scroll position then
};

class CVerticalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CHorizontalLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
};

class CTileLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  void SetPos(RECT rc, bool needInvalidate = true) override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  int GetColumns() const { return m_nColumns; }
  void SetColumns(int columns);
  SIZE GetItemSize() const { return m_szItem; }
  void SetItemSize(SIZE size);

 private:
  int m_nColumns = 1;
  SIZE m_szItem;
};

class CTabLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool Remove(CControlUI* control) override;
  void RemoveAll() override;
  int GetCurSel() const { return m_iCurSel; }
  virtual bool SelectItem(int index);
  virtual bool SelectItem(CControlUI* control);
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;

 private:
  int m_iCurSel = -1;
};

// A container whose content comes from another skin file ("xmlfile" attribute).
class CChildLayoutUI : public CContainerUI {
 public:
  LPCTSTR GetClass() const override;
  void Init() override;
  void SetAttribute(LPCTSTR name, LPCTSTR value) override;

 private:
  CDuiString m_xmlFile;
};

}  // namespace DuiLib
