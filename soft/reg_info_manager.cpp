#include "soft/reg_info_manager.h"

#include <cwchar>

#include "core/general_helpers.h"
#include "core/module_version.h"
#include "core/settings.h"
#include "mfc/afxmsgbox.h"
#include "soft/desktop_items.h"
#include "soft/detection_peer.h"
#include "soft/soft_icon_path.h"

namespace {

constexpr wchar_t kNationwide[] = L"全国";

// The text before the first "*" (all of it without one).
CString PatternOf(const CString& name) {
  int star = name.Find(L'*');
  return star < 0 ? name : name.Left(star);
}

bool PatternOccursIn(const CString& name, const CString& subKey) {
  CString pattern = PatternOf(name);
  return !pattern.IsEmpty() && subKey.Find(pattern) >= 0;
}

}  // namespace

CRegInfo::~CRegInfo() {
  for (int i = 0; i < m_arrConditions.GetSize(); ++i) delete m_arrConditions[i];
}

CRegInfoManager::~CRegInfoManager() {
  for (int i = 0; i < m_arrRules.GetSize(); ++i) delete m_arrRules[i];
  m_arrRules.RemoveAll();
}

void CRegInfoManager::ParseNode(IXMLDOMNode* element) {
  auto* rule = new CRegInfo;
  rule->Name = GetXmlAttribute(element, L"Name");
  if (rule->Name.IsEmpty()) {
    delete rule;
    return;
  }
  rule->SoftName = GetXmlAttribute(element, L"SoftName");
  rule->AreaMode = GetXmlAttribute(element, L"AreaMode");
  rule->Area = GetXmlAttribute(element, L"Area");
  rule->VerMode = GetXmlAttribute(element, L"VerMode");
  rule->VerInfo = GetXmlAttribute(element, L"VerInfo");
  rule->RunExe = GetXmlAttribute(element, L"RunExe");
  rule->SoftID = static_cast<int>(std::wcstol(GetXmlAttribute(element, L"SoftID").GetString(), nullptr, 10));
  for (IXMLDOMNodePtr child = FirstChildElement(element); child; child = NextSiblingElement(child)) {
    auto* condition = new CRegInfo_Condition;
    CString area = GetXmlAttribute(child, L"Area");
    CString name = GetXmlAttribute(child, L"Name");
    if (!name.IsEmpty()) {
      condition->m_nKind = 2;
      condition->m_strText = name;
      condition->m_strSoftName = GetXmlAttribute(child, L"SoftName");
    } else if (!area.IsEmpty()) {
      condition->m_nKind = 1;
      condition->m_strText = area;
    }
    condition->m_nSoftID = static_cast<int>(std::wcstol(GetXmlAttribute(child, L"SoftID").GetString(), nullptr, 10));
    rule->m_arrConditions.Add(condition);
  }
  m_arrRules.Add(rule);
}

void CRegInfoManager::LoadXmlFile() {
  if (!m_pRoot) return;
  for (IXMLDOMNodePtr child = FirstChildElement(m_pRoot); child; child = NextSiblingElement(child)) {
    BSTR name = nullptr;
    if (FAILED(child->get_nodeName(&name)) || !name) continue;
    bool isRule = CString(name) == L"Reg";
    SysFreeString(name);
    if (isRule) ParseNode(child);
  }
}

int CRegInfoManager::LoadRules() { return OpenXmlFile(GetAppDir() + L"SoftInfo\\RegInfo.xml"); }

CString GetRuleArea(const CRegInfo& rule, const CDesktopSoftRecord& entry) {
  if (rule.AreaMode != L"1") return kNationwide;
  CStringArray parts;
  SplitString(rule.Area, L"|||", parts);
  if (parts.GetSize() != 3) {
    AfxMessageBox(CString(L"地区分解格式错误:") + rule.Area, MB_OK);
    return kNationwide;
  }
  CString value;
  // A missing file, section or key gives the nationwide area, never the reader's "error".
  if (!ReadIniString(parts[1], entry.RunPath + parts[0], value, parts[2])) return kNationwide;
  return value;
}

CString GetRuleVersion(const CRegInfo& rule, const CDesktopSoftRecord& entry) {
  if (rule.VerMode != L"1" && rule.VerMode != L"2") return entry.Version;
  const wchar_t* key = rule.VerMode == L"1" ? L"ProductVersion" : L"FileVersion";
  CStringArray parts;
  SplitString(rule.VerInfo, L"|||", parts);
  for (int i = 0; i < parts.GetSize(); ++i) {
    CString file = entry.RunPath + parts[i];
    if (!IsExistingFile(file)) continue;
    CModuleVersion version;
    if (!version.LoadVersionInfo(file)) continue;
    CString text = version.GetStringValue(key);
    text.Replace(L",", L".");
    text.Remove(L' ');
    return text;
  }
  return entry.Version;
}

