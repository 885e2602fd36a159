#pragma once
// CButtonExUI: a button that also shows an icon picture, given as a picture of the skin
// ("iconimage", an image string like any other) or as an icon handle (SetIconImage(HICON); the
// button keeps its own reference to the icon's picture, so the caller may destroy the handle).
// The icon is drawn over the state pictures and under the text, into "iconpos" ('l,t,r,b'
// relative to the button's top-left); without iconpos it is a square at the left edge, 4 pixels
// in from the top, the bottom and the left.

#include <memory>

#include "duilib/ui_button.h"
#include "win32/canvas.h"
#include "win32/icon.h"

namespace DuiLib {

class CButtonExUI : public CButtonUI {
 public:
  LPCTSTR GetClass() const override;
  LPVOID GetInterface(LPCTSTR name) override;

  void SetIconImage(LPCTSTR image);
  void SetIconImage(HICON icon);  // null clears the icon
  LPCTSTR GetIconImage() const { return m_sIconImage; }
  bool HasIcon() const { return !m_sIconImage.IsEmpty() || m_iconPicture != nullptr; }
  const std::shared_ptr<win32::Image>& GetIconPicture() const { return m_iconPicture; }

  // Where the icon goes, relative to the button; an empty rectangle means the default place.
  RECT GetIconPos() const;
  void SetIconPos(RECT pos);

  void SetAttribute(LPCTSTR name, LPCTSTR value) override;
  void PaintStatusImage(HDC hDC) override;

 private:
  CDuiString m_sIconImage;
  std::shared_ptr<win32::Image> m_iconPicture;
  RECT m_rcIcon;
};

}  // namespace DuiLib
