#pragma once
// The version resource of a program or library file: its fixed version record and the strings
// of its first translation. Used for the program's own product version at start-up and for the
// versions of installed products.

#include <memory>

#include "mfc/cstring.h"
#include "win32/types.h"
#include "win32/version.h"

class CModuleVersion : public VS_FIXEDFILEINFO {
 public:
  CModuleVersion();
  virtual ~CModuleVersion();
  CModuleVersion(const CModuleVersion&) = delete;
  CModuleVersion& operator=(const CModuleVersion&) = delete;

  // Reads the version block of `path`. True when it was read and its fixed record carries the
  // signature 0xFEEF04BD; false when the file has no version block or cannot be read. The
  // language and code page are those of the first translation, else 0 and 1252.
  bool LoadVersionInfo(LPCTSTR path);

  // The value of `key` (e.g. "ProductVersion") under "\StringFileInfo\<language><code page>\";
  // empty text when no block is loaded or the key is missing.
  CString GetStringValue(LPCTSTR key) const;

  WORD Language() const { return m_wLanguage; }
  WORD CodePage() const { return m_wCodePage; }

 private:
  std::unique_ptr<BYTE[]> m_pVersionInfo;  // the whole version-information block
  WORD m_wLanguage = 0;
  WORD m_wCodePage = 1252;
};
