#pragma once
// The median of a benchmark's rounds.

#include <algorithm>
#include <vector>

// The middle value (the upper one of an even count); 0 for no values.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
