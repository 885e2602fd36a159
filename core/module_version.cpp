#include "core/module_version.h"

#include <cstring>

namespace {

constexpr WORD kDefaultCodePage = 1252;

}  // namespace

CModuleVersion::CModuleVersion() : VS_FIXEDFILEINFO() {}

CModuleVersion::~CModuleVersion() = default;

bool CModuleVersion::LoadVersionInfo(LPCTSTR path) {
  static_cast<VS_FIXEDFILEINFO&>(*this) = VS_FIXEDFILEINFO();
  m_wLanguage = 0;
  m_wCodePage = kDefaultCodePage;
  m_pVersionInfo.reset();
  if (!path) return false;

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &handle);
  if (size == 0) return false;
  auto block = std::make_unique<BYTE[]>(size);
  if (!GetFileVersionInfoW(path, handle, size, block.get())) return false;
  m_pVersionInfo = std::move(block);

  LPVOID fixed = nullptr;
  UINT fixedLength = 0;
  if (!VerQueryValueW(m_pVersionInfo.get(), L"\\", &fixed, &fixedLength) || fixedLength < sizeof(VS_FIXEDFILEINFO)) {
    return false;
  }
  std::memcpy(static_cast<VS_FIXEDFILEINFO*>(this), fixed, sizeof(VS_FIXEDFILEINFO));

  LPVOID translation = nullptr;
  UINT translationLength = 0;
  if (VerQueryValueW(m_pVersionInfo.get(), L"\\VarFileInfo\\Translation", &translation, &translationLength) &&
      translationLength >= 2 * sizeof(WORD)) {
    WORD pair[2];
    std::memcpy(pair, translation, sizeof pair);
    m_wLanguage = pair[0];
    m_wCodePage = pair[1];
  }
  return dwSignature == VS_FFI_SIGNATURE;
}

CString CModuleVersion::GetStringValue(LPCTSTR key) const {
  if (!m_pVersionInfo || !key) return CString();
  CString query;
  query.Format(L"\\StringFileInfo\\%04x%04x\\%s", m_wLanguage, m_wCodePage, key);
  LPVOID value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(m_pVersionInfo.get(), query, &value, &length) || !value) return CString();
  return CString(static_cast<const wchar_t*>(value));
}
