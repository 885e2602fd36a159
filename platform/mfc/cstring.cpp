#include "mfc/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "win32/codepage.h"

namespace {
constexpr const wchar_t* kWhitespace = L" \t\r\n\v\f";

size_t Clamp(int value, size_t max) {
  if (value < 0) return 0;
  return std::min(static_cast<size_t>(value), max);
}
}  // namespace

namespace mfc {

std::wstring TranslateWideFormat(const wchar_t* format) {
  std::wstring out;
  if (!format) return out;
  for (const wchar_t* p = format; *p;) {
    if (*p != L'%') {
      out.push_back(*p++);
      continue;
    }
    out.push_back(*p++);
    if (*p == L'%') {
      out.push_back(*p++);
      continue;
    }
    // flags, width, precision
    while (*p && std::wcschr(L"-+ #0", *p)) out.push_back(*p++);
    while (*p && (std::iswdigit(*p) || *p == L'*')) out.push_back(*p++);
    if (*p == L'.') {
      out.push_back(*p++);
      while (*p && (std::iswdigit(*p) || *p == L'*')) out.push_back(*p++);
    }
    // size prefix
    enum class Size { None, Narrow, Wide } size = Size::None;
    if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
      out += L"ll";
      p += 3;
    } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
      p += 3;
    } else if (*p == L'I') {
      out += L"z";
      ++p;
    } else if (*p == L'h' && (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
      size = Size::Narrow;
      ++p;
    } else if (*p == L'l' && (p[1] == L's' || p[1] == L'c' || p[1] == L'S' || p[1] == L'C')) {
      size = Size::Wide;
      ++p;
    } else if (*p == L'w') {
      size = Size::Wide;
      ++p;
    } else {
      while (*p && std::wcschr(L"hlLqjzt", *p)) out.push_back(*p++);
    }
    if (!*p) break;
    wchar_t conv = *p++;
    switch (conv) {
      case L's': out += size == Size::Narrow ? L"s" : L"ls"; break;
      case L'S': out += size == Size::Wide ? L"ls" : L"s"; break;
      case L'c': out += size == Size::Narrow ? L"c" : L"lc"; break;
      case L'C': out += size == Size::Wide ? L"lc" : L"c"; break;
      default: out.push_back(conv);
    }
  }
  return out;
}

int CompareNoCase(std::wstring_view a, std::wstring_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    wint_t ca = std::towlower(a[i]);
    wint_t cb = std::towlower(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace mfc

CString::CString(const wchar_t* text) : s_(text ? text : L"") {}
CString::CString(const wchar_t* text, int length)
    : s_(text && length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring()) {}
CString::CString(const char* ansi) : s_(ansi ? win32::AnsiToWide(ansi) : std::wstring()) {}
CString::CString(wchar_t ch, int repeat) : s_(repeat > 0 ? static_cast<size_t>(repeat) : 0, ch) {}

CString& CString::operator=(const wchar_t* text) {
  s_ = text ? text : L"";
  return *this;
}
CString& CString::operator=(const char* ansi) {
  s_ = ansi ? win32::AnsiToWide(ansi) : std::wstring();
  return *this;
}
CString& CString::operator=(wchar_t ch) {
  s_.assign(1, ch);
  return *this;
}

wchar_t CString::GetAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= s_.size()) return L'\0';
  return s_[static_cast<size_t>(index)];
}

void CString::SetAt(int index, wchar_t ch) {
  if (index >= 0 && static_cast<size_t>(index) < s_.size()) s_[static_cast<size_t>(index)] = ch;
}

wchar_t* CString::GetBuffer(int minLength) {
  size_t want = std::max(s_.size(), Clamp(minLength, SIZE_MAX / 8));
  s_.resize(want);
  return s_.data();  // the NUL after data()[size()] is kept by std::wstring
}

wchar_t* CString::GetBufferSetLength(int length) {
  s_.resize(Clamp(length, SIZE_MAX / 8));
  return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    s_.resize(std::wcslen(s_.c_str()));
  } else {
    s_.resize(std::min(static_cast<size_t>(newLength), s_.size()));
  }
}

CString& CString::operator+=(const CString& other) {
  s_ += other.s_;
  return *this;
}
CString& CString::operator+=(const wchar_t* text) {
  if (text) s_ += text;
  return *this;
}
CString& CString::operator+=(wchar_t ch) {
  s_.push_back(ch);
  return *this;
}
CString& CString::operator+=(const char* ansi) {
  if (ansi) s_ += win32::AnsiToWide(ansi);
  return *this;
}

int CString::Compare(const wchar_t* other) const {
  int r = s_.compare(other ? other : L"");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const wchar_t* other) const { return mfc::CompareNoCase(s_, other ? other : L""); }

CString CString::Left(int count) const { return CString(s_.substr(0, Clamp(count, s_.size()))); }

CString CString::Right(int count) const {
  size_t n = Clamp(count, s_.size());
  return CString(s_.substr(s_.size() - n));
}

CString CString::Mid(int first) const {
  size_t f = Clamp(first, s_.size());
  return CString(s_.substr(f));
}

CString CString::Mid(int first, int count) const {
  size_t f = Clamp(first, s_.size());
  return CString(s_.substr(f, Clamp(count, s_.size() - f)));
}

CString CString::SpanIncluding(const wchar_t* set) const {
  size_t n = s_.find_first_not_of(set ? set : L"");
  return Left(n == std::wstring::npos ? GetLength() : static_cast<int>(n));
}

CString CString::SpanExcluding(const wchar_t* set) const {
  size_t n = s_.find_first_of(set ? set : L"");
  return Left(n == std::wstring::npos ? GetLength() : static_cast<int>(n));
}

