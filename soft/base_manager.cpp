#include "soft/base_manager.h"

#include "core/general_helpers.h"

namespace {

IXMLDOMNodePtr SkipToElement(IXMLDOMNodePtr node) {
  while (node && node->GetnodeType() != NODE_ELEMENT) node = node->GetnextSibling();
  return node;
}

}  // namespace

IXMLDOMDocumentPtr CreateXmlDocument() {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(L"MSXML.domdocument", &clsid))) return nullptr;
  IUnknown* unknown = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown))) ||
      !unknown)
    return nullptr;
  IXMLDOMDocument* doc = nullptr;
  HRESULT hr = OleRun(unknown);
  if (SUCCEEDED(hr)) hr = unknown->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc));
  unknown->Release();
  if (FAILED(hr) || !doc) return nullptr;
  return IXMLDOMDocumentPtr(doc, false);
}

IXMLDOMNodePtr FirstChildElement(IXMLDOMNode* node) {
  if (!node) return nullptr;
  return SkipToElement(node->GetfirstChild());
}

IXMLDOMNodePtr NextSiblingElement(IXMLDOMNode* node) {
  if (!node) return nullptr;
  return SkipToElement(node->GetnextSibling());
}

CString ReadXmlFileText(const CString& path) {
  CString text;
  if (!ReadTextFile(path, text)) text.Empty();
  return text;
}

CString GetXmlAttribute(IXMLDOMNode* node, const wchar_t* name) {
  if (!node) return CString();
  IXMLDOMNamedNodeMapPtr attributes = node->Getattributes();
  if (!attributes) return CString();
  IXMLDOMNodePtr item = attributes->getNamedItem(name);
  if (!item) return CString();
  return CString(item->Gettext().GetBSTR());
}

CBaseManager::~CBaseManager() {
  m_pRoot = nullptr;  // the root goes before its document
  m_pDoc = nullptr;
}

void CBaseManager::LoadXmlFile() {
  for (IXMLDOMNodePtr a = FirstChildElement(m_pRoot); a; a = NextSiblingElement(a))
    for (IXMLDOMNodePtr b = FirstChildElement(a); b; b = NextSiblingElement(b))
      for (IXMLDOMNodePtr c = FirstChildElement(b); c; c = NextSiblingElement(c)) {
      }
}

int CBaseManager::OpenXmlFile(const CString& path) {
  m_strPath = path;
  return OpenXmlText(ReadXmlFileText(path));
}

int CBaseManager::OpenXmlText(const CString& text) {
  if (text.IsEmpty()) return 0;
  try {
    m_pDoc = CreateXmlDocument();
    if (!m_pDoc) return 0;
    if (m_pDoc->loadXML(text.GetString()) != VARIANT_TRUE) return 0;
    m_pRoot = m_pDoc->GetdocumentElement();
    if (!m_pRoot) return 0;
    LoadXmlFile();
    return 1;
  } catch (const _com_error&) {
    return 0;
  }
}
