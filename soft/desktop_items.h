#pragma once
// The items of the own-software desktop: a program (COwnSoft_SoftInfo) or a folder of programs
// (COwnSoft_FolderInfo), each shown by one tile built from "OwnSoft_SoftButton.xml" whose
// children are, by index, the main button (text, tooltip and icon), the delete badge and the
// update badge.
//
// Ownership: an item owns its tile. The tile sits in at most one holder (a row's tile holder or
// an open folder's panel; both are created with automatic destruction off), which the item
// remembers; deleting the item takes the tile out of its holder and destroys it. A folder owns
// its children. UI thread only.

#include "duilib/UIlib.h"
#include "mfc/carray.h"
#include "msxml/msxml.h"
#include "soft/soft_record.h"

class COwnSoft_PageOpr;

class COwnSoft_ItemBase {
 public:
  enum Kind { kProgram = 1, kFolder = 2 };

  COwnSoft_ItemBase(int kind, COwnSoft_PageOpr* owner) : m_nKind(kind), m_pOwner(owner) {}
  COwnSoft_ItemBase(const COwnSoft_ItemBase&) = delete;
  COwnSoft_ItemBase& operator=(const COwnSoft_ItemBase&) = delete;
  // Clears the owner's marks of this item (selection, open folder, drop target) and destroys the tile.
  virtual ~COwnSoft_ItemBase();

  virtual int LoadFromXml(IXMLDOMDocument* doc, IXMLDOMNode* element) { return 0; }
  virtual void SaveToXml(IXMLDOMDocument* doc, IXMLDOMElement* parent) {}
  // 1 and this item when its visible tile, grown by `margin` on every side, holds the point.
  virtual int HitTest(POINT pt, COwnSoft_ItemBase*& out, int margin);
  virtual void AttachControl(DuiLib::CControlUI* tile);
  // Keeps and shows the name unchanged.
  virtual void SetIconPath(const CString& name);
  virtual void SetEditMode(int edit);
  // 1 when the notification came from this item's tile and was handled.
  virtual int OnClick(DuiLib::TNotifyUI& msg, COwnSoft_PageOpr* opr);
  virtual void Run(DuiLib::TNotifyUI& msg, COwnSoft_PageOpr* opr) {}

  bool IsFolder() const { return m_nKind == kFolder; }
  // The tile's parts by index; null without a tile.
  DuiLib::CButtonExUI* GetMainButton() const;
  DuiLib::CControlUI* GetDeleteBadge() const;
  DuiLib::CControlUI* GetUpdateBadge() const;
  // The name on the tile and in its tooltip.
  void SetName(const CString& name);
  // Shows the icon on the main button and keeps it as the shown and full icon path.
  void ShowIcon(const CString& shown, const CString& fullPath);

  // Tile placement (used by the page operator).
  DuiLib::CContainerUI* GetTileHolder() const { return m_pTileHolder; }
  void PutTileInto(DuiLib::CContainerUI* holder);  // out of the old holder (kept), into this one
  void DetachTile();                               // out of its holder, kept
  void DestroyTile();                              // out of its holder and destroyed

  int m_nKind;
  DuiLib::CControlUI* m_pTile = nullptr;
  CString m_strName;
  CString m_strShownIcon;
  CString m_strIconFullPath;
  int m_bUpdate = 0;
  int m_bEditMode = 0;
  COwnSoft_PageOpr* m_pOwner;

 private:
  DuiLib::CContainerUI* m_pTileHolder = nullptr;
};

class COwnSoft_SoftInfo : public COwnSoft_ItemBase {
 public:
  // The skin picture a catalogue product shows while its own icon is missing.
  static constexpr const wchar_t* kDefaultIcon = L"SoftLogIcon.png";

  explicit COwnSoft_SoftInfo(COwnSoft_PageOpr* owner) : COwnSoft_ItemBase(kProgram, owner) {}
  ~COwnSoft_SoftInfo() override = default;

  // Reads the attributes; 0 (and nothing else set) when the program file is missing.
  int LoadFromXml(IXMLDOMDocument* doc, IXMLDOMNode* element) override;
  void SaveToXml(IXMLDOMDocument* doc, IXMLDOMElement* parent) override;
  // An ".ico" name is joined to the OwnIcon folder (SoftType -1000) or the SysIcon folder; any
  // other name is a skin picture and used unchanged.
  void SetIconPath(const CString& name) override;
  int OnClick(DuiLib::TNotifyUI& msg, COwnSoft_PageOpr* opr) override;
  void Run(DuiLib::TNotifyUI& msg, COwnSoft_PageOpr* opr) override;

  CDesktopSoftRecord m_record;
};

class COwnSoft_FolderInfo : public COwnSoft_ItemBase {
 public:
  static constexpr const wchar_t* kFolderIcon = L"OwnSoft_Folder.png";

  explicit COwnSoft_FolderInfo(COwnSoft_PageOpr* owner) : COwnSoft_ItemBase(kFolder, owner) {}
  ~COwnSoft_FolderInfo() override;  // deletes the children

  int LoadFromXml(IXMLDOMDocument* doc, IXMLDOMNode* element) override;
  void SaveToXml(IXMLDOMDocument* doc, IXMLDOMElement* parent) override;
  int HitTest(POINT pt, COwnSoft_ItemBase*& out, int margin) override;
  void AttachControl(DuiLib::CControlUI* tile) override;
  void SetEditMode(int edit) override;
  int OnClick(DuiLib::TNotifyUI& msg, COwnSoft_PageOpr* opr) override;
  // A "click" opens the folder when closed and closes it when open.
  void Run(DuiLib::TNotifyUI& msg, COwnSoft_PageOpr* opr) override;

  CArray<COwnSoft_ItemBase*, COwnSoft_ItemBase*> m_arrChildren;
  int m_bOpen = 0;
};

// Copies the record into the program item, names it (display-name rule) and, when the catalogue
// icon look-up succeeds, shows the icon.
void SetSoftRecord(COwnSoft_SoftInfo* item, const CDesktopSoftRecord& record);
// SoftName for SoftType -1000 or a version with fewer than two parts; else
// "SoftName <p1>.<p2>-Area".
CString GetDisplayName(const COwnSoft_SoftInfo* item);
CString GetDisplayName(const CDesktopSoftRecord& record);
