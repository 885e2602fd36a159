#include "pages/page_bar.h"

#include <algorithm>

namespace {
constexpr int kBarNumbers = 5;
}

std::optional<PageBarWindow> NextPageWindow(int first, int current, int count) {
  if (current >= count) return std::nullopt;
  if (current < first + kBarNumbers - 1) return PageBarWindow{first, current + 1};
  return PageBarWindow{first + 1, current + 1};
}

std::optional<PageBarWindow> PreviousPageWindow(int first, int current, int count) {
  if (current > count) return std::nullopt;
  if (current > first) return PageBarWindow{first, current - 1};
  if (current == first && current > 1) return PageBarWindow{first - 1, current - 1};
  return std::nullopt;
}

std::optional<PageBarWindow> GotoPageWindow(int k, int count) {
  if (k < 1 || k > count) return std::nullopt;
  int first = 1;
  if (count > kBarNumbers) {
    first = count - (kBarNumbers - 1);
    if (k < first) first = k < kBarNumbers + 1 ? 1 : k - (kBarNumbers - 1);
  }
  return PageBarWindow{first, k};
}

int PageBarButtonCount(int count) { return std::min(count + 2, kBarNumbers + 2); }
