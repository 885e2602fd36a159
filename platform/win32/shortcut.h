#pragma once
// Shortcuts: a reader of Windows shell links (".lnk", the MS-SHLLINK format) and of freedesktop
// ".desktop" entries (the Linux shortcut), behind the part of the IShellLinkW and IPersistFile
// surface the program calls. Every offset and count in a ".lnk" file is checked against its
// bytes; a damaged file fails to load.
//
// Target path (GetPath): LinkInfo's local base path followed by its common path suffix (the
// unicode forms when the LinkInfo carries them), or with SLGP_UNCPRIORITY the network share name
// followed by the suffix when there is one; else the environment-variable target; else the
// relative path taken from the folder of the ".lnk" file. A ".desktop" entry's target is the
// first word of Exec= (looked up on PATH when it names no folder), its arguments the rest without
// field codes, its icon Icon=, its working folder Path= and its description Name=.

#include <optional>
#include <string>
#include <string_view>

#include "win32/byte_view.h"
#include "win32/files.h"
#include "win32/types.h"

#define SLGP_SHORTPATH 0x1u
#define SLGP_UNCPRIORITY 0x2u
#define SLGP_RAWPATH 0x4u
#define STGM_READ 0x00000000u
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x)&0x0000FFFF) | (7 << 16) | 0x80000000)))

struct IShellLinkW {
  virtual ~IShellLinkW() = default;
  // S_OK with the target, S_FALSE with empty text when the link has none. Texts are cut to
  // `cch` - 1 characters and always terminated.
  virtual HRESULT GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* findData, DWORD flags) = 0;
  virtual HRESULT GetIconLocation(LPWSTR iconPath, int cch, int* iconIndex) = 0;
  virtual HRESULT GetArguments(LPWSTR arguments, int cch) = 0;
  virtual HRESULT GetWorkingDirectory(LPWSTR folder, int cch) = 0;
  virtual HRESULT GetDescription(LPWSTR description, int cch) = 0;
};

struct IPersistFile {
  virtual ~IPersistFile() = default;
  virtual HRESULT Load(LPCWSTR fileName, DWORD mode) = 0;
};

namespace win32 {

// What a shortcut holds, as read from the file.
struct ShellLinkData {
  std::wstring localPath;    // LocalBasePath + CommonPathSuffix
  std::wstring networkPath;  // NetName + "\" + CommonPathSuffix
  std::wstring environmentTarget;
  std::wstring relativePath;
  std::wstring workingDirectory;
  std::wstring arguments;
  std::wstring iconLocation;
  std::wstring description;
  int iconIndex = 0;
  bool desktopEntry = false;
  std::wstring desktopTarget;  // the resolved first word of Exec=
};

// Parses the bytes of a ".lnk" file; nothing when it is not a shell link or is damaged.
std::optional<ShellLinkData> ParseShellLink(ByteView bytes);
// Parses a ".desktop" entry's text; nothing when it has no [Desktop Entry] group.
std::optional<ShellLinkData> ParseDesktopEntry(std::string_view text);

}  // namespace win32

// The shell-link object: load a file, then ask it.
class CShellLink : public IShellLinkW, public IPersistFile {
 public:
  HRESULT Load(LPCWSTR fileName, DWORD mode) override;
  HRESULT GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* findData, DWORD flags) override;
  HRESULT GetIconLocation(LPWSTR iconPath, int cch, int* iconIndex) override;
  HRESULT GetArguments(LPWSTR arguments, int cch) override;
  HRESULT GetWorkingDirectory(LPWSTR folder, int cch) override;
  HRESULT GetDescription(LPWSTR description, int cch) override;

 private:
  std::optional<win32::ShellLinkData> data_;
  std::wstring linkFolder_;  // the loaded file's folder, with its separator
};
