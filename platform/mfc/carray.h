/*
 * Wraps std::vector behind int indexes. Element access goes through Index, which rejects negative
 * values before the cast to size_t, and then through at, which checks the upper end; this includes
 * operator[]. Pointers, references and iterators handed out follow the vector's rules, so growing
 * the array can invalidate them.
 */
#pragma once
// MFC's growable arrays: CArray and its ready-made forms for texts, numbers and pointers.
// Indexes are ints; an index outside the array is a programming error and throws std::out_of_range.

#include <stdexcept>
#include <utility>
#include <vector>

#include "mfc/cstring.h"
#include "win32/types.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
 public:
  CArray() = default;
  CArray(const CArray&) = default;
  CArray& operator=(const CArray&) = default;
  CArray(CArray&&) noexcept = default;
  CArray& operator=(CArray&&) noexcept = default;
  virtual ~CArray() = default;

  int GetSize() const { return static_cast<int>(items_.size()); }
  int GetCount() const { return GetSize(); }
  int GetUpperBound() const { return GetSize() - 1; }
  bool IsEmpty() const { return items_.empty(); }
  // A negative size empties the array; added elements are value-initialized, so numbers and
  // pointers start at zero.
  void SetSize(int size) { items_.resize(size < 0 ? 0 : static_cast<size_t>(size)); }

  const TYPE& GetAt(int i) const { return items_.at(Index(i)); }
  TYPE& GetAt(int i) { return items_.at(Index(i)); }
  TYPE& ElementAt(int i) { return items_.at(Index(i)); }
  void SetAt(int i, ARG_TYPE value) { items_.at(Index(i)) = value; }
  const TYPE& operator[](int i) const { return GetAt(i); }
  TYPE& operator[](int i) { return GetAt(i); }
  TYPE* GetData() { return items_.data(); }
  const TYPE* GetData() const { return items_.data(); }

  int Add(ARG_TYPE value) {
    items_.push_back(value);
    return GetSize() - 1;
  }
  // Returns the index of the first appended element, which is the old size.
  int Append(const CArray& other) {
    int first = GetSize();
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    return first;
  }
  void Copy(const CArray& other) { items_ = other.items_; }
  // Writing past the end fills the gap with value-initialized elements: index 5 in an array of 2
  // gives size 6, with 2 to 4 filled in.
  void SetAtGrow(int i, ARG_TYPE value) {
    if (i < 0) throw std::out_of_range("CArray index");
    if (static_cast<size_t>(i) >= items_.size()) items_.resize(static_cast<size_t>(i) + 1);
    items_[static_cast<size_t>(i)] = value;
  }
  // An index past the end first grows the array up to it: one value inserted at 4 in an array of 2
  // gives size 5.
  void InsertAt(int i, ARG_TYPE value, int count = 1) {
    if (i < 0 || count < 0) throw std::out_of_range("CArray index");
    if (static_cast<size_t>(i) > items_.size()) items_.resize(static_cast<size_t>(i));
    items_.insert(items_.begin() + i, static_cast<size_t>(count), value);
  }
  void RemoveAt(int i, int count = 1) {
    // Adding as size_t keeps two large ints from overflowing and slipping past the check.
    if (i < 0 || count < 0 || static_cast<size_t>(i) + static_cast<size_t>(count) > items_.size())
      throw std::out_of_range("CArray index");
    items_.erase(items_.begin() + i, items_.begin() + i + count);
  }
  void RemoveAll() { items_.clear(); }
  void FreeExtra() { items_.shrink_to_fit(); }

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  static size_t Index(int i) {
    if (i < 0) throw std::out_of_range("CArray index");
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> items_;
};

class CStringArray : public CArray<CString, const CString&> {
 public:
  using CArray::Add;
  // Overload for plain text. The using declaration above it is needed because this Add would
  // otherwise hide the inherited one.
  int Add(const wchar_t* text) { return CArray::Add(CString(text)); }
};

class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CPtrArray : public CArray<void*, void*> {};
