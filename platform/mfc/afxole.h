#pragma once
// OLE drag and drop as MFC offers it, over the desktop services.
//
// COleDropTarget registered on a window receives the drags over it through its virtual handlers,
// with points in that window's client coordinates. COleDataObject is the dragged data (or the
// clipboard) in the formats CF_HDROP, CF_TEXT, CF_UNICODETEXT and one registered format.
// COleDataSource offers data and runs the drag; window messages and timers keep being handled
// while the drag runs.

#include <cstdint>
#include <memory>
#include <vector>

#include "mfc/afxobject.h"
#include "mfc/afxtypes.h"
#include "mfc/afxwin.h"
#include "win32/desktop_services.h"
#include "win32/ole.h"
#include "win32/shellapi.h"

struct FORMATETC;
using LPFORMATETC = FORMATETC*;

class COleDataObject {
 public:
  COleDataObject() = default;
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;
  ~COleDataObject();  // releases

  // Takes what a drag carries (how the drop target fills the object it hands to its handlers).
  void Attach(win32::DragData data);
  // Takes the clipboard's current text; FALSE when the clipboard is not reachable.
  BOOL AttachClipboard();
  // Forgets the data and frees the global blocks GetGlobalData gave out that are still live.
  void Release();

  BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC = nullptr) const;
  // A new global block with the data in that format (for CF_HDROP a dropped-file list that
  // DragQueryFileW reads, directly or through GlobalLock). It stays valid until the data object
  // is released; the caller may free it earlier. Null when the format is not offered.
  HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC = nullptr);
  const win32::DragData& Data() const { return data_; }

 private:
  struct Handed {
    HGLOBAL memory;
    std::uint64_t serial;
  };
  win32::DragData data_;
  bool attached_ = false;
  std::vector<Handed> handed_;
};

class COleDataSource : public CCmdTarget {
 public:
  ~COleDataSource() override;  // empties
  // Offers the block's contents in `format` (CF_TEXT, CF_UNICODETEXT, CF_HDROP or a registered
  // format). The data source frees the block when emptied, unless the caller freed it first.
  void CacheGlobalData(CLIPFORMAT format, HGLOBAL memory, LPFORMATETC = nullptr);
  void Empty();
  // Runs the drag from the window under the pointer until the drop or cancel; the effect taken,
  // DROPEFFECT_NONE when nothing was dropped.
  DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                        LPCRECT startDragRect = nullptr, void* dropSource = nullptr);
  // What the cached blocks hold now, as a drag carries it.
  win32::DragData Collect() const;

 private:
  struct Cached {
    CLIPFORMAT format;
    HGLOBAL memory;
    std::uint64_t serial;
  };
  std::vector<Cached> cached_;
};

class COleDropTarget : public CCmdTarget {
 public:
  COleDropTarget();
  ~COleDropTarget() override;  // revokes

  // Starts receiving drags over the window; FALSE (with the last error set) when the window is
  // not a live window, this target is already registered, or the desktop offers no drops.
  BOOL Register(CWnd* wnd);
  virtual void Revoke();

  // Default answers: no drop, and OnDropEx -1 so that OnDrop decides.
  virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT dropEffect, CPoint point);
  virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT dropDefault, DROPEFFECT dropList,
                              CPoint point);
  virtual void OnDragLeave(CWnd* wnd);

 private:
  class Receiver;
  friend class Receiver;
  std::unique_ptr<Receiver> receiver_;
  std::unique_ptr<Receiver> retired_;  // revoked from inside one of its own calls, kept until then
  HWND hwnd_ = nullptr;
};
