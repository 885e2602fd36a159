#include "soft/desktop_items.h"

#include <cwchar>

#include "core/general_helpers.h"
#include "core/icon_cache.h"
#include "core/soft_icon.h"
#include "soft/base_manager.h"
#include "soft/desktop_pages.h"
#include "soft/soft_icon_path.h"

using namespace DuiLib;

namespace {

constexpr wchar_t kNoIconPicture[] = L"SoftLogIcon.png";

bool EndsWithIco(const CString& name) { return name.GetLength() >= 4 && name.Right(4).CompareNoCase(L".ico") == 0; }

CControlUI* TilePart(CControlUI* tile, int index) {
  auto* box = tile ? static_cast<CContainerUI*>(tile->GetInterface(DUI_CTR_CONTAINER)) : nullptr;
  return box ? box->GetItemAt(index) : nullptr;
}

IXMLDOMElementPtr NewElement(IXMLDOMDocument* doc, const wchar_t* name) { return doc->createElement(name); }

}  // namespace

// ---- COwnSoft_ItemBase ----

COwnSoft_ItemBase::~COwnSoft_ItemBase() {
  if (m_pOwner) m_pOwner->ForgetItem(this);
  DestroyTile();
}

CButtonExUI* COwnSoft_ItemBase::GetMainButton() const {
  CControlUI* c = TilePart(m_pTile, 0);
  return c ? static_cast<CButtonExUI*>(c->GetInterface(DUI_CTR_BUTTONEX)) : nullptr;
}
CControlUI* COwnSoft_ItemBase::GetDeleteBadge() const { return TilePart(m_pTile, 1); }
CControlUI* COwnSoft_ItemBase::GetUpdateBadge() const { return TilePart(m_pTile, 2); }

void COwnSoft_ItemBase::SetName(const CString& name) {
  m_strName = name;
  if (CButtonExUI* button = GetMainButton()) {
    button->SetText(name.GetString());
    button->SetToolTip(name.GetString());
  }
}

void COwnSoft_ItemBase::ShowIcon(const CString& shown, const CString& fullPath) {
  m_strShownIcon = shown;
  m_strIconFullPath = fullPath;
  if (CButtonExUI* button = GetMainButton()) button->SetIconImage(fullPath.GetString());
}

void COwnSoft_ItemBase::PutTileInto(CContainerUI* holder) {
  if (!m_pTile || !holder) return;
  DetachTile();
  m_pTile->SetVisible(true);
  holder->Add(m_pTile);
  m_pTileHolder = holder;
}

void COwnSoft_ItemBase::DetachTile() {
  if (m_pTile && m_pTileHolder) m_pTileHolder->Remove(m_pTile);  // holders never destroy tiles
  m_pTileHolder = nullptr;
}

void COwnSoft_ItemBase::DestroyTile() {
  if (!m_pTile) return;
  DetachTile();
  CControlUI* tile = m_pTile;
  m_pTile = nullptr;
  // Later, not now: the tile may be the sender of the notification being handled.
  if (CPaintManagerUI* manager = tile->GetManager()) manager->AddDelayedCleanup(tile);
  else delete tile;
}

int COwnSoft_ItemBase::HitTest(POINT pt, COwnSoft_ItemBase*& out, int margin) {
  if (!m_pTile || !m_pTile->IsVisible()) return 0;
  RECT r = m_pTile->GetPos();
  InflateRect(&r, margin, margin);
  if (!PtInRect(&r, pt)) return 0;
  out = this;
  return 1;
}

void COwnSoft_ItemBase::AttachControl(CControlUI* tile) {
  m_pTile = tile;
  if (tile) tile->SetTag(reinterpret_cast<UINT_PTR>(this));
}

void COwnSoft_ItemBase::SetIconPath(const CString& name) { ShowIcon(name, name); }

void COwnSoft_ItemBase::SetEditMode(int edit) {
  m_bEditMode = edit ? 1 : 0;
  if (m_pTile) RefreshTile(this);
}

