// SoftInfo\SoftIndex.xml: the exact bytes of a save, round trips, the load limits, the encodings
// read back, bad files, and saves that are interrupted.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "net/categorys_list.h"
#include "soft/detection_peer.h"
#include "tests/soft/desktop_fixture.h"
#include "win32/files.h"

namespace softtest {
namespace {

namespace fs = std::filesystem;

// Takes a UTF-8 literal of this source to the bytes the file has on disk, by way of wide text and
// the ANSI code page. The tests count on that code page being GBK: the save test compares against
// this result and also decodes the file with iconv -f GBK.
std::string Gbk(const std::string& utf8) { return win32::WideToAnsi(win32::Utf8ToWide(utf8)); }

// Runs a command line and returns its standard output (and whether it exited with 0).
std::string RunCommand(const std::string& command, bool& ok) {
  std::string out;
  // The shell runs the command, so callers can use quotes and redirections such as 2>&1. If it
  // cannot be started, the result is empty text with ok false.
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    ok = false;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // pclose gives the wait status, which is 0 only for a normal exit with code 0. A tool that is
  // not installed makes the shell exit with 127, so it reads as a failure too.
  ok = pclose(p) == 0;
  return out;
}

std::string Escaped(const std::string& s) {  // attribute text as the DOM writes it
  std::string out;
  // One pass over the source characters, so the ampersand of an inserted entity is not escaped a
  // second time. The greater-than sign and the apostrophe stay as they are, because both are legal
  // inside a double-quoted value. Going byte by byte is sound for UTF-8, where the bytes of a
  // Chinese character are all 0x80 or above.
  for (char c : s) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

class SoftIndex : public DesktopTest {
 protected:
  // Page 0: a user's program with every special character, a folder with a catalogue product;
  // page 1: empty but with a row.
  void BuildSample() {
    // The ASSERT lines below return from this function only; gtest then marks the test as failed,
    // but the caller goes on.
    MakeWindow();
    COwnSoft_SimPage* page = opr_->AddPage();
    COwnSoftItemList items, none;
    items.Add(NewProgram("A&<>\"'全国"));
    // The second argument is the number of children to make. With 0 the folder starts empty, and
    // the product added below is its only child.
    COwnSoft_FolderInfo* folder = NewFolder("文件夹&<>\"'", 0);
    auto* product = NewProgram("产品", 1001);
    product->m_record.Version = L"9.5.2.1";
    product->m_record.Area = W("全国");
    folder->m_arrChildren.Add(product);
    items.Add(folder);
    ASSERT_EQ(opr_->FlowItems(page, items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
    ASSERT_NE(opr_->AddPage()->AddRow(), nullptr);
  }
};

TEST_F(SoftIndex, SaveWritesTheExactFileOutsideReadersAccept) {
  BuildSample();
  opr_->SaveSoftIndex();
  // The run path is built from the program's name, so it holds the same special characters. That
  // is why both paths pass through Escaped in the expected text.
  std::string a = U(Program("A&<>\"'全国")), b = U(Program("产品"));
  // The expected text fixes the details an outside reader could depend on: a prolog in single
  // quotes, the attribute order from Area to SoftName, no breaks between elements, a short form
  // for the page without items, and one CR LF at the end. The user's own program has type -1000
  // and an empty Area and Version.
  std::string want =
      "<?xml version='1.0' encoding='GB2312'?><SoftIndex><Page>"
      "<SoftInfo Area=\"\" Version=\"\" RunPath=\"" +
      Escaped(a) +
      "\" IconPath=\"SoftLogIcon.png\" SoftType=\"-1000\" SoftName=\"A&amp;&lt;>&quot;'全国\"/>"
      "<FolderInfo Name=\"文件夹&amp;&lt;>&quot;'\"><SoftInfo Area=\"全国\" Version=\"9.5.2.1\" RunPath=\"" +
      Escaped(b) +
      "\" IconPath=\"SoftLogIcon.png\" SoftType=\"1001\" SoftName=\"产品\"/></FolderInfo>"
      "</Page><Page/></SoftIndex>\r\n";
  std::string bytes = qxtest::ReadFileBytes(SoftIndexFile());
  EXPECT_EQ(bytes, Gbk(want));
  bool ok = false;
  // A second parser has to accept the file, not just the one the desktop uses. Only the exit
  // status is used here.
  RunCommand("xmllint --noout '" + SoftIndexFile().string() + "' 2>&1", ok);
  EXPECT_TRUE(ok) << "xmllint refused the file";
  // The byte comparison above would still pass if both sides had lost a character in the same
  // conversion. Decoding with another tool and comparing with the UTF-8 text shows such a loss.
  std::string utf8 = RunCommand("iconv -f GBK -t UTF-8 '" + SoftIndexFile().string() + "'", ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(utf8, want);
}

// The name starts with U+0E01, and 0x0E01 is 3585, the number looked for in the file. Written as a
// plain question mark the character would be lost for good, and so would the run path that
// contains it.
TEST_F(SoftIndex, ACharacterWithoutAGbkFormSurvivesAsAReference) {
  MakeWindow();
  COwnSoft_SimPage* page = opr_->AddPage();
  COwnSoftItemList items, none;
  items.Add(NewProgram("ก程序"));
  ASSERT_EQ(opr_->FlowItems(page, items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  opr_->SaveSoftIndex();
  std::string bytes = qxtest::ReadFileBytes(SoftIndexFile());
  EXPECT_NE(bytes.find("&#3585;"), std::string::npos);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '?'), 2) << "only the prolog's question marks";
  // The new operator is constructed before the assignment destroys the old one, and Init runs
  // after both. The page therefore comes from the file and not from objects left in memory.
  opr_ = std::make_unique<COwnSoft_PageOpr>();
  ASSERT_EQ(opr_->Init(window_->desktop), 1);
  ASSERT_EQ(opr_->m_arrPages.GetSize(), 1);
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"ก程序"}));
}

TEST_F(SoftIndex, RoundTripKeepsPagesItemsAndFolderChildrenInOrder) {
  MakeWindow();
  COwnSoft_SimPage* first = opr_->AddPage();
  COwnSoftItemList items, none;
  for (int i = 0; i < 7; ++i) items.Add(NewProgram("a" + std::to_string(i)));
  // Seven programs and a folder put in at index 2 give a0, a1, f, a2 to a6, eight items in all.
  // The folder sits between programs so that a loader which grouped folders apart would change the
  // order.
  items.InsertAt(2, NewFolder("f", 3));
  ASSERT_EQ(opr_->FlowItems(first, items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  COwnSoft_SimPage* second = opr_->AddPage();
  COwnSoftItemList more;
  more.Add(NewProgram("b0"));
  ASSERT_EQ(opr_->FlowItems(second, more, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  // There is no explicit save in this test. The flag is set by hand so that the destructor's save,
  // the one under test, takes place on pages that were not loaded through Init.
  opr_->m_bInitialised = true;
  opr_.reset();  // the operator saves as it goes away
  opr_ = std::make_unique<COwnSoft_PageOpr>();
  ASSERT_EQ(opr_->Init(window_->desktop), 1);
  ASSERT_EQ(opr_->m_arrPages.GetSize(), 2);
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"a0", "a1", "f", "a2", "a3", "a4", "a5", "a6"}));
  // Eight items make one row of five and one of three.
  EXPECT_EQ(opr_->m_arrPages[0]->m_arrRows.GetSize(), 2);  // rows are formed again in fives
  EXPECT_EQ(opr_->m_arrPages[0]->m_arrRows[0]->m_arrItems.GetSize(), 5);
  auto* folder = static_cast<COwnSoft_FolderInfo*>(opr_->m_arrPages[0]->GetItems()[2]);
  ASSERT_TRUE(folder->IsFolder());
  ASSERT_EQ(folder->m_arrChildren.GetSize(), 3);
  // The children are numbered from 0, so the last of the three is f_2. Finding it at index 2 shows
  // that their order was kept.
  EXPECT_EQ(U(folder->m_arrChildren[2]->m_strName), "f_2");
  EXPECT_EQ(Names(opr_->m_arrPages[1]), (std::vector<std::string>{"b0"}));
  EXPECT_EQ(opr_->m_nCurPage, 0);
}

TEST_F(SoftIndex, LoadLimitsAndTheRulesForEachElement) {
  MakeWindow();
  // Both paths lie in the programs folder, but gone.exe is never created, so it stands for a
  // program that was removed after the last save.
  std::string a = U(Program("a")), gone = U(W(programs_.path().string() + "/gone.exe"));
  // Values go into the XML without escaping, so callers must pass text free of quotes, ampersands
  // and angle brackets.
  auto soft = [](const std::string& run, const std::string& name, const std::string& type = "-1000") {
    return "<SoftInfo Area=\"全国\" Version=\"9\" RunPath=\"" + run + "\" IconPath=\"Demo.ICO\" SoftType=\"" + type +
           "\" SoftName=\"" + name + "\"/>";
  };
  std::string xml = "<?xml version='1.0' encoding='GB2312'?><SoftIndex><Page>";
  for (int i = 0; i < 17; ++i) xml += soft(a, "n" + std::to_string(i));  // 17: the first 15 stay
  // This page has four elements: a program whose file is gone, a folder holding such a program, a
  // program with no SoftType or IconPath, and one whose SoftType is not a number. Three of them
  // become items.
  xml += "</Page><Page>" + soft(gone, "missing") + "<Folder Name=\"夹\">" + soft(gone, "inner") + "</Folder>" +
         "<SoftInfo RunPath=\"" + a + "\" Version=\"9.5\" Area=\"全国\" SoftName=\"X\"/>" + soft(a, "Y", "abc") +
         "</Page>";
  for (int i = 0; i < 14; ++i) xml += "<Page/>";  // 16 pages in all: 14 are read
  xml += "</SoftIndex>";
  // The file is written before the old operator is destroyed by the next line. The test thus
  // relies on that operator not saving as it goes, since a save would replace this text.
  qxtest::WriteFileBytes(SoftIndexFile(), Gbk(xml));
  opr_ = std::make_unique<COwnSoft_PageOpr>();
  ASSERT_EQ(opr_->Init(window_->desktop), 1);
  ASSERT_EQ(opr_->m_arrPages.GetSize(), 14);
  EXPECT_EQ(opr_->m_arrPages[0]->GetItemCount(), 15);
  std::vector<COwnSoft_ItemBase*> second = opr_->m_arrPages[1]->GetItems();
  ASSERT_EQ(second.size(), 3u);        // the missing program is dropped at the top level
  ASSERT_TRUE(second[0]->IsFolder());  // any other element name is a folder
  auto* folder = static_cast<COwnSoft_FolderInfo*>(second[0]);
  EXPECT_EQ(U(folder->m_strName), "夹");
  ASSERT_EQ(folder->m_arrChildren.GetSize(), 1);  // kept inside a folder, without a name
  EXPECT_EQ(U(folder->m_arrChildren[0]->m_strName), "");
  // A missing SoftType reads as catalogue product 0: named from Version and Area.
  auto* x = static_cast<COwnSoft_SoftInfo*>(second[1]);
  EXPECT_EQ(x->m_record.SoftType, 0);
  // The shown name is SoftName, a space, the version, a dash and the area. A record of type -1000
  // keeps its plain name, as the round trip test shows.
  EXPECT_EQ(U(x->m_strName), "X 9.5-全国");
  EXPECT_EQ(static_cast<COwnSoft_SoftInfo*>(second[2])->m_record.SoftType, 0);  // "abc"
  EXPECT_EQ(opr_->m_arrPages[2]->GetItemCount(), 0);
  EXPECT_EQ(opr_->m_arrPages[2]->m_arrRows.GetSize(), 1);  // an empty page keeps its row
}

TEST_F(SoftIndex, Utf16WithAMarkIsReadToo) {
  MakeWindow();
  std::string a = U(Program("统计"));
  std::wstring xml = win32::Utf8ToWide(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><SoftIndex><Page><SoftInfo Area=\"全国\" "
      "Version=\"1\" RunPath=\"" +
      a + "\" IconPath=\"x.png\" SoftType=\"-1000\" SoftName=\"统计\"/></Page></SoftIndex>");
  // FF FE is the little-endian byte-order mark, and the text after it is in the same byte order.
  // The mark and the encoding named in the prolog agree.
  qxtest::WriteFileBytes(SoftIndexFile(), "\xFF\xFE" + win32::WideToUtf16Le(xml));
  opr_ = std::make_unique<COwnSoft_PageOpr>();
  // The container is set by hand and LoadSoftIndex is called directly. Init would fall back to
  // detection when a file cannot be read, and that could hide a failed load.
  opr_->m_pContainer = window_->desktop;
  ASSERT_EQ(opr_->LoadSoftIndex(), 1);
  ASSERT_EQ(opr_->m_arrPages.GetSize(), 1);
  EXPECT_EQ(Names(opr_->m_arrPages[0]), (std::vector<std::string>{"统计"}));
}

TEST_F(SoftIndex, AFileThatDoesNotParseIsKeptAsideAndTheDesktopComesFromDetection) {
  MakeWindow();
  std::string run = U(Program("detected"));
  // The lambda replaces the real detection and captures a local by reference. It must be taken out
  // again before the test returns, which the last line does.
  GetDetectionPeer().detectInstalled = [&](std::vector<CDesktopSoftRecord>& out) {
    CDesktopSoftRecord r;
    r.SoftName = L"detected";
    r.SoftType = 1001;
    r.RunPath = W(run);
    r.Version = L"1.2.3.4";
    r.Area = W("全国");
    out.push_back(r);
  };
  const std::vector<std::string> detected{"detected 1.2-全国"};
  struct Case {
    const char* what;
    std::string bytes;
    bool keptAside;
    // The item names expected on the single page; an empty list means that the page is there but
    // has no items.
    std::vector<std::string> names;
  } cases[] = {
      {"truncated", "<?xml version='1.0' encoding='GB2312'?><SoftIndex><Page><SoftInfo Area=", true, detected},
      {"not XML", "\x01\x02garbage", true, detected},
      {"empty", "", false, detected},
      // An external entity is never fetched: the document has a root and no pages.
      {"hostile", "<!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><a>&x;</a>", false, {}},
  };
  for (const auto& c : cases) {
    // A copy left by the case before would make the check for a kept file pass or fail wrongly, so
    // each case starts without one.
    fs::remove(SoftIndexFile().string() + ".bak");
    qxtest::WriteFileBytes(SoftIndexFile(), c.bytes);
    opr_ = std::make_unique<COwnSoft_PageOpr>();
    // Init reports success for all four inputs: a bad file must not keep the desktop from
    // starting.
    ASSERT_EQ(opr_->Init(window_->desktop), 1) << c.what;
    ASSERT_EQ(opr_->m_arrPages.GetSize(), 1) << c.what;
    EXPECT_EQ(Names(opr_->m_arrPages[0]), c.names) << c.what;
    EXPECT_EQ(fs::exists(SoftIndexFile().string() + ".bak"), c.keptAside) << c.what;
    if (c.keptAside) {
      EXPECT_EQ(qxtest::ReadFileBytes(SoftIndexFile().string() + ".bak"), c.bytes) << c.what;
    }
    // Destroying the operator runs the exit save. The check after it looks in the saved file for
    // the start of an account line, which would be there if the entity had been read from disk and
    // carried along.
    opr_.reset();
    EXPECT_EQ(qxtest::ReadFileBytes(SoftIndexFile()).find("root:"), std::string::npos) << c.what;
  }
  GetDetectionPeer().detectInstalled = nullptr;
}

// The hook is told the name of a file step and returns an errno value to make that step fail, or 0
// to let it proceed. Comparing as std::string compares the text and not the pointers.
int FailRename(const char* step) { return std::string(step) == "rename" ? EIO : 0; }

TEST_F(SoftIndex, AFailedOrKilledSaveLeavesTheOldFileWhole) {
  BuildSample();
  opr_->SaveSoftIndex();
  const std::string before = qxtest::ReadFileBytes(SoftIndexFile());
  COwnSoftItemList items, none;
  items.Add(NewProgram("later"));
  ASSERT_EQ(opr_->FlowItems(opr_->m_arrPages[1], items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  // The hook is in place for one save only. The item added above makes the new content differ from
  // the old, so an unchanged file proves that the failed save did not reach it.
  win32::SetFileFaultHook(&FailRename);
  opr_->SaveSoftIndex();
  win32::SetFileFaultHook(nullptr);
  EXPECT_EQ(qxtest::ReadFileBytes(SoftIndexFile()), before);
  int leftovers = 0;
  // Each entry other than the index itself adds 1, so any stray file in the folder fails the test
  // whatever its name.
  for (const auto& e : fs::directory_iterator(SoftIndexFile().parent_path()))
    leftovers += e.path().filename() != "SoftIndex.xml";
  EXPECT_EQ(leftovers, 0) << "no temporary file stays behind";

  // A child process saves a large desktop over and over and is killed in the middle.
  for (int i = 0; i < 12; ++i) {
    COwnSoft_SimPage* page = opr_->AddPage();
    COwnSoftItemList full;
    for (int k = 0; k < 15; ++k) full.Add(NewProgram("k" + std::to_string(i) + "_" + std::to_string(k)));
    ASSERT_EQ(opr_->FlowItems(page, full, none, COwnSoft_PageOpr::kFlowGrowing), 1);
  }
  // The parent saves the same desktop first. Each complete save of the child then gives identical
  // bytes, so any difference at the end can only come from a save that was cut short.
  opr_->SaveSoftIndex();
  const std::string large = qxtest::ReadFileBytes(SoftIndexFile());
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    // The loop has no exit, so the child never returns into gtest and never runs the destructors
    // it inherited from the parent.
    for (int n = 0;; ++n) {
      opr_->SaveSoftIndex();
      // The byte is sent after the third save, so the parent does not kill a child that has yet to
      // start saving. The odd cast quiets the compiler about the unused result.
      if (n == 2) (void)!write(pipeFds[1], "x", 1);
    }
  }
  // With its own write end closed, the parent's read returns 0 if the child dies early, where it
  // would otherwise block forever.
  close(pipeFds[1]);
  char c;
  ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
  usleep(3000);
  kill(child, SIGKILL);
  int status = 0;
  // Waiting for the child before reading the file makes sure that nothing is still writing to it.
  waitpid(child, &status, 0);
  close(pipeFds[0]);
  EXPECT_EQ(qxtest::ReadFileBytes(SoftIndexFile()), large);
}

// The catalogue holds products 1001..1004; 1002 names its icon in Chinese, which is neither a
// skin picture nor in the icon folder.
void AddCatalogueWithAChineseIconName() {
  // The list belongs to a process-wide object. Products hang two levels down, below a first and a
  // second category, and the filled branch is attached last.
  CQXCategorysList& list = CInterface2Net::GetInstance()->GetCategorysList();
  auto* first = new CQXCategorysList::CQXCategorysInfo;
  auto* second = new CQXCategorysList::CQXSecondCategoryInfo;
  for (int id = 1001; id <= 1004; ++id) {
    auto* s = new CQXCategorysList::CQX_SimSoftInfo;
    s->id = id;
    s->ico = id == 1002 ? W("图标.png") : W("p" + std::to_string(id) + ".ico");
    second->m_arrSoft.Add(s);
  }
  first->m_arrSecond.Add(second);
  list.m_arrCategory.Add(first);
}

TEST_F(SoftIndex, AChineseIconNameKeepsTheDesktopWholeOverManyStarts) {
  AddCatalogueWithAChineseIconName();
  // This file has line breaks and indentation between its elements. The count of four below also
  // shows that such white space does not turn into items.
  std::string xml = "<?xml version='1.0' encoding='GB2312'?>\n<SoftIndex>\n  <Page>\n";
  for (int id = 1001; id <= 1004; ++id)
    xml += "    <SoftInfo Area=\"全国\" Version=\"1\" RunPath=\"" + U(Program("p" + std::to_string(id))) +
           "\" IconPath=\"old.ico\" SoftType=\"" + std::to_string(id) + "\" SoftName=\"产品\"/>\n";
  xml += "  </Page>\n</SoftIndex>\n";
  qxtest::WriteFileBytes(SoftIndexFile(), Gbk(xml));
  // Each round reads what the exit save of the round before wrote. An item lost in any load or
  // save would bring the count below 4 in the next round.
  for (int start = 0; start < 3; ++start) {
    MakeWindow();
    opr_ = std::make_unique<COwnSoft_PageOpr>();
    ASSERT_EQ(opr_->Init(window_->desktop), 1) << start;
    ASSERT_EQ(opr_->m_arrPages.GetSize(), 1) << start;
    EXPECT_EQ(opr_->m_arrPages[0]->GetItemCount(), 4) << start;
    // The operator goes before the window, because it was given that window's desktop at Init.
    opr_.reset();  // the exit save
    DestroyWindow(window_->GetHWND());
  }
}

TEST_F(SoftIndex, AnExceptionThatUnwindsTheDesktopLeavesItsFileAsItWas) {
  MakeWindow();
  std::string xml =
      "<?xml version='1.0' encoding='GB2312'?>\n<SoftIndex>\n <Page>\n  <SoftInfo Area=\"\" Version=\"\" "
      "RunPath=\"" +
      U(Program("a")) +
      "\" IconPath=\"x.ico\" SoftType=\"-1000\" SoftName=\"a\"/>\n"
      " </Page>\n</SoftIndex>\n";
  qxtest::WriteFileBytes(SoftIndexFile(), Gbk(xml));
  try {
    // The operator is local to the try block, so the throw destroys it while the stack unwinds.
    // That is the situation in which its destructor must not save.
    COwnSoft_PageOpr desktop;
    ASSERT_EQ(desktop.Init(window_->desktop), 1);
    COwnSoftItemList items, none;
    // The items already on the page are passed again together with the new one. Memory then holds
    // two programs and the file one.
    for (COwnSoft_ItemBase* item : desktop.m_arrPages[0]->GetItems()) items.Add(item);
    items.Add(NewProgram("later"));
    ASSERT_EQ(desktop.FlowItems(desktop.m_arrPages[0], items, none, COwnSoft_PageOpr::kFlowGrowing), 1);
    throw std::runtime_error("unexpected");
  } catch (const std::runtime_error&) {
  }
  // The text has line breaks that the saver would not write, so even a save of unchanged items
  // would be noticed here.
  EXPECT_EQ(qxtest::ReadFileBytes(SoftIndexFile()), Gbk(xml));
}

}  // namespace
}  // namespace softtest
