#pragma once
// The saved log-in record of System.ini [LogInfo] UserInfo: the text "<qq flag>##|||##<address>
// ##|||##<password>" in the ANSI code page, enciphered with the program's AES text form under a key
// made from the computer name. The key is built at run time from the computer name and a fixed
// text, so a record can only be read back on the computer that wrote it. It is no protection
// against a reader who has the program: where the desktop runs a secret service the password is
// kept there instead and the record's password field stays empty (see secret_store.h).

#include "mfc/cstring.h"

inline constexpr const wchar_t* kLoginRecordSeparator = L"##|||##";

struct SavedLoginRecord {
  int qq = 0;
  CString address;
  CString password;
};

// "%d##|||##%s##|||##%s".
CString FormLoginRecord(int qq, const CString& address, const CString& password);
// Splits a plain record into its three fields. Only the first two separators count: the rest of
// the text is the password, also when it holds the separator. false when a separator is missing.
bool ParseLoginRecord(const CString& plain, SavedLoginRecord& record);

// The 16 key bytes: the first 16 lower-case hex digits of the MD5 of computer name + key text.
std::string LoginRecordKey(const CString& computerName);
// The record enciphered into the stored text; false when the plain text has no ANSI form.
bool EncipherLoginRecord(const CString& plain, const CString& computerName, CString& stored);
// The stored text deciphered; false when it is too short or is not the cipher text form.
bool DecipherLoginRecord(const CString& stored, const CString& computerName, CString& plain);

// The computer's name as the record key takes it (GetComputerNameW, 256 characters).
CString LocalComputerName();
