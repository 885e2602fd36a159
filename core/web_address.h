#pragma once
// Addresses from outside (server replies, settings files) reach the browser only when they are plain
// web addresses: "http://" or "https://" (any case), a host, and no blank or control character.
// Anything else (a path, "file:", a program name) is never handed to the shell.

#include <functional>

#include "mfc/cstring.h"

bool IsWebAddress(const CString& url);
// Opens a web address with the desktop's browser; anything else is logged and ignored. True when
// the address was handed over.
bool OpenWebAddress(const CString& url);
// Opens a local page the program wrote itself, with the shell's "open" verb.
void OpenLocalPage(const CString& path);
// Tests: replaces the hand-over to the shell for both (empty: the shell again).
void SetShellOpenerForTesting(std::function<void(const CString& target)> opener);
