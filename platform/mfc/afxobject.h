#pragma once
// MFC's root classes as far as the program derives from them, and the opaque position of the
// framework's iterations (GetStartPosition / GetNext…).

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;
};

class CCmdTarget : public CObject {};

using POSITION = struct __POSITION*;
