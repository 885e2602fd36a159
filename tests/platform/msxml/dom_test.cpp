/*
 * Drives the XML DOM through its COM-style interface: loading text, reading nodes, building a
 * tree, writing it out and moving nodes about. The tests start from an empty document made by
 * NewDocument, then fill it with loadXML or node by node. Results come back through smart
 * pointers, and an empty pointer stands for a node or attribute that is not there. The last test
 * runs its table through xmllint as well when that program can be started, so the expected
 * verdicts are checked against a second parser.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "msxml/msxml.h"
#include "tests/support/temp_home.h"
#include "win32/codepage.h"

namespace {

// The steps use EXPECT because a gtest ASSERT can stand only in a function that returns void.
IXMLDOMDocumentPtr NewDocument() {
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(L"MSXML.domdocument", &clsid), S_OK);
  IUnknown* unknown = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(OleRun(unknown), S_OK);
  IXMLDOMDocument* doc = nullptr;
  EXPECT_EQ(unknown->QueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(&doc)), S_OK);
  // QueryInterface gave doc a reference of its own, so the one held through unknown can go.
  unknown->Release();
  // With false the smart pointer takes over that reference without adding another; with true the
  // count would stay one too high and the document would never be freed.
  return IXMLDOMDocumentPtr(doc, false);
}

std::wstring Attr(const IXMLDOMNodePtr& node, const wchar_t* name) {
  IXMLDOMNodePtr a = node->Getattributes()->getNamedItem(name);
  return a ? a->Gettext().str() : L"<none>";
}

}  // namespace

TEST(Dom, ReadsDecodedTextWhateverEncodingItDeclares) {
  IXMLDOMDocumentPtr doc = NewDocument();
  // The text is already made of wide characters, so the declared GB2312 must not lead to a second
  // decoding; the Chinese attribute values would come out garbled.
  ASSERT_EQ(doc->loadXML(L"<?xml version='1.0' encoding='GB2312'?>\r\n<SoftIndex><Page>"
                         L"<SoftInfo Area=\"全国\" SoftType=\"-1000\" RunPath=\"C:\\a&amp;b.exe\"/>"
                         L"<FolderInfo Name=\"工具\"><SoftInfo SoftName=\"记事本\"/></FolderInfo>"
                         L"</Page></SoftIndex>"),
            VARIANT_TRUE);
  IXMLDOMElementPtr root = doc->GetdocumentElement();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->GetnodeName(), _bstr_t(L"SoftIndex"));
  IXMLDOMNodePtr page = root->GetfirstChild();
  IXMLDOMNodePtr soft = page->GetfirstChild();
  EXPECT_EQ(Attr(soft, L"Area"), L"全国");
  EXPECT_EQ(Attr(soft, L"RunPath"), L"C:\\a&b.exe");
  EXPECT_EQ(Attr(soft, L"Missing"), L"<none>");
  IXMLDOMNodePtr folder = soft->GetnextSibling();
  EXPECT_EQ(folder->GetnodeName(), _bstr_t(L"FolderInfo"));
  EXPECT_EQ(Attr(folder->GetfirstChild(), L"SoftName"), L"记事本");
  // FolderInfo is the last child of Page and the first SoftInfo has no children: stepping past
  // either end gives an empty pointer, not an error.
  EXPECT_FALSE(folder->GetnextSibling());
  EXPECT_FALSE(soft->GetfirstChild());
}

TEST(Dom, WritesElementsAndAttributesInOrderWithEscapes) {
  IXMLDOMDocumentPtr doc = NewDocument();
  IXMLDOMElementPtr root = doc->createElement(L"SoftIndex");
  doc->appendChild(root);
  IXMLDOMElementPtr page = doc->createElement(L"Page");
  root->appendChild(page);
  IXMLDOMElementPtr soft = doc->createElement(L"SoftInfo");
  soft->setAttribute(L"Area", L"全国");
  soft->setAttribute(L"RunPath", L"D:\\A&B \"x\" <y>.exe");
  // A numeric variant is stored as its decimal text, so -1000 is written as "-1000".
  soft->setAttribute(L"SoftType", _variant_t(-1000L));
  page->appendChild(soft);
  root->appendChild(doc->createElement(L"Page"));
  // Attributes keep the order in which they were set. In values & becomes &amp;, the quote &quot;
  // and < becomes &lt;, while > stays as it is. An element without children closes itself, and the
  // text ends in one line break.
  EXPECT_EQ(doc->Getxml().str(),
            L"<SoftIndex><Page><SoftInfo Area=\"全国\" RunPath=\"D:\\A&amp;B &quot;x&quot; &lt;y>.exe\" "
            L"SoftType=\"-1000\"/></Page><Page/></SoftIndex>\r\n");
  // What was written reads back the same.
  IXMLDOMDocumentPtr again = NewDocument();
  ASSERT_EQ(again->loadXML(doc->Getxml()), VARIANT_TRUE);
  EXPECT_EQ(again->Getxml(), doc->Getxml());
}

TEST(Dom, BadInputIsRefusedCleanly) {
  IXMLDOMDocumentPtr doc = NewDocument();
  struct Case {
    std::wstring text;
  } cases[] = {{L""}, {L"not xml"}, {L"<a><b></a>"}, {L"<?xml version='1.0'?>"}, {std::wstring(300, L'<')}, {[] {
                 // This text is well formed, with 1000 elements opened and closed in order, so its
                 // depth is the reason for the refusal.
                 std::wstring deep;
                 for (int i = 0; i < 1000; ++i) deep += L"<d>";
                 for (int i = 0; i < 1000; ++i) deep += L"</d>";
                 return deep;
               }()}};
  for (const auto& c : cases) {
    EXPECT_EQ(doc->loadXML(c.text.c_str()), VARIANT_FALSE);
    // The same document serves every case, so a refused load must also leave no root element to be
    // mistaken for a result.
    EXPECT_FALSE(doc->GetdocumentElement());
  }
  IXMLDOMNodePtr none;
  // The arrow of an empty smart pointer throws _com_error instead of following a null pointer.
  EXPECT_THROW(none->GetnodeName(), _com_error);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(L"No.Such.Thing", &clsid), CO_E_CLASSSTRING);
}

TEST(Dom, SiblingStepsFollowTheChildrenAfterNodesMoveAway) {
  IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(L"<?xml version='1.0'?><r><a/><b/><c/><d/></r>"), VARIANT_TRUE);
  IXMLDOMElementPtr root = doc->GetdocumentElement();
  IXMLDOMNodePtr a = root->GetfirstChild();
  IXMLDOMNodePtr b = a->GetnextSibling();
  IXMLDOMNodePtr c = b->GetnextSibling();
  IXMLDOMElementPtr elsewhere = doc->createElement(L"elsewhere");
  elsewhere->appendChild(b);  // every node after it moves one place up
  // Joins the names from n to its last sibling, each followed by a blank; n is a copy, so the
  // caller's pointer does not move.
  auto names = [](IXMLDOMNodePtr n) {
    std::wstring out;
    for (; n; n = n->GetnextSibling()) out += n->GetnodeName().str() + L" ";
    return out;
  };
  EXPECT_EQ(names(root->GetfirstChild()), L"a c d ");
  // c was fetched before the move, when it was the third child; it is now the second. A position
  // remembered from before would skip d.
  EXPECT_EQ(names(c), L"c d ");
  EXPECT_EQ(names(b), L"b ");
  // Appending a node that already has a parent moves it, so b leaves elsewhere and shows up once,
  // at the end.
  root->appendChild(b);
  EXPECT_EQ(names(a), L"a c d b ");
}

TEST(Dom, ManySiblingsAreWalkedInOrder) {
  // The number is large enough to expose a slow walk: if each step searched again from the first
  // child, the loop would need about 100000 * 100000 / 2, or 5 billion, steps.
  constexpr int kSiblings = 100000;
  std::wstring xml = L"<r>";
  for (int i = 0; i < kSiblings; ++i) xml += L"<s i=\"" + std::to_wstring(i) + L"\"/>";
  xml += L"</r>";
  IXMLDOMDocumentPtr doc = NewDocument();
  ASSERT_EQ(doc->loadXML(xml.c_str()), VARIANT_TRUE);
  int seen = 0;
  for (IXMLDOMNodePtr n = doc->GetdocumentElement()->GetfirstChild(); n; n = n->GetnextSibling()) {
    // Stopping at the first wrong node leaves seen as its position, which the check below then
    // reports.
    if (Attr(n, L"i") != std::to_wstring(seen)) break;
    ++seen;
  }
  EXPECT_EQ(seen, kSiblings);
}

// Documents that break the rules of XML at the top level or in an element are refused as a parse
// error, as xmllint refuses them; their well-formed neighbours still load.
TEST(Dom, MalformedDocumentsAreRefusedAsXmllintRefusesThem) {
  // The text is kept as bytes because xmllint reads it from a file unchanged, while the DOM gets
  // it widened from UTF-8. In the last row x occurs twice but on different elements, which is
  // allowed.
  struct Case {
    std::string text;
    bool wellFormed;
  } cases[] = {
      {"x<a/>", false},
      {"<a/>x", false},
      {"<a/><b/>", false},
      {"<a/><![CDATA[x]]>", false},
      {"<a/><?xml version='1.0'?>", false},
      {"<!-- note --><?xml version='1.0'?><a/>", false},
      {"<a x='1' x='2'/>", false},
      {"<a><b x='1' b='2' x='3'/></a>", false},
      {"<a>", false},
      {"</a>", false},
      {"<a/>\n", true},
      {"<?xml version='1.0'?>\n<!-- note -->\n<a/>\n<!-- end -->", true},
      {"<a/><?pi data?>", true},
      {"\xEF\xBB\xBF<?xml version='1.0'?><a/>", true},
      {"<a x='1' y='1'><a x='2'/></a>", true},
  };
  const qxtest::TempDir dir;
  const bool haveXmllint = std::system("xmllint --version >/dev/null 2>&1") == 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    IXMLDOMDocumentPtr doc = NewDocument();
    EXPECT_EQ(doc->loadXML(win32::Utf8ToWide(c.text).c_str()) == VARIANT_TRUE, c.wellFormed);
    EXPECT_EQ(static_cast<bool>(doc->GetdocumentElement()), c.wellFormed);
    if (!haveXmllint) continue;
    const auto file = dir.path() / "case.xml";
    qxtest::WriteFileBytes(file, c.text);
    // The quotes keep a path with blanks in one piece for the shell, and --noout leaves just the
    // exit status to judge by.
    EXPECT_EQ(std::system(("xmllint --noout '" + file.string() + "' 2>/dev/null").c_str()) == 0, c.wellFormed);
  }
  // The skip comes after the loop, so the DOM's own verdicts have been checked by then.
  if (!haveXmllint) GTEST_SKIP() << "xmllint is not installed: the table is not checked against it";
}
