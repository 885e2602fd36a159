#pragma once
// Free helper functions the whole program calls: folders and paths, file tests, text files,
// settings-file reads, text conversions, speed and time texts, shell open, the auto-run value and
// the seeding copy of the per-user data folder. None keeps state or takes a lock; all are
// re-entrant.
//
// Paths are built with backslashes; every file function below the program accepts '\\' and '/'.
// Helpers that cut a path at its last separator accept both. Folder texts returned by
// GetAppDir, GetFileDir and GetUserDataDir end with a separator.

#include <json/value.h>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "win32/types.h"

// ---- Paths and folders ----

// The folder of the running program file, ending in a backslash.
CString GetAppDir();
// The text up to and including the last separator ('\\' or '/'); empty when there is none.
CString GetFileDir(const CString& path);
// The last path piece cut before its last "."; empty when that piece has no dot.
CString GetFileBaseName(const CString& path);
// The user's documents folder followed by "\Tovrek Files\". Not created here.
CString GetUserDataDir();
// The same path as named now, without making a missing documents folder or bounding its length:
// for a caller that looks for a file it found before through GetUserDataDir, and goes back to
// GetUserDataDir when the file is not there.
CString NameUserDataDir();
// 1 and the text after the last "." of the last path piece; 0 and empty text when that piece has
// no dot or the text after it contains "/".
int GetFileExtension(CString& ext, const CString& path);
// Empties `pieces`, then adds the pieces of `text` between occurrences of `separator`. Text
// without the separator is one piece (also when empty); a separator at the end adds no empty
// last piece.
void SplitString(const CString& text, const CString& separator, CStringArray& pieces);

// ---- Files ----

bool IsExistingFile(const CString& path);  // exists and is not a folder
// A path as the user sees it in a file manager (the program keeps paths with '\\' separators and
// drive letters of the Wine prefix); for showing only, never for opening.
CString PathForDisplay(const CString& path);
bool IsFileWritable(const CString& path);  // opens for reading and writing
bool IsFileReadable(const CString& path);  // an existing file that opens for reading
// The whole file as text: UTF-16LE after an FF FE mark, else ANSI. false when it cannot be read.
bool ReadTextFile(const CString& path, CString& text);
// Replaces the file with the text in ANSI (no mark, no terminator); the old file stays whole when
// the write fails. 1 on success, 0 on failure.
int WriteTextFile(const CString& path, const CString& text);
// One value of a settings file, read with the default "error" into 1000 characters. 0, with
// `value` untouched, when the file is not an existing file; otherwise `value` receives what was
// read ("error" for a missing key) and the result is 1 only when it is neither "error" nor empty.
int ReadIniString(const CString& section, const CString& iniPath, CString& value, const CString& key);

// ---- Text conversion (buffers from new[], freed by the caller with delete[]) ----

wchar_t* AnsiToWide(const char* text);        // length + 1 characters, from the ANSI code page
char* WideToAnsi(const wchar_t* text);        // 2 x length + 2 bytes, to the ANSI code page
wchar_t* DupWideString(const wchar_t* text);  // a zero-terminated copy
// The value's text converted from ANSI when it is a JSON string, else empty text.
CString JsonValueToCString(const Json::Value& value);
// The member `key` of `object` converted from ANSI. 1 with its text when it is a string, 1 with
// empty text when it is absent or null, 0 with empty text when it has another type.
int GetJsonStringMember(const Json::Value& object, CString& text, const char* key);
// "%.1f K/S" of the speed in KB/s, or "%.1f M/S" of it / 1024 above 1000 KB/s. A time that is
// not positive counts as 10 ms. Always 1.
int FormatSpeed(CString& text, LONGLONG bytes, LONGLONG milliseconds);
// The local time as "YYYY-MM-DD hh:mm:ss".
CString GetCurrentTimeText();

// ---- Shell and the auto-run value ----

// Opens the path with the shell's "open" verb, shown normally, without waiting.
void ShellOpen(const CString& path);
// True when the current user's Run key holds the value "QXDeskhive".
bool QueryAutoRun();
// On: writes "QXDeskhive" = the quoted program path followed by " startup"; false when the key
// cannot be created or the value not written. Off: deletes the value; false only when the key
// opened and the deletion failed.
bool SetAutoRun(bool on);

// ---- Seeding the per-user data folder ----

// For each source folder, makes destination root + the folder's last path piece and copies every
// file below the source folder (recreating its sub-folders) to the same relative path, unless a
// file already exists there. Files are never overwritten. A symbolic link is copied only when it
// points to a file inside its source folder.
void CopyFolderFiles(const CStringArray& sourceFolders, const CString& destinationRoot);

// Test hook: when not empty, GetAppDir returns this folder instead of the program's own.
// Not for production code.
void SetAppDirOverride(const CString& folder);
