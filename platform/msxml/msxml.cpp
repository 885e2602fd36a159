/*
 * Keeps an XML document in memory and serves it through COM-style interfaces, with pugixml doing
 * the parsing. The data is a tree of DomNode records, and the COM objects are thin handles that
 * share ownership of the node they stand for. Text enters through raw_loadXML, which parses it,
 * checks its top level and copies it with Convert; it leaves through get_xml and get_text, which
 * walk the tree with Serialize and CollectText. The calls at the end build on the raw ones: they
 * throw on failure and take over the references and strings handed out. A caller starts with
 * CLSIDFromProgID and CoCreateInstance and gets an empty document.
 */
#include "msxml/msxml.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

#include "win32/codepage.h"

namespace msxml {

// One record serves every node kind, and `kind` decides which fields matter: elements use name,
// attributes and children, while text, CDATA and comments carry their content in `value`.
struct DomNode {
  DOMNodeType kind = NODE_ELEMENT;
  std::wstring name;
  std::wstring value;                                             // text, comment, attribute value
  std::vector<std::pair<std::wstring, std::wstring>> attributes;  // in insertion order
  std::vector<std::shared_ptr<DomNode>> children;
  // Weak, because the parent already owns its children and a strong link back would form a cycle
  // that is never freed. A handle to a child therefore does not keep the parent alive, and lock()
  // gives null once the parent is gone.
  std::weak_ptr<DomNode> parent;
  // Where the node stood in its parent's children when it was put there: a step to a sibling
  // looks there first, so walking N siblings costs N steps, not N² (a removal before it only
  // makes the next step search once).
  size_t indexInParent = 0;
};

// The position of `node` among its parent's children, found through its hint.
std::optional<size_t> IndexInParent(DomNode& node, const std::vector<std::shared_ptr<DomNode>>& siblings) {
  // The hint is checked against the list before it is believed, so a stale one costs time but
  // never gives a wrong answer. With children a, b, c and a removed, b still says 1; slot 1 now
  // holds c, so the search finds b at 0 and stores that.
  if (node.indexInParent < siblings.size() && siblings[node.indexInParent].get() == &node) return node.indexInParent;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i].get() == &node) {
      node.indexInParent = i;
      return i;
    }
  return std::nullopt;
}

// Does not detach the child from an earlier parent; raw_appendChild does that first. The hint must
// be read from size() before push_back, while it still equals the slot the child is about to take.
void AppendChild(const std::shared_ptr<DomNode>& parent, const std::shared_ptr<DomNode>& child) {
  child->parent = parent;
  child->indexInParent = parent->children.size();
  parent->children.push_back(child);
}

}  // namespace msxml

using msxml::DomNode;

