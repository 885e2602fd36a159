#pragma once
// One entry of the desktop's drag list: the dragged item and its floating drag image. For a
// program dropped from the file manager the item is new (on no page yet) and remembers the
// dropped file, whose icon is made only when the drop happens.

#include "duilib/UIlib.h"
#include "soft/desktop_items.h"

// The floating picture of a dragged item: a tile of its own, painted over the page from the
// paint manager's post-paint list wherever the drag puts it. Owns its tile.
class CDragImageUI : public DuiLib::CControlUI {
 public:
  explicit CDragImageUI(DuiLib::CControlUI* tile) : m_pTile(tile) {}
  ~CDragImageUI() override { delete m_pTile; }
  CDragImageUI(const CDragImageUI&) = delete;
  CDragImageUI& operator=(const CDragImageUI&) = delete;

  void SetPos(RECT rc, bool needInvalidate = true) override;
  void DoPostPaint(HDC hDC, const RECT& rcPaint) override;
  DuiLib::CControlUI* GetTile() const { return m_pTile; }

 private:
  DuiLib::CControlUI* m_pTile;
};

class CQXDropInfo {
 public:
  CQXDropInfo(COwnSoft_ItemBase* item, DuiLib::CControlUI* image) : m_pItem(item), m_pImage(image) {}
  // Frees neither the item nor the image: the drag code decides what becomes of them.
  ~CQXDropInfo() = default;

  COwnSoft_ItemBase* m_pItem;
  DuiLib::CControlUI* m_pImage;
  CString m_strDroppedFile;  // set for a program dropped from outside
};

// The timers of a desktop drag on the main frame window (200 ms, one shot).
inline constexpr UINT kFlipPageTimerId = 333316;
inline constexpr UINT kRearrangeTimerId = 333317;
inline constexpr UINT kDragTimerPeriodMs = 200;
// A move of more than this many pixels with the left button down starts a drag.
inline constexpr int kDragStartDistance = 4;
