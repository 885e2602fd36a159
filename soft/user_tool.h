#pragma once
// The user's small tools: the catalogue's programs of category 5000, kept in the data folder's
// "UserTool". A tool is one program file or a ZIP archive X.zip whose program is X.exe in the
// folder X beside it. Nothing of a tool starts unless every program file of it (each PE file:
// the program, its DLLs) carries a signature that verifies; a tool runs through wine, in its own
// folder.

#include <functional>

#include "mfc/carray.h"
#include "mfc/cstring.h"

class CUserToolInfo {
 public:
  virtual ~CUserToolInfo() = default;
  int m_nSpare = 0;
  int m_bNameFile = 0;  // a file named like the tool lies directly in the data folder
  int m_nId = 0;
  CString m_strName;
  CString m_strVersion;
  CString m_strSummary;
  CString m_strUrl;
  CString m_strIconUrl;
  CString m_strIconFile;  // the icon url's last piece; empty unless a plain file name
  CString m_strFileName;  // the url's last piece; empty unless a plain file name
};

class CUserToolManager {
 public:
  // The catalogue's tools (category 5000) as records, in the catalogue's order; their missing
  // icons are fetched into the data folder's SysIcon. Nothing without a catalogue entry 5000.
  static void InitData(CArray<CUserToolInfo*, CUserToolInfo*>& records);
};

// The tool folder: data folder + "UserTool".
CString UserToolFolder();

// Why a tool did not start.
enum class ToolRunResult { kStarted, kMissing, kUnpackFailed, kNotTrusted, kStartFailed };

// Runs the stored tool `fileName` (an archive is unpacked first when its program is missing).
ToolRunResult RunTool(const CString& fileName);
// Unpacks X.zip of the tool folder into its folder X; true when X\X.exe exists afterwards.
bool UnpackTool(const CString& archiveName);
// How a verified tool program starts: by default the shell (show normal) in `folder`. Tests
// install their own; null puts the shell back.
void SetToolLauncher(std::function<bool(const CString& program, const CString& folder)> launcher);
// True when every PE file below `folder` (or the file itself) has a verified signature; the
// first that fails is named in the run log.
bool AllProgramFilesTrusted(const CString& path);
