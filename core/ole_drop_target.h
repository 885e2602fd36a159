#pragma once
// The drop target of the host window: every drag event over it becomes a private message sent
// (not posted) to that window, carrying a COleDropInfo record that lives on the drop target's
// stack for the length of the call. The window's answer is the drop effect shown to the user.
//
// UI thread only: the drag loop calls the target there.

#include "mfc/afxobject.h"
#include "mfc/afxole.h"

// Messages sent to the registered window: wParam = the record's address (0 for the leave),
// lParam = 0.
#define WM_OLE_DRAGENTER 3000
#define WM_OLE_DRAGOVER 3001
#define WM_OLE_DROP 3002
#define WM_OLE_DROPEX 3003  // answered -1: not handled, the plain drop follows
#define WM_OLE_DRAGLEAVE 3004

class COleDropInfo : public CObject {
 public:
  COleDropInfo(COleDataObject* dataObject, DWORD keyState, DROPEFFECT dropEffect, DROPEFFECT dropEffectList,
               POINT point)
      : m_pDataObject(dataObject),
        m_dwKeyState(keyState),
        m_dropEffect(dropEffect),
        m_dropEffectList(dropEffectList),
        m_point(point) {}

  COleDataObject* m_pDataObject;  // valid only during the call
  DWORD m_dwKeyState;             // enter and over; 0 for drops
  DROPEFFECT m_dropEffect;        // the drop effect (drop) or the default effect (extended drop)
  DROPEFFECT m_dropEffectList;    // the allowed effects (extended drop only)
  POINT m_point;                  // the cursor in the window's client coordinates
};

class COleDropTargetEx : public COleDropTarget {
 public:
  DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
  // TRUE whatever the window answers: the drag source always learns that the drop happened.
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) override;
  DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                      CPoint point) override;
  void OnDragLeave(CWnd* wnd) override;
};
