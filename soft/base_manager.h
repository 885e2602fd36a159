#pragma once
// CBaseManager: reads one XML data file through the "MSXML.domdocument" DOM. Derived readers
// override LoadXmlFile (walk the document into their own data) and ParseNode (one element).
// UI thread.

#include "mfc/cstring.h"
#include "msxml/msxml.h"

class CBaseManager {
 public:
  CBaseManager() = default;
  CBaseManager(const CBaseManager&) = delete;
  CBaseManager& operator=(const CBaseManager&) = delete;
  virtual ~CBaseManager();

  virtual void ParseNode(IXMLDOMNode* element) {}
  // The base walks the elements three levels deep and keeps nothing.
  virtual void LoadXmlFile();

  // Reads the file and, when its text is not empty and parses to a document with a root,
  // LoadXmlFile. 1 then, else 0. DOM errors while walking end the walk with 0; nothing throws.
  int OpenXmlFile(const CString& path);
  // The same for text in memory (its declared encoding is ignored).
  int OpenXmlText(const CString& text);

  const CString& GetPath() const { return m_strPath; }
  IXMLDOMElementPtr GetRoot() const { return m_pRoot; }

 protected:
  IXMLDOMDocumentPtr m_pDoc;
  IXMLDOMElementPtr m_pRoot;
  CString m_strPath;
};

// The whole file as text: UTF-16LE after FF FE, else ANSI; empty when unreadable.
CString ReadXmlFileText(const CString& path);
// The text of the node's attribute; empty when the node is null or has no such attribute.
CString GetXmlAttribute(IXMLDOMNode* node, const wchar_t* name);
// A new "MSXML.domdocument" (class id from the program id, all server contexts, run, then the
// document interface); null when any step fails.
IXMLDOMDocumentPtr CreateXmlDocument();
// The first element child of `node` / the next element sibling; null when there is none.
// Comments, text and processing instructions are passed over.
IXMLDOMNodePtr FirstChildElement(IXMLDOMNode* node);
IXMLDOMNodePtr NextSiblingElement(IXMLDOMNode* node);
