/*
 * Decides whether a file the user picks may become a desktop item, and turns it into one.
 * AddProgram drives the sequence: the chosen path is resolved to a run path, checked, given an
 * icon and a name, wrapped in a record and an item, and handed to the operator. Checks report by
 * text, where an empty string means accepted.
 */
#include "soft/desktop_programs.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/general_helpers.h"
#include "core/soft_icon.h"
#include "soft/desktop_prompts.h"
#include "soft/own_soft_tab_page.h"
#include "win32/codepage.h"

namespace {

bool EndsWithNoCase(const CString& text, const wchar_t* suffix) {
  const CString tail(suffix);
  return text.GetLength() >= tail.GetLength() && text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

std::filesystem::path SystemPath(const CString& path) { return win32::ToSystemPath(path.GetString()); }

// A regular file (after links, without hanging on a loop) that opens for reading. FIFOs,
// devices and folders are none: opening a FIFO would wait for a writer.
bool IsReadableRegularFile(const CString& path) {
  // The error_code overload reports a failed lookup through `error` instead of throwing.
  std::error_code error;
  const std::filesystem::path p = SystemPath(path);
  if (!std::filesystem::is_regular_file(std::filesystem::status(p, error)) || error) return false;
  std::ifstream in(p, std::ios::binary);
  return in.good();
}

// One execute bit of the three is enough. The regular-file test matters because folders usually
// carry execute bits too.
bool IsExecutableFile(const CString& path) {
  std::error_code error;
  const auto status = std::filesystem::status(SystemPath(path), error);
  using std::filesystem::perms;
  return !error && std::filesystem::is_regular_file(status) &&
         (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

// The Windows forms by name; on this system also ".desktop" entries and executable files.
bool IsProgramName(const CString& path) {
  // Suffixes are tried first, so the disk is consulted only when none fits. A matching name does
  // not prove that the file exists.
  return EndsWithNoCase(path, L".exe") || EndsWithNoCase(path, L".lnk") || EndsWithNoCase(path, L".desktop") ||
         IsExecutableFile(path);
}

}  // namespace

// The first failing check picks the message: duplicate, then kind, then readability. `self` lets
// an existing item keep its own path without counting as its own duplicate.
CString CheckNewProgram(const COwnSoft_PageOpr& opr, const CString& runPath, const COwnSoft_ItemBase* self) {
  const COwnSoft_SoftInfo* found = opr.FindByRunPath(runPath);
  if (found && found != self) return L"软件图标已存在!";
  if (!IsProgramName(runPath)) return L"该文件格式不支持，现只支持软件程序图标.";
  if (!IsReadableRegularFile(runPath)) return L"无法读取该程序文件，没有添加。";
  return CString();
}

int ValidateNewProgram(const COwnSoft_PageOpr& opr, const CString& runPath) {
  CString refusal = CheckNewProgram(opr, runPath);
  if (refusal.IsEmpty()) return 1;
  InformUser(refusal);
  return 0;
}

CString GetShortcutTarget(const CString& shortcutPath) {
  if (!IsReadableRegularFile(shortcutPath)) return CString();  // never opens a FIFO or a device
  CString target;
  return ResolveShortcut(target, shortcutPath) ? target : CString();
}

// A file that yields no target, including a shortcut that cannot be resolved, is run as it stands.
CString RunPathOf(const CString& file) {
  CString target = GetShortcutTarget(file);
  return target.IsEmpty() ? file : target;
}

int MakeProgramIcon(const CString& path, CString& iconName, CString& name) {
  return MakeSoftIconFile(path, iconName, name);
}

CDesktopSoftRecord UserProgramRecord(const CString& name, const CString& iconName, const CString& runPath) {
  CDesktopSoftRecord record;
  record.SoftName = name;
  // This type keeps the item out of ShowArrivedIcons, which handles catalogue icons.
  record.SoftType = kUserSoftType;
  record.IconPath = iconName;
  record.RunPath = runPath;
  return record;
}

COwnSoft_SoftInfo* NewUserProgram(COwnSoft_PageOpr* opr, const CDesktopSoftRecord& record) {
  auto* item = new COwnSoft_SoftInfo(opr);
  SetSoftRecord(item, record);
  return item;
}

void COwnSoft_TabPage::AddProgram() {
  CString path;
  if (!DesktopPrompts().chooseProgram || !DesktopPrompts().chooseProgram(path)) return;
  // The check uses the resolved path, so a shortcut to a program already on the desktop is refused
  // as a duplicate.
  const CString runPath = RunPathOf(path);
  if (!ValidateNewProgram(m_opr, runPath)) return;
  CString iconName, name;
  MakeProgramIcon(path, iconName, name);
  COwnSoftItemList list;
  list.Add(NewUserProgram(&m_opr, UserProgramRecord(name, iconName, runPath)));
  // AddItems takes ownership even when it fails, so nothing is freed here; the file is written
  // only after a successful placement.
  if (m_opr.AddItems(list)) m_opr.SaveSoftIndex();
}
