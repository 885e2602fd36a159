#include "win32/commdlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "win32/desktop_services.h"

namespace {

thread_local DWORD t_dialogError = 0;

constexpr size_t kMaxFilterChars = 1 << 16;  // a filter list without its final NUL stops here

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

std::wstring Trimmed(const std::wstring& s) {
  size_t b = s.find_first_not_of(L" \t");
  if (b == std::wstring::npos) return {};
  size_t e = s.find_last_not_of(L" \t");
  return s.substr(b, e - b + 1);
}

std::vector<win32::FileFilter> ParseFilters(LPCWSTR filter) {
  std::vector<win32::FileFilter> filters;
  if (!filter) return filters;
  std::vector<std::wstring> pieces;
  size_t i = 0;
  while (i < kMaxFilterChars && filter[i]) {
    std::wstring piece;
    while (i < kMaxFilterChars && filter[i]) piece += filter[i++];
    pieces.push_back(piece);
    ++i;  // past the NUL
  }
  for (size_t p = 0; p + 1 < pieces.size(); p += 2) {
    win32::FileFilter f;
    f.label = pieces[p];
    const std::wstring& list = pieces[p + 1];
    size_t start = 0;
    while (start <= list.size()) {
      size_t semi = list.find(L';', start);
      std::wstring pattern =
          Trimmed(list.substr(start, semi == std::wstring::npos ? std::wstring::npos : semi - start));
      if (!pattern.empty()) f.patterns.push_back(pattern);
      if (semi == std::wstring::npos) break;
      start = semi + 1;
    }
    if (!f.patterns.empty()) filters.push_back(std::move(f));
  }
  return filters;
}

size_t NameStart(const std::wstring& path) {
  size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? 0 : cut + 1;
}

std::wstring FolderOf(const std::wstring& path) {
  size_t start = NameStart(path);
  return start == 0 ? std::wstring() : path.substr(0, start);
}

// The folder that holds every chosen file, ending with its separator.
std::wstring CommonFolder(const std::vector<std::wstring>& files) {
  std::wstring common = FolderOf(files.front());
  for (const auto& f : files) {
    while (!common.empty() && f.compare(0, common.size(), common) != 0) {
      common.pop_back();  // back to the separator before
      while (!common.empty() && !IsSeparator(common.back())) common.pop_back();
    }
  }
  return common;
}

bool HasExtension(const std::wstring& path) {
  size_t dot = path.rfind(L'.');
  return dot != std::wstring::npos && dot >= NameStart(path) && dot + 1 < path.size();
}

// Lays the choice out in the caller's buffer; false when it does not fit.
bool WriteChoice(OPENFILENAMEW* ofn, const std::vector<std::wstring>& files) {
  std::wstring block;
  std::wstring first;
  WORD nameOffset = 0;
  if (files.size() == 1) {
    first = files.front();
    block = first;
    block += L'\0';
    if (ofn->Flags & OFN_ALLOWMULTISELECT) block += L'\0';
    nameOffset = static_cast<WORD>(std::min<size_t>(NameStart(first), 0xFFFF));
  } else {
    std::wstring folder = CommonFolder(files);
    std::wstring shown = folder;
    if (shown.size() > 1 && IsSeparator(shown.back())) shown.pop_back();  // "/home/u", but "/" stays
    block = shown;
    block += L'\0';
    nameOffset = static_cast<WORD>(std::min<size_t>(block.size(), 0xFFFF));
    for (const auto& f : files) {
      block += f.substr(folder.size());
      block += L'\0';
    }
    block += L'\0';
    first = files.front();
  }
  if (block.size() > ofn->nMaxFile) {
    if (ofn->nMaxFile >= 1) ofn->lpstrFile[0] = static_cast<WCHAR>(std::min<size_t>(block.size(), 0xFFFF));
    return false;
  }
  std::copy(block.begin(), block.end(), ofn->lpstrFile);
  ofn->nFileOffset = nameOffset;
  ofn->nFileExtension = 0;
  if (files.size() == 1 && HasExtension(first))
    ofn->nFileExtension = static_cast<WORD>(std::min<size_t>(first.rfind(L'.') + 1, 0xFFFF));
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::wstring title = first.substr(NameStart(first));
    size_t n = std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1);
    std::copy(title.begin(), title.begin() + static_cast<std::ptrdiff_t>(n), ofn->lpstrFileTitle);
    ofn->lpstrFileTitle[n] = L'\0';
  }
  return true;
}

BOOL RunFileDialog(OPENFILENAMEW* ofn, bool save) {
  t_dialogError = 0;
  if (!ofn || !ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  win32::DesktopServices* services = win32::GetDesktopServices();
  if (!services) return FALSE;  // nobody to ask: counts as cancelled

  std::wstring initialName;
  for (DWORD i = 0; i < ofn->nMaxFile && ofn->lpstrFile[i]; ++i) initialName += ofn->lpstrFile[i];
  std::wstring initialFolder = ofn->lpstrInitialDir ? ofn->lpstrInitialDir : L"";
  if (initialFolder.empty()) initialFolder = FolderOf(initialName);
  std::wstring title = ofn->lpstrTitle ? ofn->lpstrTitle : (save ? L"另存为" : L"打开");
  bool multiple = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);

  std::vector<std::wstring> files =
      services->ChooseFiles(ofn->hwndOwner, title, ParseFilters(ofn->lpstrFilter), initialFolder, multiple, save);
  files.erase(std::remove(files.begin(), files.end(), std::wstring()), files.end());
  if (files.empty()) return FALSE;
  if (!multiple) files.resize(1);
  if (save && ofn->lpstrDefExt && *ofn->lpstrDefExt && !HasExtension(files.front()))
    files.front() += std::wstring(L".") + ofn->lpstrDefExt;
  if (!WriteChoice(ofn, files)) {
    t_dialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, false); }
BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) { return RunFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return t_dialogError; }
