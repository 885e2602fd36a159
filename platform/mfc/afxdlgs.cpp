/*
 * Fills an OPENFILENAMEW from MFC-style arguments, runs the open or save dialog on it, and reads
 * the choice back out of the lpstrFile buffer. The getters parse that buffer afresh on each call,
 * so they also work with a larger buffer supplied by the caller. For a multiple selection it holds
 * the folder, then the names, each ended by a NUL, with an empty entry last; a single choice is
 * one full path.
 */
#include "mfc/afxdlgs.h"

#include <algorithm>

namespace {

// For "/a/b.txt" the last separator is at 2, so the name starts at 3. Without a separator the
// whole text is the name.
size_t NameStart(const std::wstring& path) {
  size_t cut = path.find_last_of(L"/\\");
  return cut == std::wstring::npos ? 0 : cut + 1;
}

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent, DWORD, BOOL)
    : CDialog(0, parent), open_(openFileDialog), parent_(parent) {
  if (filter) {
    filter_ = filter;
    std::replace(filter_.begin(), filter_.end(), L'|', L'\0');
    filter_ += L'\0';  // the list ends with an empty entry, whether or not the text had "||"
  }
  if (defExt) defExt_ = defExt;
  if (fileName) {
    std::wstring name(fileName);
    // At most MAX_PATH - 1 characters are copied, so the last element of the zeroed buffer remains
    // the terminator.
    name = name.substr(0, MAX_PATH - 1);
    std::copy(name.begin(), name.end(), fileName_);
  }
  // The structure points into this object's own strings and arrays, so filter_ and defExt_ must
  // not change while it is in use.
  m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.c_str();
  m_ofn.lpstrDefExt = defExt_.empty() ? nullptr : defExt_.c_str();
  m_ofn.lpstrFile = fileName_;
  m_ofn.nMaxFile = MAX_PATH;
  m_ofn.lpstrFileTitle = fileTitle_;
  m_ofn.nMaxFileTitle = MAX_PATH;
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
  m_ofn.nFilterIndex = 1;
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = parent_ ? parent_->GetSafeHwnd() : nullptr;
  if (!m_ofn.hwndOwner && AfxGetApp() && AfxGetApp()->m_pMainWnd)
    m_ofn.hwndOwner = AfxGetApp()->m_pMainWnd->GetSafeHwnd();
  // Set again because the caller can overwrite m_ofn.Flags after construction, and the
  // NUL-separated list read below is the Explorer form.
  m_ofn.Flags |= OFN_EXPLORER;
  BOOL chosen = open_ ? GetOpenFileNameW(&m_ofn) : GetSaveFileNameW(&m_ofn);
  // A dialog that fails is reported as IDCANCEL, just like one the user closes.
  return chosen ? IDOK : IDCANCEL;
}

bool CFileDialog::InBuffer(const WCHAR* at) const {
  return m_ofn.lpstrFile && at >= m_ofn.lpstrFile && at < m_ofn.lpstrFile + m_ofn.nMaxFile;
}

std::wstring CFileDialog::BufferText(const WCHAR* at) const {
  std::wstring text;
  while (InBuffer(at) && *at) text += *at++;
  return text;
}

CString CFileDialog::GetPathName() const { return CString(BufferText(m_ofn.lpstrFile)); }

CString CFileDialog::GetFileName() const {
  std::wstring path = BufferText(m_ofn.lpstrFile);
  return CString(path.substr(NameStart(path)));
}

CString CFileDialog::GetFileExt() const {
  std::wstring name = GetFileName().GetString();
  // The last dot counts: "a.tar.gz" has the extension "gz" and the title "a.tar".
  size_t dot = name.rfind(L'.');
  return dot == std::wstring::npos ? CString() : CString(name.substr(dot + 1));
}

CString CFileDialog::GetFileTitle() const {
  std::wstring name = GetFileName().GetString();
  size_t dot = name.rfind(L'.');
  return CString(dot == std::wstring::npos ? name : name.substr(0, dot));
}

CString CFileDialog::GetFolderPath() const {
  std::wstring path = BufferText(m_ofn.lpstrFile);
  const WCHAR* afterFirst = m_ofn.lpstrFile + path.size() + 1;
  bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && InBuffer(afterFirst) && *afterFirst;
  if (several) return CString(path);
  size_t start = NameStart(path);
  // Drops the separator, except when it is the first character: "/a/x.txt" gives "/a", but
  // "/x.txt" gives "/".
  return CString(start > 1 ? path.substr(0, start - 1) : path.substr(0, start));
}

POSITION CFileDialog::GetStartPosition() const {
  if (!m_ofn.lpstrFile || m_ofn.nMaxFile == 0 || !m_ofn.lpstrFile[0]) return nullptr;
  return reinterpret_cast<POSITION>(m_ofn.lpstrFile);
}

CString CFileDialog::GetNextPathName(POSITION& pos) const {
  auto* at = reinterpret_cast<const WCHAR*>(pos);
  // Cleared up front, so a loop over the files ends on every return path unless another name is
  // found below.
  pos = nullptr;
  if (!InBuffer(at)) return CString();
  std::wstring first = BufferText(m_ofn.lpstrFile);
  const WCHAR* afterFirst = m_ofn.lpstrFile + first.size() + 1;
  bool several = (m_ofn.Flags & OFN_ALLOWMULTISELECT) && InBuffer(afterFirst) && *afterFirst;
  if (!several) return CString(first);  // one file: its full path
  // With "/a", "x.txt" and "y.txt" in the buffer, the first call skips from 0 to 3, returns
  // "/a/x.txt" and sets pos to 9. The second returns "/a/y.txt", finds the empty entry at 15 and
  // leaves pos null.
  if (at == m_ofn.lpstrFile) at = afterFirst;
  std::wstring name = BufferText(at);
  const WCHAR* next = at + name.size() + 1;
  if (InBuffer(next) && *next) pos = reinterpret_cast<POSITION>(const_cast<WCHAR*>(next));
  std::wstring folder = first;
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
    folder += folder.find(L'/') != std::wstring::npos ? L'/' : L'\\';
  return CString(folder + name);
}
