#pragma once
// The page bar's arithmetic: which page is shown and which number the bar starts with after a
// click on "<", ">", a number, or a go-to-page request. The bar shows at most five numbers.

#include <optional>

struct PageBarWindow {
  int first;    // the first number on the bar
  int current;  // the page shown
  bool operator==(const PageBarWindow&) const = default;
};

// ">" with the bar at `first`, page `current` of `count`; nothing on the last page.
std::optional<PageBarWindow> NextPageWindow(int first, int current, int count);
// "<"; nothing on page 1.
std::optional<PageBarWindow> PreviousPageWindow(int first, int current, int count);
// Page k of count; nothing when k is below 1 or above the count.
std::optional<PageBarWindow> GotoPageWindow(int k, int count);
// The number of bar buttons ("<", the numbers, ">") for a page count: count + 2, at most 7.
int PageBarButtonCount(int count);