int COwnSoft_ItemBase::OnClick(TNotifyUI& msg, COwnSoft_PageOpr* opr) {
  if (!m_pTile || !msg.pSender) return 0;
  if (msg.pSender == GetMainButton()) {
    Run(msg, opr);
    return 1;
  }
  if (msg.pSender == GetDeleteBadge()) {
    if (IsFolder()) opr->DeleteFolder(this);
    else opr->DeleteIcon(this);
    PostDesktopCompaction();
    return 1;
  }
  return 0;
}

// ---- COwnSoft_SoftInfo ----

int COwnSoft_SoftInfo::LoadFromXml(IXMLDOMDocument*, IXMLDOMNode* element) {
  CDesktopSoftRecord& r = m_record;
  r.Area = GetXmlAttribute(element, L"Area");
  r.Version = GetXmlAttribute(element, L"Version");
  r.RunPath = GetXmlAttribute(element, L"RunPath");
  r.IconPath = GetXmlAttribute(element, L"IconPath");
  r.SoftType = static_cast<int>(std::wcstol(GetXmlAttribute(element, L"SoftType").GetString(), nullptr, 10));
  r.SoftName = GetXmlAttribute(element, L"SoftName");
  if (!IsExistingFile(r.RunPath)) return 0;
  if (r.SoftType == kUserSoftType) {
    CString iconName, baseName;
    MakeSoftIconFile(r.RunPath, iconName, baseName);
    // A program without an icon of its own keeps the one made when it was added (from its
    // shortcut or desktop entry) instead of falling back to the skin's picture.
    const bool keepStored = iconName == kNoIconPicture && EndsWithIco(r.IconPath) && IsPlainFileName(r.IconPath) &&
                            IsExistingFile(GetOwnIconDir() + r.IconPath);
    if (!keepStored) r.IconPath = iconName;
  }
  SetName(GetDisplayName(this));
  CString path;
  if (GetSoftIconPath(path, r, m_pOwner ? m_pOwner->GetIconFetcher() : nullptr)) SetIconPath(r.IconPath);
  return 1;
}

void COwnSoft_SoftInfo::SaveToXml(IXMLDOMDocument* doc, IXMLDOMElement* parent) {
  IXMLDOMElementPtr e = NewElement(doc, L"SoftInfo");
  e->setAttribute(L"Area", m_record.Area.GetString());
  e->setAttribute(L"Version", m_record.Version.GetString());
  e->setAttribute(L"RunPath", m_record.RunPath.GetString());
  e->setAttribute(L"IconPath", m_record.IconPath.GetString());
  CString type;
  type.Format(L"%d", m_record.SoftType);
  e->setAttribute(L"SoftType", type.GetString());
  e->setAttribute(L"SoftName", m_record.SoftName.GetString());
  parent->appendChild(e);
}

void COwnSoft_SoftInfo::SetIconPath(const CString& name) {
  CString folder = m_record.SoftType == kUserSoftType ? GetOwnIconDir() : GetSysIconDir();
  // A catalogue icon that has not arrived (yet) shows the default picture until it does.
  const bool catalogue = m_record.SoftType != kUserSoftType;
  if (EndsWithIco(name)) {
    if (catalogue && !IsExistingFile(folder + name)) ShowIcon(kDefaultIcon, kDefaultIcon);
    else ShowIcon(folder + name, folder + name);
    return;
  }
  // Any other name is a picture of the skin; a catalogue picture that only the icon folder
  // holds (a ".png" icon of the catalogue) is shown from there.
  if (CPaintManagerUI::ResolveResourceFile(name.GetString()).IsEmpty() && IsPlainFileName(name) &&
      IsExistingFile(folder + name)) {
    ShowIcon(folder + name, folder + name);
    return;
  }
  if (catalogue && CPaintManagerUI::ResolveResourceFile(name.GetString()).IsEmpty())
    ShowIcon(kDefaultIcon, kDefaultIcon);
  else ShowIcon(name, name);
}