// A const at namespace scope is normally private to its source file. The extern declarations in
// the header, seen first, are what give these definitions external linkage.
const IID IID_IXMLDOMNode = {0x2933BF80, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IID_IXMLDOMElement = {0x2933BF86, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IID_IXMLDOMDocument = {0x2933BF81, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const IID IID_IXMLDOMNamedNodeMap = {0x2933BF83, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};
const CLSID CLSID_DOMDocument = {0x2933BF90, 0x7B36, 0x11D2, {0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60}};

const IID& IXMLDOMNode::Iid() { return IID_IXMLDOMNode; }
const IID& IXMLDOMElement::Iid() { return IID_IXMLDOMElement; }
const IID& IXMLDOMDocument::Iid() { return IID_IXMLDOMDocument; }
const IID& IXMLDOMNamedNodeMap::Iid() { return IID_IXMLDOMNamedNodeMap; }

namespace {

// Serialize, CollectText and the release of a DomNode tree each go one call deeper per level, so
// the limit bounds their stack use for parsed text. Convert applies it: the root element counts as
// level 1, so 256 nested elements pass and a 257th makes the load fail.
constexpr size_t kMaxDepth = 256;  // deeper documents are refused rather than walked recursively

// Appends to `out` and escapes only what the context needs: `>` in text, the double quote in
// attributes, `&` and `<` in both. For example a>"b" becomes a&gt;"b" as text and a>&quot;b&quot;
// as an attribute value, which Serialize always puts in double quotes.
void Escape(std::wstring& out, const std::wstring& text, bool attribute) {
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>':
        if (attribute) out += c;
        else out += L"&gt;";
        break;
      case L'"':
        if (attribute) out += L"&quot;";
        else out += c;
        break;
      default: out += c;
    }
  }
}

// Appends the markup of the node and everything below it to `out`, recursing once per level. No
// indentation is added, since whitespace inside an element would become part of its text.
void Serialize(const DomNode& n, std::wstring& out) {
  switch (n.kind) {
    case NODE_TEXT: Escape(out, n.value, false); return;
    case NODE_CDATA_SECTION: out += L"<![CDATA[" + n.value + L"]]>"; return;
    case NODE_COMMENT: out += L"<!--" + n.value + L"-->"; return;
    case NODE_PROCESSING_INSTRUCTION: out += L"<?" + n.name + (n.value.empty() ? L"" : L" " + n.value) + L"?>"; return;
    case NODE_DOCUMENT:
      for (const auto& c : n.children) {
        Serialize(*c, out);
        // Line breaks go only between the top-level nodes and after the last one, where they are
        // not part of any element's content.
        out += L"\r\n";
      }
      return;
    default: break;
  }
  out += L'<';
  out += n.name;
  for (const auto& [name, value] : n.attributes) {
    out += L' ';
    out += name;
    out += L"=\"";
    Escape(out, value, true);
    out += L'"';
  }
  // An element without children is written in the short form, so `<a></a>` loaded and written
  // again comes out as `<a/>`.
  if (n.children.empty()) {
    out += L"/>";
    return;
  }
  out += L'>';
  for (const auto& c : n.children) Serialize(*c, out);
  out += L"</" + n.name + L'>';
}

// Joins text and CDATA in document order with nothing between the pieces, so `<a>x<b>y</b>z</a>`
// gives xyz. Comments and processing instructions add nothing.
void CollectText(const DomNode& n, std::wstring& out) {
  if (n.kind == NODE_TEXT || n.kind == NODE_CDATA_SECTION) out += n.value;
  for (const auto& c : n.children) CollectText(*c, out);
}

// Strips whitespace from both ends only; runs inside the string stay. A string of nothing but
// whitespace leaves b equal to e and gives an empty result.
std::wstring Trimmed(std::wstring s) {
  size_t b = 0;
  while (b < s.size() && std::iswspace(s[b])) ++b;
  size_t e = s.size();
  while (e > b && std::iswspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::wstring Wide(const char* utf8) { return win32::Utf8ToWide(utf8 ? utf8 : ""); }

// Whether the top level of a parsed document is what XML allows: one root element, no text or
// CDATA beside it, and at most one declaration, standing before any other markup of `source`.
bool WellFormedTopLevel(const pugi::xml_document& parsed, std::string_view source) {
  // The parser runs in fragment mode and accepts any mix of top-level nodes, so the count of root
  // elements has to be checked here.
  int elements = 0;
  int declarations = 0;
  for (pugi::xml_node c : parsed.children()) {
    switch (c.type()) {
      case pugi::node_element: ++elements; break;
      case pugi::node_declaration: ++declarations; break;
      case pugi::node_pcdata:
      case pugi::node_cdata: return false;
      default: break;
    }
  }
  if (elements != 1 || declarations > 1) return false;
  if (declarations == 0) return true;
  // A byte order mark may stand before the declaration and is stepped over before the position is
  // tested.
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);
  // Always finds something, because one element was counted above; compare would throw if `start`
  // were npos. Blanks before the declaration are tolerated.
  const size_t start = source.find_first_not_of(" \t\r\n");
  // The character after `<?xml` must be a blank. Otherwise a leading `<?xml-stylesheet ...?>`
  // would pass for the declaration when the real one comes after it.
  return source.compare(start, 5, "<?xml") == 0 && start + 5 < source.size() &&
         std::strchr(" \t\r\n", source[start + 5]) != nullptr;
}

// Compares every pair of names, since pugixml keeps repeated attributes without an error. Names
// are compared whole, prefix included, so p:id and q:id count as different.
bool HasRepeatedAttribute(const pugi::xml_node& element) {
  for (pugi::xml_attribute a : element.attributes())
    for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute())
      if (std::strcmp(a.name(), b.name()) == 0) return true;
  return false;
}

// Copies a parsed tree into DOM nodes without recursion. False when it is too deep or an
// element names one attribute twice.
bool Convert(const pugi::xml_node& from, const std::shared_ptr<DomNode>& to) {
  struct Step {
    pugi::xml_node source;
    std::shared_ptr<DomNode> target;
    size_t depth;
  };
  std::vector<Step> work{{from, to, 0}};
  while (!work.empty()) {
    // Copied out before pop_back, because the entry is gone afterwards and later push_back calls
    // may move the storage.
    Step s = work.back();
    work.pop_back();
    if (s.depth > kMaxDepth) return false;
    std::vector<Step> children;
    for (pugi::xml_node c : s.source.children()) {
      auto n = std::make_shared<DomNode>();
      switch (c.type()) {
        case pugi::node_element:
          n->kind = NODE_ELEMENT;
          n->name = Wide(c.name());
          // Returning from the middle of the copy is fine for ownership, as the nodes made so far
          // belong to their shared_ptr parents.
          if (HasRepeatedAttribute(c)) return false;
          for (pugi::xml_attribute a : c.attributes()) n->attributes.emplace_back(Wide(a.name()), Wide(a.value()));
          children.push_back(Step{c, n, s.depth + 1});
          break;
        case pugi::node_pcdata:
          n->kind = NODE_TEXT;
          n->name = L"#text";
          n->value = Wide(c.value());
          break;
        case pugi::node_cdata:
          n->kind = NODE_CDATA_SECTION;
          n->name = L"#cdata-section";
          n->value = Wide(c.value());
          break;
        case pugi::node_comment:
          n->kind = NODE_COMMENT;
          n->name = L"#comment";
          n->value = Wide(c.value());
          break;
        case pugi::node_pi:
          n->kind = NODE_PROCESSING_INSTRUCTION;
          n->name = Wide(c.name());
          n->value = Wide(c.value());
          break;
        // Other node types, the xml declaration among them, are left out: `continue` skips the
        // AppendChild below.
        default: continue;
      }
      AppendChild(s.target, n);
    }
    // Pushed in reverse so that the first child is popped first and elements are visited in
    // document order. The tree does not depend on this, since every step fills only its own
    // target.
    for (auto it = children.rbegin(); it != children.rend(); ++it) work.push_back(*it);
  }
  return true;
}

// Passes the length explicitly, so the string is not cut at an embedded null character. The result
// belongs to the caller, who must free it or hand it to TakeBstr.
BSTR Bstr(const std::wstring& s) { return SysAllocStringLen(s.data(), static_cast<UINT>(s.size())); }

IXMLDOMNode* NodeObjectFor(const std::shared_ptr<DomNode>& node);

// The node calls, shared by elements, other nodes and the document.
template <class Interface>
class NodeObject : public ComRefCounted<Interface> {
 public:
  explicit NodeObject(std::shared_ptr<DomNode> node) : node_(std::move(node)) {}
  const std::shared_ptr<DomNode>& node() const { return node_; }

  HRESULT get_nodeName(BSTR* name) override {
    if (!name) return E_POINTER;
    // The document record has no name of its own, so the fixed DOM name is supplied here.
    const wchar_t* fixed = node_->kind == NODE_DOCUMENT ? L"#document" : nullptr;
    *name = Bstr(fixed ? fixed : node_->name);
    return S_OK;
  }
  HRESULT get_nodeType(DOMNodeType* type) override {
    if (!type) return E_POINTER;
    *type = node_->kind;
    return S_OK;
  }
  HRESULT get_firstChild(IXMLDOMNode** child) override {
    if (!child) return E_POINTER;
    *child = node_->children.empty() ? nullptr : NodeObjectFor(node_->children.front());
    return *child ? S_OK : S_FALSE;
  }
  HRESULT get_nextSibling(IXMLDOMNode** sibling) override {
    if (!sibling) return E_POINTER;
    *sibling = nullptr;
    auto parent = node_->parent.lock();
    if (!parent) return S_FALSE;
    const auto& list = parent->children;
    const std::optional<size_t> at = IndexInParent(*node_, list);
    // The last child has no next sibling: in a list of 3, position 2 gives 2 + 1 >= 3. `at` is
    // empty when the parent no longer lists the node.
    if (!at || *at + 1 >= list.size()) return S_FALSE;
    *sibling = NodeObjectFor(list[*at + 1]);
    return S_OK;
  }
  HRESULT get_parentNode(IXMLDOMNode** parent) override {
    if (!parent) return E_POINTER;
    auto p = node_->parent.lock();
    *parent = p ? NodeObjectFor(p) : nullptr;
    return *parent ? S_OK : S_FALSE;
  }
  HRESULT get_attributes(IXMLDOMNamedNodeMap** attributes) override;
  HRESULT get_text(BSTR* text) override {
    if (!text) return E_POINTER;
    // An attribute keeps its text in `value`, which CollectText would not pick up, and it is
    // returned untrimmed, unlike the text of other nodes.
    if (node_->kind == NODE_ATTRIBUTE) {
      *text = Bstr(node_->value);
      return S_OK;
    }
    std::wstring all;
    CollectText(*node_, all);
    *text = Bstr(Trimmed(all));
    return S_OK;
  }
  HRESULT get_xml(BSTR* xml) override {
    if (!xml) return E_POINTER;
    std::wstring out;
    Serialize(*node_, out);
    *xml = Bstr(out);
    return S_OK;
  }
  HRESULT raw_appendChild(IXMLDOMNode* child, IXMLDOMNode** result) override;

 protected:
  std::shared_ptr<DomNode> node_;
};

std::shared_ptr<DomNode> NodeOf(IXMLDOMNode* object);

template <class Interface>
HRESULT NodeObject<Interface>::raw_appendChild(IXMLDOMNode* child, IXMLDOMNode** result) {
  std::shared_ptr<DomNode> c = NodeOf(child);
  if (!c || c->kind == NODE_DOCUMENT || c->kind == NODE_ATTRIBUTE) return E_INVALIDARG;
  if (node_->kind != NODE_ELEMENT && node_->kind != NODE_DOCUMENT) return E_FAIL;
  // Starts at this node itself, so appending a node to itself is refused too. Without the walk a
  // cycle of shared_ptr links could arise, and the recursive functions would never end on it.
  for (auto p = node_; p; p = p->parent.lock())
    if (p == c) return E_INVALIDARG;  // a node cannot hold its own ancestor
  if (node_->kind == NODE_DOCUMENT && c->kind == NODE_ELEMENT)
    for (const auto& existing : node_->children)
      if (existing->kind == NODE_ELEMENT) return E_FAIL;  // one root element only
  // Detaching has to come before AppendChild, also when the old parent is this very node.
  // Appending a to its own parent [a, b, c] first leaves [b, c], then puts a at index 2; in the
  // other order the erase would remove both entries. The local `c` keeps the node alive in
  // between.
  if (auto old = c->parent.lock()) {
    auto& list = old->children;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  }
  AppendChild(node_, c);
  if (result) {
    // The result is the same object that came in, so it needs a second reference for the caller to
    // release.
    child->AddRef();
    *result = child;
  }
  return S_OK;
}

// Despite its name this object stands for every node kind but the document created by
// DocumentObject; NodeObjectFor also uses it for text, comments and parents, and get_item for
// attributes. Code must look at the node's kind, not at the class.
class ElementObject : public NodeObject<IXMLDOMElement> {
 public:
  using NodeObject::NodeObject;
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IXMLDOMNode) *out = static_cast<IXMLDOMNode*>(this);
    else if (iid == IID_IXMLDOMElement && node_->kind == NODE_ELEMENT) *out = static_cast<IXMLDOMElement*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT raw_setAttribute(BSTR name, VARIANT value) override {
    if (!name || !*name || node_->kind != NODE_ELEMENT) return E_INVALIDARG;
    std::wstring text = VariantText(value);
    // An existing attribute is overwritten in place and keeps its position, so the order in the
    // written XML stays stable; a new one goes to the end. Names are compared case-sensitively.
    for (auto& [n, v] : node_->attributes)
      if (n == name) {
        v = text;
        return S_OK;
      }
    node_->attributes.emplace_back(name, text);
    return S_OK;
  }
  HRESULT raw_getAttribute(BSTR name, VARIANT* value) override {
    if (!name || !value) return E_POINTER;
    for (auto& [n, v] : node_->attributes)
      if (n == name) {
        *value = _variant_t(v);
        return S_OK;
      }
    *value = VARIANT{};
    return S_FALSE;
  }
};

class DocumentObject : public NodeObject<IXMLDOMDocument> {
 public:
  DocumentObject() : NodeObject(MakeDocument()) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IXMLDOMNode) *out = static_cast<IXMLDOMNode*>(this);
    else if (iid == IID_IXMLDOMDocument) *out = static_cast<IXMLDOMDocument*>(this);
    else return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  // Malformed text is not an error result: it gives S_FALSE and sets `ok` to VARIANT_FALSE, so
  // loadXML returns false instead of throwing.
  HRESULT raw_loadXML(BSTR text, VARIANT_BOOL* ok) override {
    if (ok) *ok = VARIANT_FALSE;
    // The old content goes before anything is parsed, so a failed load, or a null text, leaves an
    // empty document and not the previous one.
    node_->children.clear();
    if (!text) return S_FALSE;
    std::string utf8 = win32::WideToUtf8(text);
    pugi::xml_document parsed;
    // The text is already decoded: whatever encoding it declares is not applied again. It is read
    // as a fragment so that text and elements beside the root are seen, and then refused.
    pugi::xml_parse_result r = parsed.load_buffer(
        utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_pi | pugi::parse_declaration | pugi::parse_fragment,
        pugi::encoding_utf8);
    // The order matters: Convert runs only once the top level is accepted. It writes straight into
    // the live document, so a failure halfway has to be cleared again below.
    if (!r || !WellFormedTopLevel(parsed, utf8) || !Convert(parsed, node_)) {
      node_->children.clear();
      return S_FALSE;
    }
    // The xml declaration is not a node of the document.
    auto& list = node_->children;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::shared_ptr<DomNode>& n) {
                                return n->kind == NODE_PROCESSING_INSTRUCTION && n->name == L"xml";
                              }),
               list.end());
    if (ok) *ok = VARIANT_TRUE;
    return S_OK;
  }
  HRESULT get_documentElement(IXMLDOMElement** root) override {
    if (!root) return E_POINTER;
    *root = nullptr;
    // Searches for the element because processing instructions may stand before the root.
    for (const auto& c : node_->children)
      if (c->kind == NODE_ELEMENT) {
        *root = new ElementObject(c);
        return S_OK;
      }
    return S_FALSE;
  }
  HRESULT raw_createElement(BSTR name, IXMLDOMElement** element) override {
    if (!element) return E_POINTER;
    *element = nullptr;
    if (!name || !*name) return E_INVALIDARG;
    // The new element has no parent and is owned only by the returned object. It joins the
    // document when raw_appendChild puts it somewhere, and vanishes with its last reference if
    // that never happens.
    auto n = std::make_shared<DomNode>();
    n->kind = NODE_ELEMENT;
    n->name = name;
    *element = new ElementObject(n);
    return S_OK;
  }

 private:
  static std::shared_ptr<DomNode> MakeDocument() {
    auto d = std::make_shared<DomNode>();
    d->kind = NODE_DOCUMENT;
    return d;
  }
};

