#pragma once
// The boxes the desktop asks the user through: questions, information, the name editor and the
// program picker. By default they are the program's own message box, edit box and file dialog;
// tests install answers of their own. UI thread only.

#include <functional>

#include "mfc/cstring.h"

struct CDesktopPrompts {
  // A question with "确 定" and "取 消" and the given picture; true when confirmed. With
  // `offerDontAsk` the box shows its do-not-ask-again box, whose state lands in `dontAsk`.
  std::function<bool(const CString& text, const CString& picture, bool offerDontAsk, bool& dontAsk)> ask;
  // An information box with the prompt picture and one button "确 定".
  std::function<void(const CString& text)> inform;
  // The edit box with `text` and the label; true when confirmed (`text` then holds the edit).
  std::function<bool(const CString& label, CString& text)> editText;
  // The open-file dialog for a program to add; true with the chosen path.
  std::function<bool(CString& path)> chooseProgram;
};

// The installed prompts (the program's own boxes until something else is installed).
CDesktopPrompts& DesktopPrompts();
// Puts the program's own boxes back.
void ResetDesktopPrompts();

// Shortcuts over DesktopPrompts().
bool AskUser(const CString& text, const CString& picture, bool offerDontAsk, bool& dontAsk);
bool AskUser(const CString& text, const CString& picture);
void InformUser(const CString& text);