void ApplyRuleConditions(const CRegInfo& rule, const CString& subKey, CDesktopSoftRecord& record) {
  for (int i = 0; i < rule.m_arrConditions.GetSize(); ++i) {
    const CRegInfo_Condition* c = rule.m_arrConditions[i];
    if (c->m_nKind == 1 && c->m_strText == record.Area) {
      record.SoftType = c->m_nSoftID;
      return;
    }
    if (c->m_nKind == 2 && PatternOccursIn(c->m_strText, subKey)) {
      record.SoftType = c->m_nSoftID;
      record.SoftName = c->m_strSoftName;
      return;
    }
  }
  record.SoftType = rule.SoftID;
}

// The record without its conditions applied (DetectNewProducts tests the desktop in between).
static bool BuildRuleRecord(const CRegInfo& rule, const CString& subKey, const CDesktopSoftRecord& entry,
                            CDesktopSoftRecord& out) {
  if (!PatternOccursIn(rule.Name, subKey)) return false;
  out = CDesktopSoftRecord();
  out.SoftName = rule.SoftName;
  out.Area = GetRuleArea(rule, entry);
  out.Version = GetRuleVersion(rule, entry);
  out.RunPath = entry.RunPath + rule.RunExe;
  out.UninstallString = entry.UninstallString;
  return true;
}

bool MatchRule(const CRegInfo& rule, const CString& subKey, const CDesktopSoftRecord& entry, CDesktopSoftRecord& out) {
  if (!BuildRuleRecord(rule, subKey, entry, out)) return false;
  ApplyRuleConditions(rule, subKey, out);
  return true;
}

void CRegInfoManager::DetectInstalled(CDetectedSoftMap& out) { DetectInstalled(ReadUninstallKeyBothViews(), out); }

void CRegInfoManager::DetectInstalled(const CUninstallMap& entries, CDetectedSoftMap& out) {
  for (const auto& [subKey, entry] : entries) {
    for (int i = 0; i < m_arrRules.GetSize(); ++i) {
      CDesktopSoftRecord record;
      if (!MatchRule(*m_arrRules[i], subKey, entry, record)) continue;
      if (IsExistingFile(record.RunPath)) out.emplace(record.RunPath, record);
    }
  }
}

int CRegInfoManager::DetectNewProducts(COwnSoft_PageOpr* opr, const CUninstallMap& entries, COwnSoftItemList& out) {
  for (const auto& [subKey, entry] : entries) {
    for (int i = 0; i < m_arrRules.GetSize(); ++i) {
      CDesktopSoftRecord record;
      if (!BuildRuleRecord(*m_arrRules[i], subKey, entry, record)) continue;
      if (opr && opr->FindByRunPath(record.RunPath)) continue;
      ApplyRuleConditions(*m_arrRules[i], subKey, record);
      if (!IsExistingFile(record.RunPath)) continue;
      if (opr && opr->HasSoftTypeVersion(record.SoftType, record.Version)) continue;
      CString icon;
      if (!GetSoftIconPath(icon, record)) continue;
      auto* item = new COwnSoft_SoftInfo(opr);
      SetSoftRecord(item, record);
      out.Add(item);
    }
  }
  return 1;
}

const CRegInfo* CRegInfoManager::FindRuleForSoft(int softType) const {
  for (int i = 0; i < m_arrRules.GetSize(); ++i) {
    const CRegInfo* rule = m_arrRules[i];
    if (rule->SoftID == softType) return rule;
    for (int k = 0; k < rule->m_arrConditions.GetSize(); ++k)
      if (rule->m_arrConditions[k]->m_nSoftID == softType) return rule;
  }
  return nullptr;
}

void InstallDetectionRules() {
  CDetectionPeer& peer = GetDetectionPeer();
  peer.detectInstalled = [](std::vector<CDesktopSoftRecord>& out) {
    CRegInfoManager rules;
    rules.LoadRules();
    CDetectedSoftMap detected;
    rules.DetectInstalled(detected);
    for (auto& [runPath, record] : detected) out.push_back(record);
  };
  peer.ruleVersion = [](int softType, const CString& installDir, const CString& fallback) {
    CRegInfoManager rules;
    rules.LoadRules();
    const CRegInfo* rule = rules.FindRuleForSoft(softType);
    if (!rule) return fallback;
    CDesktopSoftRecord entry;
    entry.RunPath = installDir;
    entry.Version = fallback;
    return GetRuleVersion(*rule, entry);
  };
}
