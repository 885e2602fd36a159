#include "duilib/ui_controls.h"

namespace DuiLib {

CControlUI* CreateStockWidget(LPCTSTR tag) {
  CDuiString t(tag);
  if (t == L"Label") return new CLabelUI;
  if (t == L"Text") return new CTextUI;
  if (t == L"Button") return new CButtonUI;
  if (t == L"Option") return new COptionUI;
  if (t == L"CheckBox") return new CCheckBoxUI;
  if (t == L"Edit") return new CEditUI;
  return nullptr;
}

}  // namespace DuiLib
