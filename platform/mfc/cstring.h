#pragma once
// CString: a wide text with the members the program uses, MFC semantics.
// Format follows Microsoft's printf rules: in a wide format %s and %c take wide arguments,
// %S and %hs take narrow (ANSI) ones, %I64d is a 64-bit number.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>

#include "win32/types.h"

class CString {
 public:
  CString() = default;
  CString(const CString&) = default;
  CString(CString&&) noexcept = default;
  CString(const wchar_t* text);  // NOLINT: implicit, as in MFC
  CString(const wchar_t* text, int length);
  CString(const char* ansi);  // NOLINT: converted from the ANSI code page
  CString(wchar_t ch, int repeat = 1);
  CString(const std::wstring& text) : s_(text) {}  // NOLINT
  CString(std::wstring_view text) : s_(text) {}    // NOLINT

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) noexcept = default;
  CString& operator=(const wchar_t* text);
  CString& operator=(const char* ansi);
  CString& operator=(wchar_t ch);

  // Access
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  void Empty() { s_.clear(); }
  wchar_t GetAt(int index) const;
  void SetAt(int index, wchar_t ch);
  wchar_t operator[](int index) const { return GetAt(index); }
  operator const wchar_t*() const { return s_.c_str(); }  // NOLINT
  const wchar_t* GetString() const { return s_.c_str(); }
  const std::wstring& str() const { return s_; }
  std::wstring& str() { return s_; }

  // Buffer access: GetBuffer(n) gives room for n characters plus a NUL; ReleaseBuffer(-1)
  // takes the length up to the first NUL.
  wchar_t* GetBuffer(int minLength = 0);
  wchar_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  // Concatenation
  CString& operator+=(const CString& other);
  CString& operator+=(const wchar_t* text);
  CString& operator+=(wchar_t ch);
  CString& operator+=(const char* ansi);
  void Append(const wchar_t* text) { *this += text; }
  void AppendChar(wchar_t ch) { s_.push_back(ch); }

  // Comparison
  int Compare(const wchar_t* other) const;
  int CompareNoCase(const wchar_t* other) const;

  // Extraction
  CString Left(int count) const;
  CString Right(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString SpanIncluding(const wchar_t* set) const;
  CString SpanExcluding(const wchar_t* set) const;
  CString Tokenize(const wchar_t* delimiters, int& start) const;

  // Search: -1 when not found
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* sub, int start = 0) const;
  int ReverseFind(wchar_t ch) const;
  int FindOneOf(const wchar_t* set) const;

  // Modification
  int Replace(wchar_t oldCh, wchar_t newCh);
  int Replace(const wchar_t* oldText, const wchar_t* newText);
  int Remove(wchar_t ch);
  int Insert(int index, wchar_t ch);
  int Insert(int index, const wchar_t* text);
  int Delete(int index, int count = 1);
  CString& MakeLower();
  CString& MakeUpper();
  CString& MakeReverse();
  CString& Trim();
  CString& Trim(wchar_t ch);
  CString& Trim(const wchar_t* set);
  CString& TrimLeft();
  CString& TrimLeft(wchar_t ch);
  CString& TrimLeft(const wchar_t* set);
  CString& TrimRight();
  CString& TrimRight(wchar_t ch);
  CString& TrimRight(const wchar_t* set);

  // Formatting
  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  void AppendFormat(const wchar_t* format, ...);

 private:
  std::wstring s_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const wchar_t* b);
CString operator+(const wchar_t* a, const CString& b);
CString operator+(const CString& a, wchar_t b);
CString operator+(wchar_t a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const wchar_t* b);
bool operator==(const wchar_t* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const wchar_t* b);
bool operator!=(const wchar_t* a, const CString& b);
bool operator<(const CString& a, const CString& b);

using CStringW = CString;

// Narrow text in the ANSI code page with the members the program uses on it.
class CStringA {
 public:
  CStringA() = default;
  CStringA(const char* text) : s_(text ? text : "") {}  // NOLINT
  CStringA(const char* text, int length) : s_(text ? std::string(text, static_cast<size_t>(length)) : std::string()) {}
  CStringA(const std::string& text) : s_(text) {}                // NOLINT
  CStringA(const wchar_t* wide);                                 // NOLINT: converted to the ANSI code page
  CStringA(const CString& wide) : CStringA(wide.GetString()) {}  // NOLINT
  int GetLength() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  operator const char*() const { return s_.c_str(); }  // NOLINT
  const char* GetString() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  CStringA& operator+=(const char* t) {
    s_ += t ? t : "";
    return *this;
  }
  void Format(const char* format, ...);

 private:
  std::string s_;
};

bool operator==(const CStringA& a, const char* b);

namespace mfc {
// Translates a format of Microsoft's printf rules into glibc's wide-printf rules.
std::wstring TranslateWideFormat(const wchar_t* format);
// Case-insensitive comparison of wide texts (simple case folding).
int CompareNoCase(std::wstring_view a, std::wstring_view b);
}  // namespace mfc

template <>
struct std::hash<CString> {
  size_t operator()(const CString& s) const noexcept { return std::hash<std::wstring>()(s.str()); }
};
