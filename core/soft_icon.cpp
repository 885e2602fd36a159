#include "core/soft_icon.h"

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "win32/files.h"
#include "win32/shortcut.h"

namespace {

constexpr const wchar_t* kFallbackIcon = L"SoftLogIcon.png";

bool EndsWithNoCase(const CString& text, const wchar_t* suffix) {
  const CString tail(suffix);
  if (text.GetLength() < tail.GetLength()) return false;
  return text.Right(tail.GetLength()).CompareNoCase(tail) == 0;
}

// Shortcut files: ".lnk" on Windows, ".desktop" entries on Linux.
bool IsShortcutName(const CString& path) { return EndsWithNoCase(path, L".lnk") || EndsWithNoCase(path, L".desktop"); }

// The icon location the shortcut stores, or empty text.
CString ShortcutIconLocation(const CString& shortcutPath) {
  CShellLink link;
  if (FAILED(link.Load(shortcutPath, STGM_READ))) return CString();
  wchar_t location[MAX_PATH] = {};
  int index = 0;
  if (FAILED(link.GetIconLocation(location, MAX_PATH, &index))) return CString();
  return CString(location);
}

}  // namespace

bool ResolveShortcut(CString& target, const CString& shortcutPath) {
  CShellLink link;
  if (FAILED(link.Load(shortcutPath, STGM_READ))) return false;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(link.GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) return false;
  target = path;
  return !target.IsEmpty();
}

int MakeSoftIconFile(const CString& path, CString& iconFileName, CString& baseName) {
  CString target;
  if (!ResolveShortcut(target, path)) target = path;
  const bool plainProgram = !IsShortcutName(path);

  baseName = GetFileBaseName(path);
  iconFileName = baseName + L".ico";
  const CString iconFile = GetOwnIconFilePath(iconFileName);

  CString source = target;
  if (!plainProgram) {
    const CString location = ShortcutIconLocation(path);
    if (!location.IsEmpty()) source = location;
  }

  if (EndsWithNoCase(source, L".ico")) {
    // A copy that fails leaves no icon file, so the desktop shows the skin's picture instead.
    if (!CopyFileW(source, iconFile, FALSE)) iconFileName = kFallbackIcon;
  } else {
    CIconGroupNames names;
    if (ExtractIconToFile(source, names, iconFile) != 0) iconFileName = kFallbackIcon;
  }
  return 1;
}