// A live view of the element's attributes: it shares the DomNode, so length and items follow later
// setAttribute calls, and it keeps the element alive for as long as the map is held.
class AttributeMapObject : public ComRefCounted<IXMLDOMNamedNodeMap> {
 public:
  explicit AttributeMapObject(std::shared_ptr<DomNode> owner) : owner_(std::move(owner)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!(iid == IID_IUnknown || iid == IID_IXMLDOMNamedNodeMap)) return E_NOINTERFACE;
    *out = static_cast<IXMLDOMNamedNodeMap*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT raw_getNamedItem(BSTR name, IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (!name) return S_FALSE;
    for (size_t i = 0; i < owner_->attributes.size(); ++i)
      if (owner_->attributes[i].first == name) return get_item(static_cast<long>(i), item);
    return S_FALSE;
  }
  HRESULT get_length(long* length) override {
    if (!length) return E_POINTER;
    *length = static_cast<long>(owner_->attributes.size());
    return S_OK;
  }
  HRESULT get_item(long index, IXMLDOMNode** item) override {
    if (!item) return E_POINTER;
    *item = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= owner_->attributes.size()) return S_FALSE;
    // Attributes are stored as plain pairs, so a node is built for each request. It is a copy
    // without a parent: later changes to the element do not show in it, and its parent and sibling
    // calls give S_FALSE.
    auto a = std::make_shared<DomNode>();
    a->kind = NODE_ATTRIBUTE;
    a->name = owner_->attributes[static_cast<size_t>(index)].first;
    a->value = owner_->attributes[static_cast<size_t>(index)].second;
    *item = new ElementObject(a);
    return S_OK;
  }

 private:
  std::shared_ptr<DomNode> owner_;
};

