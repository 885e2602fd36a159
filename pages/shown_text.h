#pragma once
// Limits for server text on screen and in the run log: a title or summary of any size is cut to
// what a row or the popup can show, so a huge reply costs bounded memory and painting.

#include "mfc/cstring.h"

constexpr int kMaxTitleLength = 512;
constexpr int kMaxSummaryLength = 8192;
constexpr int kMaxLoggedReply = 2000;

// The text cut to at most `limit` characters ("..." marks a cut).
inline CString ShownText(const CString& text, int limit) {
  return text.GetLength() <= limit ? text : text.Left(limit) + L"...";
}
