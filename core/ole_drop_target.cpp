#include "core/ole_drop_target.h"

#include "win32/window.h"

namespace {

// This build has no document views, so every window gets the messages.
LRESULT SendDropMessage(CWnd* wnd, UINT message, COleDropInfo* info) {
  HWND hwnd = wnd ? wnd->GetSafeHwnd() : nullptr;
  return SendMessageW(hwnd, message, reinterpret_cast<WPARAM>(info), 0);
}

}  // namespace

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  COleDropInfo info(data, keyState, 0, 0, point);
  return static_cast<DROPEFFECT>(SendDropMessage(wnd, WM_OLE_DRAGENTER, &info));
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) {
  COleDropInfo info(data, keyState, 0, 0, point);
  return static_cast<DROPEFFECT>(SendDropMessage(wnd, WM_OLE_DRAGOVER, &info));
}

BOOL COleDropTargetEx::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point) {
  COleDropInfo info(data, 0, dropEffect, 0, point);
  SendDropMessage(wnd, WM_OLE_DROP, &info);
  return TRUE;
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                      CPoint point) {
  COleDropInfo info(data, 0, dropDefault, dropList, point);
  return static_cast<DROPEFFECT>(SendDropMessage(wnd, WM_OLE_DROPEX, &info));
}

void COleDropTargetEx::OnDragLeave(CWnd* wnd) { SendDropMessage(wnd, WM_OLE_DRAGLEAVE, nullptr); }