template <class Interface>
HRESULT NodeObject<Interface>::get_attributes(IXMLDOMNamedNodeMap** attributes) {
  if (!attributes) return E_POINTER;
  *attributes = node_->kind == NODE_ELEMENT ? new AttributeMapObject(node_) : nullptr;
  return *attributes ? S_OK : S_FALSE;
}

// Makes a new object on every call, so two handles to one node are different pointers. To tell
// whether they mean the same node, compare what NodeOf returns.
IXMLDOMNode* NodeObjectFor(const std::shared_ptr<DomNode>& node) {
  return static_cast<IXMLDOMNode*>(static_cast<IXMLDOMElement*>(new ElementObject(node)));
}

// Gets from an interface pointer back to the tree record. An object of another implementation
// matches neither cast and gives null, which raw_appendChild reports as E_INVALIDARG.
std::shared_ptr<DomNode> NodeOf(IXMLDOMNode* object) {
  if (!object) return nullptr;
  if (auto* e = dynamic_cast<ElementObject*>(object)) return e->node();
  if (auto* d = dynamic_cast<DocumentObject*>(object)) return d->node();
  return nullptr;
}

template <class T>
_com_ptr_t<T> Take(T* raw) {
  return _com_ptr_t<T>(raw, false);
}

// Throws only for failure codes. S_FALSE counts as success, so "no such node" reaches the caller
// of the wrappers as a null pointer, not as an exception.
void Check(HRESULT hr) {
  if (FAILED(hr)) _com_issue_error(hr);
}

