#include "soft/push_web_unpack.h"

#include <vector>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "core/zip_archive_manager.h"
#include "net/download_file.h"
#include "win32/codepage.h"
#include "win32/files.h"
#include "win32/sync.h"
#include "zip/zip_archive.h"

namespace {

constexpr UINT kPushWebLogCode = 307;

void Log(const CString& text) { WriteRunLog(L"推送网页: " + text, kPushWebLogCode); }

// The path pieces of a file name below a folder ('\\' and '/' separate), or none when unsafe.
std::vector<std::wstring> Pieces(const CString& path) {
  std::vector<std::wstring> pieces;
  bool isDirectory = false;
  if (!zipkit::SplitEntryPath(path.GetString(), pieces, isDirectory) || isDirectory) pieces.clear();
  return pieces;
}

bool SamePieces(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (CString(a[i].c_str()).CompareNoCase(b[i].c_str()) != 0) return false;
  return true;
}

}  // namespace

CPushWebUnpackJob::CPushWebUnpackJob(const CString& url, const CString& startHtml, const CString& dataFolder)
    : m_url(url), m_startHtml(startHtml), m_dataFolder(dataFolder) {}

bool CPushWebUnpackJob::ArchiveHoldsStartPage(const CString& archive) const {
  const std::vector<std::wstring> wanted = Pieces(m_startHtml);
  if (wanted.empty()) return false;
  zipkit::ZipArchive zip;
  if (!zip.Open(archive.GetString())) return false;
  for (int i = 0; i < zip.GetCount(); ++i) {
    zipkit::ZipEntryInfo info;
    if (!zip.GetEntryInfo(i, info) || info.isDirectory || info.isLink) continue;
    std::vector<std::wstring> pieces;
    bool isDirectory = false;
    if (zipkit::SplitEntryPath(info.name, pieces, isDirectory) && SamePieces(pieces, wanted)) return true;
  }
  return false;
}

DWORD CPushWebUnpackJob::Run() {
  struct Finish {
    std::atomic<bool>& finished;
    ~Finish() { finished.store(true); }
  } finish{m_finished};
  if (m_url.IsEmpty() || IsStopRequested()) return 0;
  const CString temp = m_dataFolder + L"Temp";
  CreateDirectoryW(temp, nullptr);
  const CString archive = temp + L"\\index.zip";
  DownloadLimits limits;
  limits.stop = &m_stop;
  DownloadResult fetched = DownloadFileBySocketEx(m_url, archive, limits);
  if (fetched != DownloadResult::kOk) {
    Log(L"下载失败 " + CString(win32::Utf8ToWide(DownloadResultText(fetched)).c_str()));
    return 0;
  }
  if (!IsStopRequested()) {
    if (!ArchiveHoldsStartPage(archive)) {
      Log(L"压缩包损坏或缺少起始页 " + m_startHtml);
    } else {
      const CString site = m_dataFolder + L"PushWeb";
      CreateDirectoryW(site, nullptr);
      CZipArchiveManager zip;
      if (zip.UnzipAll(archive, site)) m_unpacked.store(true);
    }
  }
  DeleteFileW(archive);
  return 0;
}

DWORD WINAPI PushWebUnpackThread(LPVOID param) {
  std::unique_ptr<std::shared_ptr<CPushWebUnpackJob>> job(static_cast<std::shared_ptr<CPushWebUnpackJob>*>(param));
  return (*job)->Run();
}

HANDLE StartPushWebUnpackThread(const std::shared_ptr<CPushWebUnpackJob>& job) {
  auto* param = new std::shared_ptr<CPushWebUnpackJob>(job);
  HANDLE thread = CreateThread(nullptr, 0, &PushWebUnpackThread, param, 0, nullptr);
  if (!thread) delete param;
  return thread;
}
