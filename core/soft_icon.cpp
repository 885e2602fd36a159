#include "core/soft_icon.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "win32/codepage.h"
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

// A ".desktop" entry names its icon by theme name ("firefox") or by path. A name is looked up as
// a PNG picture in the usual theme folders, the larger sizes first.
CString DesktopIconFile(const CString& location) {
  if (location.IsEmpty() || location[0] == L'/') return location;
  std::wstring roots[] = {L"", L"/usr/local/share", L"/usr/share"};
  if (const char* home = std::getenv("HOME")) roots[0] = win32::Utf8ToWide(home) + L"/.local/share";
  const std::wstring name(location.GetString());
  for (const std::wstring& root : roots) {
    if (root.empty()) continue;
    for (const wchar_t* size : {L"256x256", L"128x128", L"64x64", L"48x48", L"32x32"}) {
      const std::wstring candidate = root + L"/icons/hicolor/" + size + L"/apps/" + name + L".png";
      if (IsExistingFile(CString(candidate.c_str()))) return CString(candidate.c_str());
    }
    const std::wstring pixmap = root + L"/pixmaps/" + name + L".png";
    if (IsExistingFile(CString(pixmap.c_str()))) return CString(pixmap.c_str());
  }
  return location;
}

// A PNG picture becomes a single-image icon holding it (the PNG form of icon images).
bool WritePngAsIcon(const CString& png, const CString& iconFile) {
  std::string bytes;
  if (!win32::ReadWholeFile(png.GetString(), bytes)) return false;
  IconImageInfo info;
  if (!ParseIconImage(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), info) ||
      !info.png || info.width > 256 || info.storedHeight > 256) {
    return false;
  }
  return WriteIcoFile(iconFile, info, bytes) == 0;
}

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

CString GetProgramBaseName(const CString& path) {
  const CString base = GetFileBaseName(path);
  if (!base.IsEmpty()) return base;
  const int cut = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
  return path.Mid(cut + 1);
}

bool ResolveShortcut(CString& target, const CString& shortcutPath) {
  CShellLink link;
  if (FAILED(link.Load(shortcutPath, STGM_READ))) return false;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(link.GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) return false;
  target = path;
  return !target.IsEmpty();
}

int MakeSoftIconFile(const CString& path, CString& iconFileName, CString& baseName) {
  // A path that loads as a shell link is a shortcut whatever its name; one that does not is a
  // plain program unless it is named like a shortcut.
  CString target;
  const bool resolved = ResolveShortcut(target, path);
  if (!resolved) target = path;
  const bool plainProgram = !resolved && !IsShortcutName(path);

  baseName = GetProgramBaseName(path);
  iconFileName = baseName + L".ico";
  const CString iconFile = GetOwnIconFilePath(iconFileName);

  CString source = target;
  if (!plainProgram) {
    const CString location = ShortcutIconLocation(path);
    if (!location.IsEmpty()) source = EndsWithNoCase(path, L".lnk") ? location : DesktopIconFile(location);
  }

  if (EndsWithNoCase(source, L".png")) {
    if (!WritePngAsIcon(source, iconFile)) iconFileName = kFallbackIcon;
  } else if (EndsWithNoCase(source, L".ico")) {
    // A copy that fails leaves no icon file, so the desktop shows the skin's picture instead.
    if (!CopyFileW(source, iconFile, FALSE)) iconFileName = kFallbackIcon;
  } else {
    CIconGroupNames names;
    if (ExtractIconToFile(source, names, iconFile) != 0) iconFileName = kFallbackIcon;
  }
  return 1;
}