int COwnSoft_SoftInfo::OnClick(TNotifyUI& msg, COwnSoft_PageOpr* opr) { return COwnSoft_ItemBase::OnClick(msg, opr); }

void COwnSoft_SoftInfo::Run(TNotifyUI& msg, COwnSoft_PageOpr* opr) {
  if (msg.sType == DUI_MSGTYPE_CLICK && opr) opr->RunItem(this);
}

// ---- COwnSoft_FolderInfo ----

COwnSoft_FolderInfo::~COwnSoft_FolderInfo() {
  for (COwnSoft_ItemBase* child : m_arrChildren) delete child;
  m_arrChildren.RemoveAll();
}

int COwnSoft_FolderInfo::LoadFromXml(IXMLDOMDocument* doc, IXMLDOMNode* element) {
  SetName(GetXmlAttribute(element, L"Name"));
  for (IXMLDOMNodePtr child = FirstChildElement(element); child; child = NextSiblingElement(child)) {
    auto* item = new COwnSoft_SoftInfo(m_pOwner);
    item->LoadFromXml(doc, child);  // a program whose file is missing stays, nameless
    m_arrChildren.Add(item);
  }
  return 1;
}

void COwnSoft_FolderInfo::SaveToXml(IXMLDOMDocument* doc, IXMLDOMElement* parent) {
  IXMLDOMElementPtr e = NewElement(doc, L"FolderInfo");
  e->setAttribute(L"Name", m_strName.GetString());
  parent->appendChild(e);
  for (COwnSoft_ItemBase* child : m_arrChildren) child->SaveToXml(doc, e);
}

int COwnSoft_FolderInfo::HitTest(POINT pt, COwnSoft_ItemBase*& out, int margin) {
  if (COwnSoft_ItemBase::HitTest(pt, out, margin)) return 1;
  if (!m_bOpen) return 0;
  for (COwnSoft_ItemBase* child : m_arrChildren)
    if (child->HitTest(pt, out, margin)) return 1;
  return 0;
}

void COwnSoft_FolderInfo::AttachControl(CControlUI* tile) {
  COwnSoft_ItemBase::AttachControl(tile);
  SetIconPath(kFolderIcon);
}

void COwnSoft_FolderInfo::SetEditMode(int edit) {
  COwnSoft_ItemBase::SetEditMode(edit);
  for (COwnSoft_ItemBase* child : m_arrChildren) child->SetEditMode(edit);
}

int COwnSoft_FolderInfo::OnClick(TNotifyUI& msg, COwnSoft_PageOpr* opr) {
  if (COwnSoft_ItemBase::OnClick(msg, opr)) return 1;
  for (COwnSoft_ItemBase* child : m_arrChildren)
    if (child->OnClick(msg, opr)) return 1;
  return 0;
}

void COwnSoft_FolderInfo::Run(TNotifyUI& msg, COwnSoft_PageOpr* opr) {
  if (msg.sType != DUI_MSGTYPE_CLICK || !opr) return;
  if (m_bOpen) opr->CloseFolder(this);
  else opr->OpenFolder(this);
}

// ---- Records and names ----

CString GetDisplayName(const CDesktopSoftRecord& r) {
  if (r.SoftType == kUserSoftType) return r.SoftName;
  CStringArray parts;
  SplitString(r.Version, L".", parts);
  if (parts.GetSize() < 2) return r.SoftName;
  return r.SoftName + L" " + parts[0] + L"." + parts[1] + L"-" + r.Area;
}

CString GetDisplayName(const COwnSoft_SoftInfo* item) { return item ? GetDisplayName(item->m_record) : CString(); }

void SetSoftRecord(COwnSoft_SoftInfo* item, const CDesktopSoftRecord& record) {
  if (!item) return;
  item->m_record = record;
  item->SetName(GetDisplayName(item));
  CString path;
  if (GetSoftIconPath(path, item->m_record, item->m_pOwner ? item->m_pOwner->GetIconFetcher() : nullptr))
    item->SetIconPath(item->m_record.IconPath);
}
