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
  if (t == L"Progress") return new CProgressUI;
  if (t == L"List") return new CListUI;
  if (t == L"ListHeader") return new CListHeaderUI;
  if (t == L"ListHeaderItem") return new CListHeaderItemUI;
  if (t == L"ListElement") return new CListElementUI;
  if (t == L"ListLabelElement") return new CListLabelElementUI;
  if (t == L"ListTextElement") return new CListTextElementUI;
  if (t == L"ListContainerElement") return new CListContainerElementUI;
  if (t == L"ButtonEx") return new CButtonExUI;
  if (t == L"FadeButton") return new CFadeButtonUI;
  if (t == L"RandInput") return new CStatic_RandInput;
  if (t == L"ActiveX") return new CActiveXUI;
  if (t == L"WebBrowser") return new CWebBrowserUI;
  return nullptr;
}

}  // namespace DuiLib
