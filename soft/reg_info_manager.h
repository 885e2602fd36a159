#pragma once
// The detection rules of the maker's installed products: SoftInfo\RegInfo.xml of the program
// folder (UTF-16LE with a byte-order mark, or ANSI). A rule says which Uninstall subkeys belong to
// a product, where its program lies below the install folder, how its area and version are found
// and which catalogue id (SoftType) it gets. UI thread.

#include <map>

#include "mfc/carray.h"
#include "mfc/cstring.h"
#include "soft/base_manager.h"
#include "soft/desktop_pages.h"
#include "soft/soft_record.h"
#include "soft/uninstall_reader.h"

class COwnSoft_PageOpr;
class COwnSoft_SoftInfo;

class CRegInfo_Condition {
 public:
  virtual ~CRegInfo_Condition() = default;

  int m_nKind = 0;  // 0 never matches, 1 area condition, 2 name condition
  CString m_strText;
  int m_nSoftID = 0;
  CString m_strSoftName;  // kind 2: replaces the rule's product name
};

class CRegInfo {
 public:
  CRegInfo() = default;
  CRegInfo(const CRegInfo&) = delete;
  CRegInfo& operator=(const CRegInfo&) = delete;
  virtual ~CRegInfo();  // deletes the conditions

  CString Name;      // subkey pattern: its text before the first "*" must occur in the subkey name
  CString SoftName;  // product name given to the record
  CString AreaMode;  // "1": area from an INI file below the install folder; else "全国"
  CString Area;      // AreaMode 1: "<ini path>|||<section>|||<key>"
  CString VerMode;   // "1" ProductVersion, "2" FileVersion of a VerInfo file; else the Inno version
  CString VerInfo;   // file paths below the install folder, separated by "|||"
  CString RunExe;    // program file path, appended to the install folder
  int SoftID = 0;
  CArray<CRegInfo_Condition*, CRegInfo_Condition*> m_arrConditions;
};

// The ordered map of DetectInstalled: RunPath to the record of the first rule that gave it.
using CDetectedSoftMap = std::map<CString, CDesktopSoftRecord>;

class CRegInfoManager : public CBaseManager {
 public:
  ~CRegInfoManager() override;  // deletes the rules
  void ParseNode(IXMLDOMNode* element) override;
  void LoadXmlFile() override;

  // Opens the program folder's SoftInfo\RegInfo.xml: 1 when it was read.
  int LoadRules();

  // Every rule on every entry of both registry views; the records whose program file exists.
  void DetectInstalled(CDetectedSoftMap& out);
  void DetectInstalled(const CUninstallMap& entries, CDetectedSoftMap& out);
  // New program items (owned by the caller) for the products of `entries` not yet on the desktop.
  int DetectNewProducts(COwnSoft_PageOpr* opr, const CUninstallMap& entries, COwnSoftItemList& out);
  // The first rule whose SoftID is `softType` or that has a condition with it; null otherwise.
  const CRegInfo* FindRuleForSoft(int softType) const;

  CArray<CRegInfo*, CRegInfo*> m_arrRules;
};

// The record a rule makes of an entry when it matches (pattern, area, version, RunPath and
// conditions); false when it does not match. An empty pattern matches nothing.
bool MatchRule(const CRegInfo& rule, const CString& subKey, const CDesktopSoftRecord& entry, CDesktopSoftRecord& out);
CString GetRuleArea(const CRegInfo& rule, const CDesktopSoftRecord& entry);
CString GetRuleVersion(const CRegInfo& rule, const CDesktopSoftRecord& entry);
void ApplyRuleConditions(const CRegInfo& rule, const CString& subKey, CDesktopSoftRecord& record);

// Puts the rules behind the desktop's detection peer (the first build and the update check).
void InstallDetectionRules();
