// The desktop file SoftInfo\SoftIndex.xml: read at the first load, written whole (and
// atomically) by the saves.

#include <string>

#include "core/general_helpers.h"
#include "core/settings.h"
#include "soft/base_manager.h"
#include "soft/desktop_pages.h"
#include "win32/codepage.h"
#include "win32/files.h"

namespace {

constexpr wchar_t kProlog[] = L"<?xml version='1.0' encoding='GB2312'?>";
constexpr UINT kSoftIndexLogCode = 310;

// The text in the ANSI code page. A character without a GBK form is written as a numeric
// character reference, which every XML reader turns back into the character, so a path or a
// name the code page cannot hold is kept instead of becoming "?".
std::string ToAnsiKeepingEveryCharacter(const std::wstring& text) {
  BOOL lossy = FALSE;
  std::string bytes(text.size() * 2 + 1, '\0');
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                              static_cast<int>(bytes.size()), nullptr, &lossy);
  if (!lossy) return bytes.substr(0, static_cast<size_t>(std::max(n, 0)));
  std::string out;
  for (wchar_t c : text) {
    char buf[8];
    BOOL used = FALSE;
    int m = WideCharToMultiByte(CP_ACP, 0, &c, 1, buf, sizeof buf, nullptr, &used);
    if (used || m <= 0) out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
    else out.append(buf, static_cast<size_t>(m));
  }
  return out;
}

}  // namespace

CString GetSoftIndexPath() { return GetUserDataDir() + L"SoftInfo\\SoftIndex.xml"; }

int COwnSoft_SimPage::LoadFromXml(IXMLDOMDocument* doc, IXMLDOMNode* element) {
  COwnSoft_SimRowInfo* row = AddRow();
  int taken = 0;
  for (IXMLDOMNodePtr child = FirstChildElement(element); child && row && taken < kMaxItems;
       child = NextSiblingElement(child)) {
    COwnSoft_ItemBase* item = nullptr;
    if (std::wstring(child->GetnodeName().GetBSTR()) == L"SoftInfo") item = new COwnSoft_SoftInfo(m_pOwner);
    else item = new COwnSoft_FolderInfo(m_pOwner);
    DuiLib::CControlUI* tile = CreateItemTile(m_pControl->GetManager());
    item->AttachControl(tile);
    if (!tile || !item->LoadFromXml(doc, child)) {
      delete item;
      continue;
    }
    if (row->m_arrItems.GetSize() >= COwnSoft_SimRowInfo::kMaxItems) row = AddRow();
    if (!row || !row->AddItem(item)) {
      delete item;
      break;
    }
    RefreshTile(item);
    ++taken;
  }
  return 1;
}

int COwnSoft_PageOpr::LoadSoftIndex() {
  const CString path = GetSoftIndexPath();
  CString text = ReadXmlFileText(path);
  if (text.IsEmpty()) return 0;
  IXMLDOMDocumentPtr doc = CreateXmlDocument();
  if (!doc) return 0;
  IXMLDOMElementPtr root;
  try {
    if (doc->loadXML(text.GetString()) == VARIANT_TRUE) root = doc->GetdocumentElement();
  } catch (const _com_error&) {
    root = nullptr;
  }
  if (!root) {
    // The file is there but unreadable: keep it aside before a save replaces it.
    CString aside = path + L".bak";
    CopyFileW(path.GetString(), aside.GetString(), FALSE);
    WriteRunLog(L"SoftIndex.xml 无法解析, 已另存为 " + aside, kSoftIndexLogCode);
    return 0;
  }
  try {
    for (IXMLDOMNodePtr e = FirstChildElement(root); e && m_arrPages.GetSize() < kMaxPages; e = NextSiblingElement(e)) {
      COwnSoft_SimPage* page = AddPage();
      if (!page) break;
      page->LoadFromXml(doc, e);
    }
  } catch (const _com_error&) {
    WriteRunLog(L"SoftIndex.xml 读取中断", kSoftIndexLogCode);
  }
  return 1;
}

void COwnSoft_PageOpr::SaveSoftIndex() {
  IXMLDOMDocumentPtr doc = CreateXmlDocument();
  if (!doc) return;
  std::wstring xml;
  try {
    IXMLDOMElementPtr root = doc->createElement(L"SoftIndex");
    doc->appendChild(root);
    for (COwnSoft_SimPage* page : m_arrPages) {
      if (page->m_arrRows.IsEmpty()) continue;
      IXMLDOMElementPtr pageElement = doc->createElement(L"Page");
      root->appendChild(pageElement);
      for (COwnSoft_SimRowInfo* row : page->m_arrRows)
        for (COwnSoft_ItemBase* item : row->m_arrItems) item->SaveToXml(doc, pageElement);
    }
    xml = doc->Getxml().str();
  } catch (const _com_error&) {
    WriteRunLog(L"SoftIndex.xml 保存失败", kSoftIndexLogCode);
    return;
  }
  CString folder = GetUserDataDir() + L"SoftInfo";
  CreateDirectoryW(folder.GetString(), nullptr);
  std::string bytes = win32::WideToAnsi(kProlog) + ToAnsiKeepingEveryCharacter(xml);
  if (!win32::WriteFileAtomically(GetSoftIndexPath().GetString(), bytes))
    WriteRunLog(L"SoftIndex.xml 写入失败", kSoftIndexLogCode);
}

// ---- Look-ups ----

void COwnSoft_PageOpr::CollectAllSoftItems(CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*>& out) const {
  for (COwnSoft_SimPage* page : m_arrPages)
    for (COwnSoft_ItemBase* item : page->GetItems()) {
      if (!item->IsFolder()) {
        out.Add(static_cast<COwnSoft_SoftInfo*>(item));
        continue;
      }
      for (COwnSoft_ItemBase* child : static_cast<COwnSoft_FolderInfo*>(item)->m_arrChildren)
        if (!child->IsFolder()) out.Add(static_cast<COwnSoft_SoftInfo*>(child));
    }
}

void CollectOwnSoftItems(const COwnSoft_PageOpr& opr, CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*>& out) {
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> all;
  opr.CollectAllSoftItems(all);
  for (COwnSoft_SoftInfo* item : all)
    if (item->m_record.SoftType != kUserSoftType) out.Add(item);
}

COwnSoft_SoftInfo* COwnSoft_PageOpr::FindByRunPath(const CString& path) const {
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> all;
  CollectAllSoftItems(all);
  for (COwnSoft_SoftInfo* item : all)
    if (item->m_record.RunPath == path) return item;
  return nullptr;
}

bool COwnSoft_PageOpr::HasSoftType(int softType) const {
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> all;
  CollectAllSoftItems(all);
  for (COwnSoft_SoftInfo* item : all)
    if (item->m_record.SoftType == softType) return true;
  return false;
}

bool COwnSoft_PageOpr::HasSoftTypeVersion(int softType, const CString& version) const {
  CArray<COwnSoft_SoftInfo*, COwnSoft_SoftInfo*> all;
  CollectAllSoftItems(all);
  for (COwnSoft_SoftInfo* item : all)
    if (item->m_record.SoftType == softType && item->m_record.Version == version) return true;
  return false;
}
