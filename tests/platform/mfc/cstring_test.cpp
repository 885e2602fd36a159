/*
 * Pins down how the string and array classes behave at their edges: Microsoft's printf dialect,
 * out-of-range slices, token walking, ANSI conversion and growth. The format cases are computed
 * into a table first and compared in one loop. The remaining tests edit one object step by step,
 * so each expectation depends on the edits before it.
 */
#include <gtest/gtest.h>

#include "mfc/afx.h"

TEST(CStringFormat, FollowsMicrosoftRules) {
  struct Case {
    CString got;
    const wchar_t* want;
  };
  auto fmt = [](const wchar_t* f, auto... args) {
    CString s;
    s.Format(f, args...);
    return s;
  };
  Case cases[] = {
      {fmt(L"%s%s%s", L"a", L"用户", L"c"), L"a用户c"},
      {fmt(L"http://%s:%s/QXBOX/BoxRequest", L"127.0.0.1", L"80"), L"http://127.0.0.1:80/QXBOX/BoxRequest"},
      {fmt(L"%d.%d.%d %d:%d:%d...%s,%u \r\n", 2026, 1, 2, 3, 4, 5, L"消息", 123u), L"2026.1.2 3:4:5...消息,123 \r\n"},
      {fmt(L"%S|%hs", "ab", "cd"), L"ab|cd"},
      {fmt(L"%c%lc%C", L'用', L'x', 'y'), L"用xy"},
      {fmt(L"%I64d/%05.1f/%%/%x", 1234567890123ll, 3.14159, 255), L"1234567890123/003.1/%/ff"},
      {fmt(L"new%d", 7), L"new7"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
  // Long output must be neither cut off nor limited by a fixed buffer.
  CString longText;
  longText.Format(L"%s", std::wstring(5000, L'x').c_str());
  EXPECT_EQ(longText.GetLength(), 5000);
}

TEST(CStringMembers, SearchSliceAndEdit) {
  CString s(L"  encoding=\"utf-8\" x ");
  s.Trim();
  EXPECT_EQ(s, L"encoding=\"utf-8\" x");
  EXPECT_EQ(s.Replace(L"encoding=\"utf-8\"", L"encoding=\"GB2312\""), 1);
  // The quote sits at index 9, after the eight letters of `encoding` and the equals sign, so the
  // value starts at 10.
  EXPECT_EQ(s.Find(L"GB"), 10);
  EXPECT_EQ(s.Find(L'z'), -1);
  EXPECT_EQ(s.ReverseFind(L'x'), s.GetLength() - 1);
  EXPECT_EQ(s.Left(8), L"encoding");
  EXPECT_EQ(s.Mid(100), L"");
  // A negative start counts as 0, while a start past the end, as above, gives an empty string.
  EXPECT_EQ(s.Mid(-3, 2), L"en");
  EXPECT_EQ(s.Right(1), L"x");
  EXPECT_EQ(CString(L"GetFaq").CompareNoCase(L"getfaq"), 0);
  EXPECT_NE(CString(L"a").Compare(L"b"), 0);
  CString path(L"C:\\a\\b.txt");
  EXPECT_EQ(path.Mid(path.ReverseFind(L'\\') + 1), L"b.txt");
  CString t(L"5|7|9");
  int pos = 0;
  std::vector<std::wstring> parts;
  // `pos` becomes -1 only on the call that finds no further token, so "9" is still collected.
  for (CString tok = t.Tokenize(L"|", pos); pos != -1; tok = t.Tokenize(L"|", pos)) parts.push_back(tok.str());
  EXPECT_EQ(parts, (std::vector<std::wstring>{L"5", L"7", L"9"}));
  CString b;
  wcscpy(b.GetBuffer(10), L"abc");
  // Writing through the raw buffer doesn't update the length; this call measures it again from the
  // terminator.
  b.ReleaseBuffer();
  EXPECT_EQ(b.GetLength(), 3);
  EXPECT_EQ(CString("\xD3\xC3\xBB\xA7"), L"用户");  // narrow input is ANSI (GBK)
  EXPECT_EQ(CStringA(L"用户").str(), "\xD3\xC3\xBB\xA7");
}

TEST(CArrays, AddRemoveAndBounds) {
  CStringArray a;
  a.Add(L"x");
  a.Add(CString(L"y"));
  a.InsertAt(0, CString(L"w"));
  // The array is w, x, y at this point, so this removes x.
  a.RemoveAt(1);
  ASSERT_EQ(a.GetSize(), 2);
  EXPECT_EQ(a.GetAt(0), L"w");
  EXPECT_EQ(a[1], L"y");
  EXPECT_THROW(a.GetAt(2), std::out_of_range);
  CUIntArray n;
  n.SetAtGrow(3, 9);
  EXPECT_EQ(n.GetSize(), 4);
  EXPECT_EQ(n[3], 9u);
}
