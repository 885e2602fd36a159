#include "soft/soft_icon_path.h"

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "net/interface2net.h"
#include "soft/icon_fetcher.h"
#include "win32/files.h"

namespace {

bool EndsWithIco(const CString& name) { return name.GetLength() >= 4 && name.Right(4).CompareNoCase(L".ico") == 0; }

}  // namespace

bool IsPlainFileName(const CString& name) {
  if (name.IsEmpty() || name == L"." || name == L"..") return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    wchar_t c = name[i];
    if (c == L'\\' || c == L'/' || c == L':' || c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

int GetSoftIconPath(CString& path, CDesktopSoftRecord& record, CSoftIconFetcher* fetcher) {
  if (record.SoftType == kUserSoftType) {
    path = EndsWithIco(record.IconPath) ? GetOwnIconDir() + record.IconPath : record.IconPath;
  } else {
    CInterface2Net* net = CInterface2Net::GetInstance();
    if (!net) return 0;
    const CQXCategorysList& list = net->GetCategorysList();
    CString ico;
    if (list.IsEmpty() || !list.FindSoftIco(record.SoftType, ico)) return 0;
    // The name comes from the server: it must stay one file inside the icon folder.
    if (!IsPlainFileName(ico)) return 0;
    path = GetSysIconDir() + ico;
    record.IconPath = ico;
  }
  // Only a catalogue product's icon is fetched: it has its place in the icon folder. A user
  // program's picture is a skin name, and a fetch would write it wherever the process stands.
  if (fetcher && record.SoftType != kUserSoftType && !IsExistingFile(path)) {
    CString url;
    CInterface2Net* net = CInterface2Net::GetInstance();
    if (net && net->GetCategorysList().FindSoftIcoUrl(record.SoftType, url) && !url.IsEmpty()) {
      CreateDirectoryW(GetFileDir(path).GetString(), nullptr);
      fetcher->Request(url, path);
    }
  }
  return 1;
}