CString CString::Tokenize(const wchar_t* delimiters, int& start) const {
  if (start < 0 || static_cast<size_t>(start) >= s_.size()) {
    start = -1;
    return CString();
  }
  const wchar_t* set = delimiters ? delimiters : L"";
  size_t from = s_.find_first_not_of(set, static_cast<size_t>(start));
  if (from == std::wstring::npos) {
    start = -1;
    return CString();
  }
  size_t to = s_.find_first_of(set, from);
  if (to == std::wstring::npos) to = s_.size();
  start = static_cast<int>(to == s_.size() ? to : to + 1);
  return CString(s_.substr(from, to - from));
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
  size_t r = s_.find(ch, static_cast<size_t>(start));
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::Find(const wchar_t* sub, int start) const {
  if (!sub || start < 0 || static_cast<size_t>(start) > s_.size()) return -1;
  size_t r = s_.find(sub, static_cast<size_t>(start));
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t r = s_.rfind(ch);
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::FindOneOf(const wchar_t* set) const {
  size_t r = s_.find_first_of(set ? set : L"");
  return r == std::wstring::npos ? -1 : static_cast<int>(r);
}

int CString::Replace(wchar_t oldCh, wchar_t newCh) {
  int count = 0;
  for (auto& c : s_)
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  return count;
}

int CString::Replace(const wchar_t* oldText, const wchar_t* newText) {
  if (!oldText || !*oldText) return 0;
  std::wstring_view from(oldText);
  std::wstring_view to(newText ? newText : L"");
  std::wstring out;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    size_t hit = s_.find(from, pos);
    if (hit == std::wstring::npos) break;
    out.append(s_, pos, hit - pos);
    out.append(to);
    pos = hit + from.size();
    ++count;
  }
  if (count) {
    out.append(s_, pos, std::wstring::npos);
    s_ = std::move(out);
  }
  return count;
}

int CString::Remove(wchar_t ch) {
  size_t before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return static_cast<int>(before - s_.size());
}

int CString::Insert(int index, wchar_t ch) {
  s_.insert(Clamp(index, s_.size()), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const wchar_t* text) {
  if (text) s_.insert(Clamp(index, s_.size()), text);
  return GetLength();
}

int CString::Delete(int index, int count) {
  size_t i = Clamp(index, s_.size());
  s_.erase(i, Clamp(count, s_.size() - i));
  return GetLength();
}

CString& CString::MakeLower() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towlower(c));
  return *this;
}
CString& CString::MakeUpper() {
  for (auto& c : s_) c = static_cast<wchar_t>(std::towupper(c));
  return *this;
}
CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(wchar_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const wchar_t* set) { return TrimRight(set).TrimLeft(set); }
CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimLeft(wchar_t ch) {
  wchar_t set[2] = {ch, 0};
  return TrimLeft(set);
}
CString& CString::TrimLeft(const wchar_t* set) {
  size_t n = s_.find_first_not_of(set ? set : L"");
  s_.erase(0, n == std::wstring::npos ? s_.size() : n);
  return *this;
}
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
CString& CString::TrimRight(wchar_t ch) {
  wchar_t set[2] = {ch, 0};
  return TrimRight(set);
}
CString& CString::TrimRight(const wchar_t* set) {
  size_t n = s_.find_last_not_of(set ? set : L"");
  s_.erase(n == std::wstring::npos ? 0 : n + 1);
  return *this;
}

void CString::FormatV(const wchar_t* format, va_list args) {
  std::wstring fmt = mfc::TranslateWideFormat(format);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vswprintf(buffer.data(), buffer.size(), fmt.c_str(), copy);
    va_end(copy);
    if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
      s_.assign(buffer.data(), static_cast<size_t>(n));
      return;
    }
    // vswprintf gives -1 both for "too small" and for a narrow argument that does not decode;
    // stop growing at a bound so that the second case cannot loop for ever.
    if (buffer.size() >= (1u << 24)) {
      s_.clear();
      return;
    }
    buffer.resize(buffer.size() * 4);
  }
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
  CString piece;
  va_list args;
  va_start(args, format);
  piece.FormatV(format, args);
  va_end(args);
  s_ += piece.s_;
}

CString operator+(const CString& a, const CString& b) { return CString(a.str() + b.str()); }
CString operator+(const CString& a, const wchar_t* b) { return CString(a.str() + (b ? b : L"")); }
CString operator+(const wchar_t* a, const CString& b) { return CString((a ? a : L"") + b.str()); }
CString operator+(const CString& a, wchar_t b) { return CString(a.str() + b); }
CString operator+(wchar_t a, const CString& b) { return CString(a + b.str()); }

bool operator==(const CString& a, const CString& b) { return a.str() == b.str(); }
// Compared in one pass that stops at the first difference, without measuring `b` first.
bool operator==(const CString& a, const wchar_t* b) {
  if (!b) return a.IsEmpty();
  const std::wstring& text = a.str();
  for (size_t i = 0; i < text.size(); ++i)
    if (b[i] != text[i] || b[i] == L'\0') return false;
  return b[text.size()] == L'\0';
}
bool operator==(const wchar_t* a, const CString& b) { return b == a; }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
bool operator!=(const wchar_t* a, const CString& b) { return !(b == a); }
bool operator<(const CString& a, const CString& b) { return a.str() < b.str(); }

CStringA::CStringA(const wchar_t* wide) : s_(wide ? win32::WideToAnsi(wide) : std::string()) {}

void CStringA::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) {
    s_.clear();
  } else {
    s_.assign(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(s_.data(), s_.size(), format, args);
    s_.resize(static_cast<size_t>(n));
  }
  va_end(args);
}

bool operator==(const CStringA& a, const char* b) { return a.str() == (b ? b : ""); }
