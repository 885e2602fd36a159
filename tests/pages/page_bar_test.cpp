// The page bar's arithmetic and the row numbers.
#include <gtest/gtest.h>

#include "pages/list_page_objects.h"
#include "pages/page_bar.h"

namespace {

using W = std::optional<PageBarWindow>;

TEST(PageBar, ButtonsMoveTheWindowAsTheUserExpects) {
  struct Case {
    const char* what;
    // A window is the first number shown and the selected page; nullopt means the click changes
    // nothing. The next and previous cases take first, selected and page count: from {2, 2} a step
    // back gives {1, 1}.
    W got, want;
  } cases[] = {
      {"> inside the bar", NextPageWindow(1, 3, 10), PageBarWindow{1, 4}},
      {"> on the bar's last number shifts by one", NextPageWindow(1, 5, 10), PageBarWindow{2, 6}},
      {"> on the last page", NextPageWindow(6, 10, 10), std::nullopt},
      {"> with one page", NextPageWindow(1, 1, 1), std::nullopt},
      {"< inside the bar", PreviousPageWindow(2, 4, 10), PageBarWindow{2, 3}},
      {"< on the bar's first number shifts back", PreviousPageWindow(2, 2, 10), PageBarWindow{1, 1}},
      {"< on page 1", PreviousPageWindow(1, 1, 10), std::nullopt},
      {"go to 7 of 10", GotoPageWindow(7, 10), PageBarWindow{6, 7}},
      {"go to 3 of 10", GotoPageWindow(3, 10), PageBarWindow{1, 3}},
      {"go to 5 of 10 (below t-4, under 6)", GotoPageWindow(5, 10), PageBarWindow{1, 5}},
      {"go to 8 of 20", GotoPageWindow(8, 20), PageBarWindow{4, 8}},
      {"go to the last of 10", GotoPageWindow(10, 10), PageBarWindow{6, 10}},
      {"go to 4 of 5", GotoPageWindow(4, 5), PageBarWindow{1, 4}},
      {"go to 0", GotoPageWindow(0, 10), std::nullopt},
      {"go to 11 of 10", GotoPageWindow(11, 10), std::nullopt},
      {"go to 1 of 0 (nothing to show)", GotoPageWindow(1, 0), std::nullopt},
  };
  // The goto cases come down to three rules for the first number: 1 for pages under 6, count minus
  // 4 near the end (7 of 10 gives 6), otherwise the page minus 4 (8 of 20 gives 4).
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(PageBar, AtMostFiveNumbersBetweenTheArrows) {
  // The two arrows are included, so one page needs three buttons. Rows run on across pages of
  // twelve: page 3 starts at 2 * 12 + 1 = 25.
  EXPECT_EQ(PageBarButtonCount(1), 3);
  EXPECT_EQ(PageBarButtonCount(5), 7);
  EXPECT_EQ(PageBarButtonCount(30), 7);
  EXPECT_EQ(FirstRowNumber(1), 1);
  EXPECT_EQ(FirstRowNumber(3), 25);
}

}  // namespace
