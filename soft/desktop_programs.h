#pragma once
// Programs the user adds to the desktop, by the add button's file dialog or by a drop from the
// file manager: the checks a file must pass, its desktop record and its icon in the OwnIcon
// folder. Shortcuts (".lnk" files and ".desktop" entries) stand for the program they start.

#include "mfc/cstring.h"
#include "soft/desktop_pages.h"

// Empty when the program at `runPath` may be added; else the text that says why not: it is on
// the desktop already, it is no program, or it cannot be read as a regular file. Looks only, so
// it may run while a drag merely passes over the window.
// `self` is the item being checked when it already sits on the desktop (placed there while the
// drag rested): it does not count as the same program.
CString CheckNewProgram(const COwnSoft_PageOpr& opr, const CString& runPath, const COwnSoft_ItemBase* self = nullptr);
// CheckNewProgram with its refusal shown in the information box; 1 when the file may be added.
int ValidateNewProgram(const COwnSoft_PageOpr& opr, const CString& runPath);

// The shortcut's target; empty when the file is no shortcut or its target cannot be read.
CString GetShortcutTarget(const CString& shortcutPath);
// The program a chosen or dropped file stands for: its shortcut target, or the file itself.
CString RunPathOf(const CString& file);

// Makes the icon file of a program or shortcut in the OwnIcon folder. Always 1, with the icon
// name ("<name>.ico", or "SoftLogIcon.png" when no icon could be taken) and the file's name.
int MakeProgramIcon(const CString& path, CString& iconName, CString& name);

// The desktop record of a user program: the file's name, SoftType -1000, the icon name and the
// program that runs.
CDesktopSoftRecord UserProgramRecord(const CString& name, const CString& iconName, const CString& runPath);
// A program item of the operator with that record applied (no tile yet).
COwnSoft_SoftInfo* NewUserProgram(COwnSoft_PageOpr* opr, const CDesktopSoftRecord& record);
