#include "duilib/ui_controls.h"

#include <cwchar>

namespace DuiLib {
namespace {

struct StockTag {
  const wchar_t* name;
  StockMaker make;
};

template <class Control>
CControlUI* MakeStockControl() {
  return new Control;
}

constexpr StockTag kStockTags[] = {
    {L"Control", MakeStockControl<CControlUI>},
    {L"Container", MakeStockControl<CContainerUI>},
    {L"VerticalLayout", MakeStockControl<CVerticalLayoutUI>},
    {L"HorizontalLayout", MakeStockControl<CHorizontalLayoutUI>},
    {L"TileLayout", MakeStockControl<CTileLayoutUI>},
    {L"TabLayout", MakeStockControl<CTabLayoutUI>},
    {L"ChildLayout", MakeStockControl<CChildLayoutUI>},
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

}  // namespace

StockMaker FindStockMaker(LPCTSTR tag) {
  if (!tag) return nullptr;
  for (const StockTag& t : kStockTags)
    if (std::wcscmp(tag, t.name) == 0) return t.make;
  return nullptr;
}

}  // namespace DuiLib
