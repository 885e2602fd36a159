#pragma once
// The XML DOM of "MSXML.domdocument": the interfaces the program reads and writes its data
// files through. Each interface has the raw COM calls (HRESULT results, out parameters) and the
// wrapper calls of the #import smart pointers (results returned, failures thrown as
// _com_error): GetnodeName, GetfirstChild, GetnextSibling, Getattributes, Gettext, Getxml,
// appendChild, getNamedItem, loadXML, GetdocumentElement, createElement, setAttribute.
//
// loadXML takes text that is already decoded: a declared encoding is ignored, as it is for text
// handed over in memory. Whitespace-only text between elements is not kept.

#include "msxml/comutil.h"

namespace msxml {
struct DomNode;
}

enum DOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
};

class IXMLDOMNode;
class IXMLDOMElement;
class IXMLDOMDocument;
class IXMLDOMNamedNodeMap;
using IXMLDOMNodePtr = _com_ptr_t<IXMLDOMNode>;
using IXMLDOMElementPtr = _com_ptr_t<IXMLDOMElement>;
using IXMLDOMDocumentPtr = _com_ptr_t<IXMLDOMDocument>;
using IXMLDOMNamedNodeMapPtr = _com_ptr_t<IXMLDOMNamedNodeMap>;

class IXMLDOMNode : public IUnknown {
 public:
  static const IID& Iid();
  // raw calls
  virtual HRESULT get_nodeName(BSTR* name) = 0;
  virtual HRESULT get_nodeType(DOMNodeType* type) = 0;
  virtual HRESULT get_firstChild(IXMLDOMNode** child) = 0;
  virtual HRESULT get_nextSibling(IXMLDOMNode** sibling) = 0;
  virtual HRESULT get_parentNode(IXMLDOMNode** parent) = 0;
  virtual HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) = 0;
  virtual HRESULT get_text(BSTR* text) = 0;
  virtual HRESULT get_xml(BSTR* xml) = 0;
  virtual HRESULT raw_appendChild(IXMLDOMNode* child, IXMLDOMNode** result) = 0;
  // wrapper calls
  _bstr_t GetnodeName();
  DOMNodeType GetnodeType();
  IXMLDOMNodePtr GetfirstChild();
  IXMLDOMNodePtr GetnextSibling();
  IXMLDOMNodePtr GetparentNode();
  IXMLDOMNamedNodeMapPtr Getattributes();
  _bstr_t Gettext();
  _bstr_t Getxml();
  IXMLDOMNodePtr appendChild(IXMLDOMNode* child);
};

class IXMLDOMNamedNodeMap : public IUnknown {
 public:
  static const IID& Iid();
  virtual HRESULT raw_getNamedItem(BSTR name, IXMLDOMNode** item) = 0;
  virtual HRESULT get_length(long* length) = 0;
  virtual HRESULT get_item(long index, IXMLDOMNode** item) = 0;
  IXMLDOMNodePtr getNamedItem(const _bstr_t& name);  // null when there is no such attribute
  long Getlength();
  IXMLDOMNodePtr Getitem(long index);
};

class IXMLDOMElement : public IXMLDOMNode {
 public:
  static const IID& Iid();
  virtual HRESULT raw_setAttribute(BSTR name, VARIANT value) = 0;
  virtual HRESULT raw_getAttribute(BSTR name, VARIANT* value) = 0;
  HRESULT setAttribute(const _bstr_t& name, const _variant_t& value);
  _variant_t getAttribute(const _bstr_t& name);  // empty when there is no such attribute
};

class IXMLDOMDocument : public IXMLDOMNode {
 public:
  static const IID& Iid();
  virtual HRESULT raw_loadXML(BSTR text, VARIANT_BOOL* ok) = 0;
  virtual HRESULT get_documentElement(IXMLDOMElement** root) = 0;
  virtual HRESULT raw_createElement(BSTR name, IXMLDOMElement** element) = 0;
  VARIANT_BOOL loadXML(const _bstr_t& text);
  IXMLDOMElementPtr GetdocumentElement();
  IXMLDOMElementPtr createElement(const _bstr_t& name);
};

extern const IID IID_IXMLDOMNode;
extern const IID IID_IXMLDOMElement;
extern const IID IID_IXMLDOMDocument;
extern const IID IID_IXMLDOMNamedNodeMap;
extern const CLSID CLSID_DOMDocument;

namespace MSXML2 {
using ::IXMLDOMDocument;
using ::IXMLDOMDocumentPtr;
using ::IXMLDOMElement;
using ::IXMLDOMElementPtr;
using ::IXMLDOMNamedNodeMap;
using ::IXMLDOMNamedNodeMapPtr;
using ::IXMLDOMNode;
using ::IXMLDOMNodePtr;
}  // namespace MSXML2
