/*
 * Turns skin XML into a tree of controls in two stages. Loading parses the text or file and copies
 * its elements into SkinElement records; building walks those records, makes each control, gives
 * it the manager, the tag's default attributes and then its own, builds its children and adds it
 * to its parent. Building can be repeated because it leaves the records alone, but it needs a
 * successful load first. Included skins are loaded by builders of their own, which share the
 * callback, manager and parent.
 */
#include "duilib/ui_builder.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>

#include "duilib/ui_attributes.h"
#include "duilib/ui_container.h"
#include "duilib/ui_controls.h"
#include "duilib/ui_manager.h"
#include "win32/codepage.h"

namespace DuiLib {
namespace {

// Skin names and attributes are mostly ASCII: those are widened as they are, the rest decoded.
CDuiString Wide(const char* utf8) {
  if (!utf8) return CDuiString();
  wchar_t buffer[256];
  size_t n = 0;
  for (const char* p = utf8; *p; ++p, ++n) {
    // A byte outside ASCII, or text longer than 255 characters, sends the whole string through the
    // decoder from its start.
    if (static_cast<unsigned char>(*p) >= 0x80 || n + 1 == std::size(buffer))
      return CDuiString(win32::Utf8ToWide(utf8));
    buffer[n] = static_cast<wchar_t>(*p);
  }
  buffer[n] = L'\0';
  return CDuiString(buffer);
}

bool Same(const pugi::xml_node& node, const char* name) { return std::strcmp(node.name(), name) == 0; }

constexpr int kMaxIncludeDepth = 8;

}  // namespace

CControlUI* CDialogBuilder::Create(LPCTSTR xml, LPCTSTR, IDialogBuilderCallback* callback, CPaintManagerUI* manager,
                                   CControlUI* parent) {
  // Cleared first, so that after a failed load the other Create returns null and does not build
  // the earlier skin.
  m_loaded = false;
  m_error.Empty();
  CDuiString source(xml);
  pugi::xml_parse_result result;
  if (!source.IsEmpty() && source[0] == L'<') {
    result = m_doc.load_string(win32::WideToUtf8(source.str()).c_str());
  } else {
    CDuiString file = CPaintManagerUI::ResolveResourceFile(source);
    if (file.IsEmpty()) {
      m_error = L"skin file not found: " + source;
      if (manager) manager->LogSkinProblem(L"missing skin", source, L"");
      return nullptr;
    }
    result = m_doc.load_file(win32::ToSystemPath(file.str()).c_str());
  }
  if (!result) {
    m_error = L"skin unreadable: " + source + L" (" + Wide(result.description()) + L")";
    if (manager) manager->LogSkinProblem(L"unreadable skin", source, Wide(result.description()));
    return nullptr;
  }
  m_elements.clear();
  if (pugi::xml_node root = m_doc.document_element(); Same(root, "Window")) {
    for (pugi::xml_node child : root.children()) {
      if (child.type() != pugi::node_element) continue;
      if (Same(child, "Font") || Same(child, "Image") || Same(child, "Default")) continue;
      // The first element that is not a setting starts the list, and ReadElements also takes the
      // siblings after it; Build uses those only when there is a parent.
      m_elements = ReadElements(child);
      break;
    }
  } else if (root) {
    m_elements = ReadElements(root);
  }
  m_loaded = true;
  return Create(callback, manager, parent);
}

CControlUI* CDialogBuilder::Create(IDialogBuilderCallback* callback, CPaintManagerUI* manager, CControlUI* parent) {
  if (!m_loaded) return nullptr;
  m_callback = callback;
  pugi::xml_node root = m_doc.document_element();
  // Window settings come before the controls because Build looks up the default attribute lists
  // they register.
  if (root && Same(root, "Window") && manager) ApplyWindowAttributes(root, manager);
  return Build(m_elements, parent, manager);
}

std::vector<CDialogBuilder::SkinElement> CDialogBuilder::ReadElements(const pugi::xml_node& node) {
  std::vector<SkinElement> elements;
  for (pugi::xml_node n = node; n; n = n.next_sibling()) {
    if (n.type() != pugi::node_element) continue;
    // The reference stays valid through the recursion below, which fills a vector of its own.
    SkinElement& e = elements.emplace_back();
    e.tag = Wide(n.name());
    e.make = FindStockMaker(e.tag);
    if (e.tag == L"Include") {
      e.includeSource = Wide(n.attribute("source").value());
      // A missing, zero, negative or unreadable count gives one.
      e.includeCount = std::max(1, n.attribute("count").as_int(1));
      continue;
    }
    e.attributes.reserve(static_cast<size_t>(std::distance(n.attributes_begin(), n.attributes_end())));
    for (pugi::xml_attribute a : n.attributes()) e.attributes.emplace_back(Wide(a.name()), Wide(a.value()));
    if (n.first_child()) e.children = ReadElements(n.first_child());
  }
  return elements;
}

void CDialogBuilder::ApplyWindowAttributes(const pugi::xml_node& window, CPaintManagerUI* manager) {
  for (pugi::xml_node child : window.children()) {
    if (Same(child, "Font")) {
      CDuiString name = Wide(child.attribute("name").value());
      int size = child.attribute("size").as_int(12);
      bool bold = std::strcmp(child.attribute("bold").value(), "true") == 0;
      bool underline = std::strcmp(child.attribute("underline").value(), "true") == 0;
      bool italic = std::strcmp(child.attribute("italic").value(), "true") == 0;
      // Every font takes the next index, the default one too, so font="n" counts them all.
      manager->AddFont(name, size, bold, underline, italic);
      if (std::strcmp(child.attribute("default").value(), "true") == 0)
        manager->SetDefaultFont(name, size, bold, underline, italic);
    } else if (Same(child, "Default")) {
      manager->AddDefaultAttributeList(Wide(child.attribute("name").value()), Wide(child.attribute("value").value()));
    }
  }
  for (pugi::xml_attribute a : window.attributes()) {
    CDuiString name = Wide(a.name());
    CDuiString value = Wide(a.value());
    if (name == L"size") {
      SIZE s = ParseSize(value);
      manager->SetInitSize(s.cx, s.cy);
    } else if (name == L"sizebox") manager->SetSizeBox(ParseRect(value));
    else if (name == L"caption") manager->SetCaptionRect(ParseRect(value));
    else if (name == L"roundcorner") {
      SIZE s = ParseSize(value);
      manager->SetRoundCorner(s.cx, s.cy);
    } else if (name == L"mininfo") {
      SIZE s = ParseSize(value);
      manager->SetMinInfo(s.cx, s.cy);
    } else if (name == L"maxinfo") {
      SIZE s = ParseSize(value);
      manager->SetMaxInfo(s.cx, s.cy);
    } else if (name == L"alpha") manager->SetTransparent(ParseInt(value));
    else if (name == L"bktrans") manager->SetBackgroundTransparent(ParseBool(value));
    else if (name == L"defaultfontcolor") manager->SetDefaultFontColor(ParseColor(value));
    else if (name == L"disabledfontcolor") manager->SetDefaultDisabledColor(ParseColor(value));
    else if (name == L"linkfontcolor") manager->SetDefaultLinkFontColor(ParseColor(value));
    else if (name == L"linkhoverfontcolor") manager->SetDefaultLinkHoverFontColor(ParseColor(value));
    else if (name == L"selectedcolor") manager->SetDefaultSelectedBkColor(ParseColor(value));
  }
}

CControlUI* CDialogBuilder::Build(const std::vector<SkinElement>& elements, CControlUI* parent,
                                  CPaintManagerUI* manager) {
  CControlUI* first = nullptr;
  for (const SkinElement& e : elements) {
    if (e.tag == L"Include") {
      // Guards against skins that include each other: the depth passes on to the inner builder, so
      // levels 1 to 8 are built and the ninth is reported and skipped.
      if (++m_includeDepth > kMaxIncludeDepth) {
        --m_includeDepth;
        if (manager) manager->LogSkinProblem(L"include too deep", e.includeSource, L"");
        continue;
      }
      for (int i = 0; i < e.includeCount; ++i) {
        // A separate builder is needed because loading replaces m_elements, which holds the list
        // being walked here.
        CDialogBuilder inner;
        inner.m_includeDepth = m_includeDepth;
        CControlUI* c = inner.Create(e.includeSource, nullptr, m_callback, manager, parent);
        if (!first) first = c;
      }
      --m_includeDepth;
      if (!parent) break;
      continue;
    }
    CControlUI* control = e.make ? e.make() : nullptr;
    // The callback sees a tag only when the library made no control for it.
    if (!control && m_callback) control = m_callback->CreateControl(e.tag);
    if (!control) {
      if (manager) manager->LogSkinProblem(L"unknown tag", e.tag, L"");
      continue;
    }
    if (manager) {
      // The manager is set before any attribute, since some setters need it: COptionUI::SetGroup
      // joins its group only when there is one. The defaults go first so that the skin's own
      // attributes can override them.
      control->SetManager(manager, nullptr, false);
      if (LPCTSTR defaults = manager->GetDefaultAttributeList(e.tag)) control->ApplyAttributeList(defaults);
    }
    for (const auto& [name, value] : e.attributes) control->SetAttribute(name, value);

    // Children of a control that is not a container are passed over without a report. Otherwise
    // the whole subtree is finished before the control joins its parent.
    if (!e.children.empty() && control->GetInterface(DUI_CTR_ICONTAINER)) {
      if (auto* box = static_cast<CContainerUI*>(control->GetInterface(DUI_CTR_CONTAINER)))
        box->ReserveItems(e.children.size());
      Build(e.children, control, manager);
    }
    if (parent) {
      auto* container = static_cast<IContainerUI*>(parent->GetInterface(DUI_CTR_ICONTAINER));
      if (!container || !container->Add(control)) {
        // A parent that is no container or refuses the control has not taken ownership, so it is
        // deleted here.
        delete control;
        continue;
      }
    }
    // With a parent, the returned control already belongs to the tree; without one, it is the
    // caller's to place.
    if (!first) first = control;
    if (!parent) break;  // a root element stands alone
  }
  return first;
}

}  // namespace DuiLib