_bstr_t TakeBstr(BSTR b) { return _bstr_t(b, false); }

}  // namespace

HRESULT CLSIDFromProgID(LPCWSTR progId, CLSID* out) {
  if (!progId || !out) return E_POINTER;
  std::wstring id(progId);
  // The names are matched without regard to case, so MSXML2.DOMDocument finds the same class as
  // the lower-case spelling.
  for (auto& c : id) c = static_cast<wchar_t>(std::towlower(c));
  if (id == L"msxml.domdocument" || id == L"msxml2.domdocument" || id == L"msxml2.domdocument.6.0" ||
      id == L"microsoft.xmldom") {
    *out = CLSID_DOMDocument;
    return S_OK;
  }
  return CO_E_CLASSSTRING;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown*, DWORD, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(clsid == CLSID_DOMDocument)) return REGDB_E_CLASSNOTREG;
  auto* doc = new DocumentObject;
  HRESULT hr = doc->QueryInterface(iid, out);
  // Gives up the reference that came with `new`. After a successful QueryInterface the caller's
  // reference remains; after a failed one the object is destroyed here.
  doc->Release();
  return hr;
}

_bstr_t IXMLDOMNode::GetnodeName() {
  BSTR b = nullptr;
  Check(get_nodeName(&b));
  return TakeBstr(b);
}
DOMNodeType IXMLDOMNode::GetnodeType() {
  DOMNodeType t = NODE_INVALID;
  Check(get_nodeType(&t));
  return t;
}
IXMLDOMNodePtr IXMLDOMNode::GetfirstChild() {
  IXMLDOMNode* p = nullptr;
  Check(get_firstChild(&p));
  return Take(p);
}
IXMLDOMNodePtr IXMLDOMNode::GetnextSibling() {
  IXMLDOMNode* p = nullptr;
  Check(get_nextSibling(&p));
  return Take(p);
}
IXMLDOMNodePtr IXMLDOMNode::GetparentNode() {
  IXMLDOMNode* p = nullptr;
  Check(get_parentNode(&p));
  return Take(p);
}
IXMLDOMNamedNodeMapPtr IXMLDOMNode::Getattributes() {
  IXMLDOMNamedNodeMap* p = nullptr;
  Check(get_attributes(&p));
  return Take(p);
}
_bstr_t IXMLDOMNode::Gettext() {
  BSTR b = nullptr;
  Check(get_text(&b));
  return TakeBstr(b);
}
_bstr_t IXMLDOMNode::Getxml() {
  BSTR b = nullptr;
  Check(get_xml(&b));
  return TakeBstr(b);
}
IXMLDOMNodePtr IXMLDOMNode::appendChild(IXMLDOMNode* child) {
  IXMLDOMNode* p = nullptr;
  Check(raw_appendChild(child, &p));
  return Take(p);
}

