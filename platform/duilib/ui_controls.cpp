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

constexpr StockTag kContainers[] = {
    {L"Control", MakeStockControl<CControlUI>},
    {L"Container", MakeStockControl<CContainerUI>},
    {L"VerticalLayout", MakeStockControl<CVerticalLayoutUI>},
    {L"HorizontalLayout", MakeStockControl<CHorizontalLayoutUI>},
    {L"TileLayout", MakeStockControl<CTileLayoutUI>},
    {L"TabLayout", MakeStockControl<CTabLayoutUI>},
    {L"ChildLayout", MakeStockControl<CChildLayoutUI>},
};

constexpr StockTag kWidgets[] = {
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

template <size_t N>
StockMaker FindIn(const StockTag (&tags)[N], LPCTSTR tag) {
  if (!tag) return nullptr;
  for (const StockTag& t : tags)
    if (std::wcscmp(tag, t.name) == 0) return t.make;
  return nullptr;
}

}  // namespace

StockMaker FindStockMaker(LPCTSTR tag) {
  StockMaker make = FindIn(kContainers, tag);
  return make ? make : FindIn(kWidgets, tag);
}

CControlUI* CreateStockWidget(LPCTSTR tag) {
  StockMaker make = FindIn(kWidgets, tag);
  return make ? make() : nullptr;
}

}  // namespace DuiLib
