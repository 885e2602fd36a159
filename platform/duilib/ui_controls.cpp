#include "duilib/ui_controls.h"

#include <cwchar>

namespace DuiLib {

StockMaker FindStockWidget(LPCTSTR tag) {
  static constexpr StockTag kWidgets[] = {
      {L"Label", MakeStockControl<CLabelUI>},
      {L"Text", MakeStockControl<CTextUI>},
      {L"Button", MakeStockControl<CButtonUI>},
      {L"Option", MakeStockControl<COptionUI>},
      {L"CheckBox", MakeStockControl<CCheckBoxUI>},
      {L"Edit", MakeStockControl<CEditUI>},
      {L"Progress", MakeStockControl<CProgressUI>},
      {L"List", MakeStockControl<CListUI>},
      {L"ListHeader", MakeStockControl<CListHeaderUI>},
      {L"ListHeaderItem", MakeStockControl<CListHeaderItemUI>},
      {L"ListElement", MakeStockControl<CListElementUI>},
      {L"ListLabelElement", MakeStockControl<CListLabelElementUI>},
      {L"ListTextElement", MakeStockControl<CListTextElementUI>},
      {L"ListContainerElement", MakeStockControl<CListContainerElementUI>},
      {L"ButtonEx", MakeStockControl<CButtonExUI>},
      {L"FadeButton", MakeStockControl<CFadeButtonUI>},
      {L"RandInput", MakeStockControl<CStatic_RandInput>},
      {L"ActiveX", MakeStockControl<CActiveXUI>},
      {L"WebBrowser", MakeStockControl<CWebBrowserUI>},
  };
  if (!tag) return nullptr;
  for (const StockTag& t : kWidgets)
    if (std::wcscmp(tag, t.name) == 0) return t.make;
  return nullptr;
}

CControlUI* CreateStockWidget(LPCTSTR tag) {
  StockMaker make = FindStockWidget(tag);
  return make ? make() : nullptr;
}

}  // namespace DuiLib
