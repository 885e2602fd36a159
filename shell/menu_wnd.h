#pragma once
// The program's popup menus: CMenuWnd shows a list CMenuUI of items CMenuElementUI built from
// "PopupMenu.xml" and "PopupMenu_Item.xml". The caller adds (command id, text, icon picture)
// items, then calls Init; the chosen item's command id comes back to the owner window as a
// posted WM_COMMAND (id, 0). UI thread only.

#include "duilib/UIlib.h"
#include "duilib/ui_list.h"
#include "duilib/ui_list_element.h"
#include "mfc/carray.h"
#include "shell/menu_observer.h"

namespace DuiLib {

class CMenuElementUI;
class CMenuUI;

// wParam: 1 close every menu, 2 close the menus opened below hWnd, 3 an item was chosen.
struct ContextMenuParam {
  WPARAM wParam = 0;
  UINT nCommandId = 0;  // for 3
  HWND hWnd = nullptr;
};

enum ContextMenuAction { kMenuCloseAll = 1, kMenuCloseBelow = 2, kMenuItemChosen = 3 };

using ContextMenuObserver = ObserverImpl<ContextMenuParam>;
// The process-wide observer of every open menu.
ContextMenuObserver& GetContextMenuObserver();

class CMenuWnd : public CWindowWnd, public ReceiverImpl<ContextMenuParam> {
 public:
  explicit CMenuWnd(HWND hParent);

  // Appends one item; call before Init.
  void AddMenuItem(UINT commandId, const CDuiString& text, const CDuiString& iconPicture);
  // Shows the menu with its top-left corner at `point` (screen coordinates). The program calls it
  // with no owner element, "PopupMenu.xml", "xml" and the window that receives the command.
  void Init(CMenuElementUI* pOwner, LPCTSTR xml, LPCTSTR pSkinType, POINT point, CWindowWnd* pOwnerWnd);

  LPCTSTR GetWindowClassName() const override { return L"MenuWnd"; }
  BOOL Receive(ContextMenuParam param) override;

  CPaintManagerUI& GetManager() { return m_pm; }
  CMenuUI* GetMenuList() const { return m_pMenuList; }

 protected:
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;

 private:
  ~CMenuWnd() override = default;  // deleted by OnFinalMessage
  LRESULT OnCreate();
  bool IsOpenMenuWindow(HWND hwnd) const;
  bool HasAncestor(HWND candidate) const;
  bool IsChoiceOfThisMenu(HWND chosenIn) const;

  HWND m_hParent;
  POINT m_BasedPoint{};
  CDuiString m_sType;
  CDuiString m_xml;
  CPaintManagerUI m_pm;
  CMenuElementUI* m_pOwner = nullptr;
  CWindowWnd* m_pOwnerWnd = nullptr;
  CUIntArray m_arrCommandIds;
  CStringArray m_arrTexts;
  CStringArray m_arrIcons;
  int m_bCommandSent = 0;
  CMenuUI* m_pMenuList = nullptr;
};

class CMenuUI : public CListUI {
 public:
  CMenuUI();
  LPCTSTR GetClass() const override { return L"MenuUI"; }
  LPVOID GetInterface(LPCTSTR name) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  SIZE EstimateSize(SIZE available) override;
};

class CMenuElementUI : public CListContainerElementUI {
 public:
  CMenuElementUI();
  LPCTSTR GetClass() const override { return L"MenuElementUI"; }
  LPVOID GetInterface(LPCTSTR name) override;
  void DoEvent(TEventUI& event) override;
  void DoPaint(HDC hDC, const RECT& rcPaint) override;
  SIZE EstimateSize(SIZE available) override;
  bool Add(CControlUI* control) override;
  bool AddAt(CControlUI* control, int index) override;
  bool HasNestedItems() const;

 private:
  void DrawItemText(HDC hDC, const RECT& rcItem) override;
};

class CMenuBuilderCallback : public IDialogBuilderCallback {
 public:
  CControlUI* CreateControl(LPCTSTR pstrClass) override;
};

}  // namespace DuiLib
