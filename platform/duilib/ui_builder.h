#pragma once
// Builds a control tree from a skin: a file under the resource folder or XML text. The root
// element is <Window> with the window's attributes, its <Font>, <Image> and <Default> entries,
// then one control element that becomes the root of the tree. Tags the library does not know are
// offered to the callback; a tag nobody knows is skipped with its children and reported.
//
// A builder reads its skin once: the control elements are kept with their names and attributes
// already widened, and every Create builds from those, so building the same skin again (a list
// making thousands of items from one skin) reads no XML and converts no text.

#include <pugixml.hpp>
#include <utility>
#include <vector>

#include "duilib/ui_control.h"
#include "duilib/ui_defs.h"

namespace DuiLib {

class CDialogBuilder {
 public:
  CDialogBuilder() = default;
  // `xml` is a skin file name or XML text starting with '<'; `type` is accepted for the
  // library's call form and ignored. Null when the skin is missing or unreadable.
  CControlUI* Create(LPCTSTR xml, LPCTSTR type = nullptr, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // Builds again from the skin loaded by the last Create.
  CControlUI* Create(IDialogBuilderCallback* callback = nullptr, CPaintManagerUI* manager = nullptr,
                     CControlUI* parent = nullptr);
  const CDuiString& GetLastError() const { return m_error; }

 private:
  using Maker = CControlUI* (*)();
  // A control element of the skin, or an <Include> of another skin.
  struct SkinElement {
    CDuiString tag;
    Maker make = nullptr;  // makes the library's control of the tag; null for the callback's
    std::vector<std::pair<CDuiString, CDuiString>> attributes;  // in the skin's order
    std::vector<SkinElement> children;
    CDuiString includeSource;  // of an <Include>
    int includeCount = 1;      // of an <Include>: how many times it is built
  };

  // The elements from `node` on, siblings included.
  static std::vector<SkinElement> ReadElements(const pugi::xml_node& node);
  CControlUI* Build(const std::vector<SkinElement>& elements, CControlUI* parent, CPaintManagerUI* manager);
  void ApplyWindowAttributes(const pugi::xml_node& window, CPaintManagerUI* manager);

  pugi::xml_document m_doc;
  std::vector<SkinElement> m_elements;  // the skin's root control (and any siblings after it)
  bool m_loaded = false;
  IDialogBuilderCallback* m_callback = nullptr;
  CDuiString m_error;
  int m_includeDepth = 0;
};

}  // namespace DuiLib
