#include "soft/user_tool.h"

#include <filesystem>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "core/zip_archive_manager.h"
#include "net/download_file.h"
#include "net/interface2net.h"
#include "soft/soft_icon_path.h"
#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/shell.h"
#include "win32/winuser.h"
#include "win32/wintrust.h"

namespace {

constexpr UINT kToolLogCode = 100;

CString LastPiece(const CString& text) {
  int cut = std::max(text.ReverseFind(L'/'), text.ReverseFind(L'\\'));
  return cut >= 0 ? text.Mid(cut + 1) : text;
}

CString WithoutExtension(const CString& name) {
  int dot = name.ReverseFind(L'.');
  return dot > 0 ? name.Left(dot) : name;
}

bool IsZipName(const CString& name) {
  CString ext;
  return GetFileExtension(ext, name) && ext.CompareNoCase(L"zip") == 0;
}

// A PE file starts with "MZ", whatever its name says.
bool IsProgramFile(const std::filesystem::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char head[2] = {};
  size_t got = std::fread(head, 1, 2, f);
  std::fclose(f);
  return got == 2 && head[0] == 'M' && head[1] == 'Z';
}

bool Trusted(const std::filesystem::path& file) {
  std::string reason;
  if (win32::VerifyAuthenticodeFile(win32::Utf8ToWide(file.string()), &reason) == ERROR_SUCCESS) return true;
  WriteRunLog(L"工具程序签名验证失败，未启动: " + CString(win32::Utf8ToWide(file.string()).c_str()) + L" (" +
                  CString(win32::Utf8ToWide(reason).c_str()) + L")",
              kToolLogCode);
  return false;
}

std::function<bool(const CString&, const CString&)>& Launcher() {
  static std::function<bool(const CString&, const CString&)> launcher;
  return launcher;
}

bool Launch(const CString& program, const CString& folder) {
  if (Launcher()) return Launcher()(program, folder);
  return reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, nullptr, program, nullptr, folder, SW_SHOWNORMAL)) > 32;
}

}  // namespace

void SetToolLauncher(std::function<bool(const CString& program, const CString& folder)> launcher) {
  Launcher() = std::move(launcher);
}

CString UserToolFolder() { return GetUserDataDir() + L"UserTool"; }

bool AllProgramFilesTrusted(const CString& path) {
  namespace fs = std::filesystem;
  const fs::path root(win32::ToSystemPath(path.GetString()));
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return IsProgramFile(root) ? Trusted(root) : false;
  bool any = false;
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::none, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec) || !IsProgramFile(it->path())) continue;
    if (!Trusted(it->path())) return false;
    any = true;
  }
  return any && !ec;
}

bool UnpackTool(const CString& archiveName) {
  const CString folder = UserToolFolder() + L"\\" + WithoutExtension(archiveName);
  CZipArchiveManager zip;
  zip.UnzipAll(UserToolFolder() + L"\\" + archiveName, folder);
  return IsExistingFile(folder + L"\\" + WithoutExtension(archiveName) + L".exe");
}

ToolRunResult RunTool(const CString& fileName) {
  if (!IsPlainFileName(fileName)) return ToolRunResult::kMissing;
  const CString stored = UserToolFolder() + L"\\" + fileName;
  if (!IsExistingFile(stored)) return ToolRunResult::kMissing;
  if (IsZipName(fileName)) {
    const CString name = WithoutExtension(fileName);
    const CString folder = UserToolFolder() + L"\\" + name;
    const CString program = folder + L"\\" + name + L".exe";
    if (!IsExistingFile(program) && !UnpackTool(fileName)) return ToolRunResult::kUnpackFailed;
    if (!AllProgramFilesTrusted(folder)) return ToolRunResult::kNotTrusted;
    return Launch(program, folder) ? ToolRunResult::kStarted : ToolRunResult::kStartFailed;
  }
  if (!AllProgramFilesTrusted(stored)) return ToolRunResult::kNotTrusted;
  return Launch(stored, UserToolFolder()) ? ToolRunResult::kStarted : ToolRunResult::kStartFailed;
}

void CUserToolManager::InitData(CArray<CUserToolInfo*, CUserToolInfo*>& records) {
  CInterface2Net* net = CInterface2Net::GetInstance();
  const CSoftInfoArray* tools = net ? net->GetUserToolSoftList() : nullptr;
  if (!tools) return;
  CString line;
  line.Format(L"CUserToolManager::InitData %d", static_cast<int>(tools->GetSize()));
  WriteRunLog(line, kToolLogCode);
  const CString data = GetUserDataDir();
  for (INT_PTR i = 0; i < tools->GetSize(); ++i) {
    const auto* entry = (*tools)[i];
    auto* info = new CUserToolInfo;
    info->m_bNameFile = IsExistingFile(data + entry->name) ? 1 : 0;
    info->m_nId = entry->id;
    info->m_strName = entry->name;
    info->m_strVersion = entry->ver;
    info->m_strSummary = entry->summary;
    info->m_strUrl = entry->url;
    info->m_strIconUrl = entry->icourl;
    // Server texts become file names only as single plain names.
    info->m_strIconFile = IsPlainFileName(LastPiece(entry->icourl)) ? LastPiece(entry->icourl) : CString();
    info->m_strFileName = IsPlainFileName(LastPiece(entry->url)) ? LastPiece(entry->url) : CString();
    if (!info->m_strIconFile.IsEmpty()) {
      const CString icon = data + L"SysIcon\\" + info->m_strIconFile;
      if (!IsExistingFile(icon)) DownloadFileBySocket(entry->icourl, icon);
    }
    records.Add(info);
  }
}
