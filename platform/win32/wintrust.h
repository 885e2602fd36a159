#pragma once
// WinVerifyTrust: the Authenticode check of a PE file, over OpenSSL.
//
// The check (action WINTRUST_ACTION_GENERIC_VERIFY_V2, a file subject):
// 1. the PE headers and the certificate table are read (bounds-checked);
// 2. the table's first entry must be a PKCS#7 SignedData whose content is an
//    SpcIndirectDataContent; its digest must equal the Authenticode hash of the image (all bytes
//    except the checksum field, the certificate directory entry and the certificate table);
// 3. the signature over that content must verify with the signer's certificate;
// 4. a countersigned time stamp, when the signature carries one, must hold for this signature
//    (see wintrust_timestamp.h); a stamp that fails its checks fails the signature;
// 5. the signer's certificate must chain to a trusted root, at the stamped time when there is a
//    stamp (unless the certificate is for lifetime signing) and at the current time otherwise,
//    and carry the code-signing usage when it names usages. Trusted roots are the certificates
//    in the folder named by QX_TRUST_STORE_DIR (every PEM or DER file in it), then the system
//    store.
// Nothing is trusted without a signature that verifies: there is no fallback that trusts.
//
// Results: ERROR_SUCCESS, TRUST_E_NOSIGNATURE (no certificate table), TRUST_E_SUBJECT_FORM_UNKNOWN
// (not a PE file), TRUST_E_BAD_DIGEST (the image changed after signing), TRUST_E_NO_SIGNER_CERT /
// CRYPT_E_BAD_MSG (a damaged signature), TRUST_E_TIME_STAMP (a time stamp that fails its checks),
// CERT_E_UNTRUSTEDROOT or CERT_E_CHAINING (no trusted root), CERT_E_EXPIRED, CERT_E_WRONG_USAGE,
// TRUST_E_PROVIDER_UNKNOWN (another action), ERROR_INVALID_PARAMETER, or the file's open error as
// an HRESULT.

#include <string>

#include "win32/guid.h"
#include "win32/types.h"

#define WTD_UI_ALL 1
#define WTD_UI_NONE 2
#define WTD_REVOKE_NONE 0
#define WTD_REVOKE_WHOLECHAIN 1
#define WTD_CHOICE_FILE 1
#define WTD_STATEACTION_IGNORE 0
#define WTD_STATEACTION_VERIFY 1
#define WTD_STATEACTION_CLOSE 2

#define TRUST_E_PROVIDER_UNKNOWN ((LONG)0x800B0001L)
#define TRUST_E_ACTION_UNKNOWN ((LONG)0x800B0002L)
#define TRUST_E_SUBJECT_FORM_UNKNOWN ((LONG)0x800B0003L)
#define TRUST_E_NOSIGNATURE ((LONG)0x800B0100L)
#define TRUST_E_NO_SIGNER_CERT ((LONG)0x80096002L)
#define TRUST_E_BAD_DIGEST ((LONG)0x80096010L)
#define TRUST_E_TIME_STAMP ((LONG)0x80096005L)
#define CRYPT_E_BAD_MSG ((LONG)0x8009200DL)
#define CERT_E_EXPIRED ((LONG)0x800B0101L)
#define CERT_E_UNTRUSTEDROOT ((LONG)0x800B0109L)
#define CERT_E_CHAINING ((LONG)0x800B010AL)
#define CERT_E_WRONG_USAGE ((LONG)0x800B0110L)

struct WINTRUST_FILE_INFO {
  DWORD cbStruct = sizeof(WINTRUST_FILE_INFO);
  LPCWSTR pcwszFilePath = nullptr;
  HANDLE hFile = nullptr;
  GUID* pgKnownSubject = nullptr;
};

struct WINTRUST_DATA {
  DWORD cbStruct = sizeof(WINTRUST_DATA);
  LPVOID pPolicyCallbackData = nullptr;
  LPVOID pSIPClientData = nullptr;
  DWORD dwUIChoice = WTD_UI_NONE;
  DWORD fdwRevocationChecks = WTD_REVOKE_NONE;
  DWORD dwUnionChoice = WTD_CHOICE_FILE;
  WINTRUST_FILE_INFO* pFile = nullptr;
  DWORD dwStateAction = WTD_STATEACTION_IGNORE;
  HANDLE hWVTStateData = nullptr;
  LPWSTR pwszURLReference = nullptr;
  DWORD dwProvFlags = 0;
  DWORD dwUIContext = 0;
};

// {00AAC56B-CD44-11d0-8CC2-00C04FC295EE}
inline GUID WintrustActionGenericVerifyV2() {
  GUID g;
  g.Data1 = 0x00AAC56B;
  g.Data2 = 0xCD44;
  g.Data3 = 0x11D0;
  const BYTE tail[8] = {0x8C, 0xC2, 0x00, 0xC0, 0x4F, 0xC2, 0x95, 0xEE};
  for (int i = 0; i < 8; ++i) g.Data4[i] = tail[i];
  return g;
}
#define WINTRUST_ACTION_GENERIC_VERIFY_V2 WintrustActionGenericVerifyV2()

LONG WinVerifyTrust(HWND hwnd, GUID* actionId, LPVOID data);

namespace win32 {
// The same check on a path, with a short English reason for the run log when it fails.
LONG VerifyAuthenticodeFile(const std::wstring& path, std::string* reason = nullptr);
// The same check on bytes in memory (fuzzing and tests).
LONG VerifyAuthenticodeBytes(const unsigned char* data, std::size_t size, std::string* reason = nullptr);
}  // namespace win32