IXMLDOMNodePtr IXMLDOMNamedNodeMap::getNamedItem(const _bstr_t& name) {
  IXMLDOMNode* p = nullptr;
  // The const_cast only satisfies the raw signature; raw_getNamedItem compares the name and does
  // not write to it.
  Check(raw_getNamedItem(const_cast<BSTR>(name.GetBSTR()), &p));
  return Take(p);
}
long IXMLDOMNamedNodeMap::Getlength() {
  long n = 0;
  Check(get_length(&n));
  return n;
}
// An index outside 0 to length - 1 gives a null pointer instead of an exception, because get_item
// answers it with S_FALSE.
IXMLDOMNodePtr IXMLDOMNamedNodeMap::Getitem(long index) {
  IXMLDOMNode* p = nullptr;
  Check(get_item(index, &p));
  return Take(p);
}

HRESULT IXMLDOMElement::setAttribute(const _bstr_t& name, const _variant_t& value) {
  HRESULT hr = raw_setAttribute(const_cast<BSTR>(name.GetBSTR()), value);
  Check(hr);
  return hr;
}
_variant_t IXMLDOMElement::getAttribute(const _bstr_t& name) {
  VARIANT v;
  Check(raw_getAttribute(const_cast<BSTR>(name.GetBSTR()), &v));
  _variant_t out;
  static_cast<VARIANT&>(out) = v;
  return out;
}

VARIANT_BOOL IXMLDOMDocument::loadXML(const _bstr_t& text) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  Check(raw_loadXML(const_cast<BSTR>(text.GetBSTR()), &ok));
  return ok;
}
IXMLDOMElementPtr IXMLDOMDocument::GetdocumentElement() {
  IXMLDOMElement* p = nullptr;
  Check(get_documentElement(&p));
  return Take(p);
}
IXMLDOMElementPtr IXMLDOMDocument::createElement(const _bstr_t& name) {
  IXMLDOMElement* p = nullptr;
  Check(raw_createElement(const_cast<BSTR>(name.GetBSTR()), &p));
  return Take(p);
}
