#include "soft/auto_update_info.h"

#include <cwchar>
#include <tuple>

#include "core/general_helpers.h"
#include "core/settings.h"

namespace {

template <class T>
void DeleteAll(CArray<T*, T*>& items) {
  for (T* item : items) delete item;
  items.RemoveAll();
}

// Decimal value as _wtoi reads it: leading digits, 0 when none.
int DecimalValue(const CString& text) { return static_cast<int>(std::wcstol(text.GetString(), nullptr, 10)); }

constexpr int kVersionLogCode = 123;

}  // namespace

CAutoUpdateXmlInfo::~CAutoUpdateXmlInfo() { DeleteAll(m_arrInfo); }

int CAutoUpdateXmlInfo::LoadAutoUpdateInfo() { return OpenXmlFile(GetAppDir() + L"SoftInfo\\AutoUpdateInfo.xml"); }

void CAutoUpdateXmlInfo::LoadXmlFile() {
  for (IXMLDOMNodePtr e = FirstChildElement(m_pRoot); e; e = NextSiblingElement(e)) ParseNode(e);
}

void CAutoUpdateXmlInfo::ParseNode(IXMLDOMNode* element) {
  auto* info = new CSimUpdateInfo;
  info->softid = DecimalValue(GetXmlAttribute(element, L"softid"));
  info->SoftName = GetXmlAttribute(element, L"SoftName");
  info->Area = GetXmlAttribute(element, L"Area");
  info->VerFilePath = GetXmlAttribute(element, L"VerFilePath");
  m_arrInfo.Add(info);
}

const CAutoUpdateXmlInfo::CSimUpdateInfo* CAutoUpdateXmlInfo::FindBySoftId(int softid) const {
  for (const auto* info : m_arrInfo)
    if (info->softid == softid) return info;
  return nullptr;
}

CCurAutoUpdateXmlInfo::~CCurAutoUpdateXmlInfo() { DeleteAll(m_arrCurInfo); }

int CCurAutoUpdateXmlInfo::LoadUpdateConfig(const CString& text) {
  int start = 0;
  while (start < text.GetLength() && (text[start] == 0xFEFF || std::iswspace(text[start]))) ++start;
  return OpenXmlText(text.Mid(start));
}

void CCurAutoUpdateXmlInfo::LoadXmlFile() {
  for (IXMLDOMNodePtr group = FirstChildElement(m_pRoot); group; group = NextSiblingElement(group))
    for (IXMLDOMNodePtr release = FirstChildElement(group); release; release = NextSiblingElement(release))
      ParseNode(release);
}

void CCurAutoUpdateXmlInfo::ParseNode(IXMLDOMNode* element) {
  if (GetXmlAttribute(element, L"UpdateMode") == L"False") return;
  auto* info = new CSimCurUpdateInfo;
  info->SoftName = GetXmlAttribute(element, L"SoftName");
  info->Area = GetXmlAttribute(element, L"Area");
  info->Ver1 = DecimalValue(GetXmlAttribute(element, L"Ver1"));
  info->Ver2 = DecimalValue(GetXmlAttribute(element, L"Ver2"));
  info->Ver3 = DecimalValue(GetXmlAttribute(element, L"Ver3"));
  info->Ver4 = DecimalValue(GetXmlAttribute(element, L"Ver4"));
  info->Ver5 = DecimalValue(GetXmlAttribute(element, L"Ver5"));
  m_arrCurInfo.Add(info);
}

int CCurAutoUpdateXmlInfo::CheckItemBase_NeedUpdate(int softType, const CString& runPath, const CString& version,
                                                    const CString& area) {
  CString dotted = version;
  dotted.Replace(L",", L".");
  CStringArray parts;
  SplitString(dotted, L".", parts);
  if (parts.GetSize() < 4) {
    CString line;
    line.Format(L"CheckItemBase_NeedUpdate,版本号规则不符合规范! %d %s %s", softType, runPath.GetString(),
                version.GetString());
    WriteRunLog(line, kVersionLogCode);
    return 0;
  }
  const int v1 = DecimalValue(parts[0]), v2 = DecimalValue(parts[1]), v3 = DecimalValue(parts[2]),
            v4 = DecimalValue(parts[3]);
  int v5 = 0;
  const CAutoUpdateXmlInfo::CSimUpdateInfo* shipped = m_shipped.FindBySoftId(softType);
  if (!shipped) return 0;
  if (!shipped->VerFilePath.IsEmpty()) {
    CStringArray pieces;
    SplitString(shipped->VerFilePath, L"|||", pieces);
    if (pieces.GetSize() < 3) return 0;
    CString iniPath = GetFileDir(runPath) + pieces[0];
    if (IsExistingFile(iniPath)) {
      CString value;
      ReadIniString(pieces[1], iniPath, value, pieces[2]);
      v5 = DecimalValue(value);
    }
  }
  for (const auto* release : m_arrCurInfo) {
    if (release->SoftName != shipped->SoftName || release->Area != area) continue;
    if (release->Ver1 != v1 || release->Ver2 != v2) continue;
    if (std::tie(release->Ver3, release->Ver4, release->Ver5) > std::tie(v3, v4, v5)) return 1;
  }
  return 0;
}
