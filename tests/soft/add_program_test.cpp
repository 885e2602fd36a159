// Adding programs with the add button: which files are taken, what a shortcut stands for, the
// icon made for it, and what is refused, with nothing half-added.
#include <sys/stat.h>

#include "core/icon_cache.h"
#include "soft/desktop_programs.h"
#include "soft/own_soft_tab_page.h"
#include "tests/soft/desktop_fixture.h"
#include "tests/soft/prompt_script.h"
#include "tests/support/lnk_writer.h"

namespace softtest {
namespace {

// Starts each test with a window and one empty, visible desktop page. `prompts_` supplies the
// chosen files in `chosen` and collects the messages shown in `told`, so AddProgram runs without a
// user.
class AddProgram : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    MakeWindow();
    MakePage();
    opr().AddPage();
    opr().ShowPage(0);
  }
  COwnSoft_PageOpr& opr() { return page_->GetPageOpr(); }
  std::string File(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = programs_.path() / name;
    qxtest::WriteFileBytes(p, bytes);
    return p.string();
  }
  std::vector<std::string> DesktopNames() { return Names(opr().m_arrPages[0]); }

  PromptScript prompts_;
};

TEST_F(AddProgram, ProgramsAndShortcutsAreTakenAndEverythingElseIsRefusedWithItsReason) {
  const std::string pe = qxtest::ReadFileBytes(std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe/icon_png.exe");
  // A real program file with an icon, saved with an upper-case extension to show that case does
  // not matter.
  const std::string setup = File("setup.EXE", pe);
  const std::string readme = File("readme.txt", "text");
  const std::string script = File("tool", "#!/bin/sh\n");
  // With no extension to go by, the execute bit is what separates this script from "notes".
  chmod(script.c_str(), 0755);
  const std::string plain = File("notes", "not a program");  // no execute bit
  std::filesystem::create_directories(programs_.path() / "folder.exe");
  const std::string fifo = (programs_.path() / "pipe.exe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string loop = (programs_.path() / "loop.exe").string();
  // The link points to itself, so following it fails although the name exists.
  std::filesystem::create_symlink(loop, loop);
  const std::string locked = File("locked.exe", pe);
  // Mode 0 takes away all read access, but not from root.
  chmod(locked.c_str(), 0);
  qxtest::LnkSpec toSetup;
  toSetup.localBasePath = setup;
  // Refers to the same setup.EXE, so adding it after the program must count as a duplicate.
  const std::string again = File("again.lnk", qxtest::WriteLnk(toSetup));
  qxtest::LnkSpec dangling;
  dangling.localBasePath = (programs_.path() / "missing.exe").string();
  const std::string broken = File("broken.lnk", qxtest::WriteLnk(dangling));

  const std::string kFormat = "该文件格式不支持，现只支持软件程序图标.";
  const std::string kUnreadable = "无法读取该程序文件，没有添加。";
  // `told` is empty when the file must be taken without a message. The order matters: `setup` has
  // to be added before `again` and the second `setup` can be refused as already there.
  struct Case {
    std::string chosen, told;
  } cases[] = {
      {setup, ""},
      {readme, kFormat},
      {script, ""},
      {plain, kFormat},
      {(programs_.path() / "folder.exe").string(), kUnreadable},
      {fifo, kUnreadable},  // looked at, never opened: a FIFO would wait for a writer
      {loop, kUnreadable},
      {again, "软件图标已存在!"},  // the same program through a shortcut
      {setup, "软件图标已存在!"},
      {broken, kUnreadable},
  };
  const bool root = geteuid() == 0;
  for (const auto& c : cases) {
    // Cleared on every pass, so that each comparison sees the messages of one file only.
    prompts_.told.clear();
    prompts_.chosen = {c.chosen};
    page_->AddProgram();
    EXPECT_EQ(prompts_.told, c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told})
        << c.chosen;
  }
  // Root could read the locked file, so this case has a meaning only for an ordinary user.
  if (!root) {
    prompts_.told.clear();
    prompts_.chosen = {locked};
    page_->AddProgram();
    EXPECT_EQ(prompts_.told, std::vector<std::string>{kUnreadable});
  }
  // Of all the files tried, just the two accepted ones are on the page, under their names without
  // extension; no refused file left an entry.
  EXPECT_EQ(DesktopNames(), (std::vector<std::string>{"setup", "tool"}));
  auto items = opr().m_arrPages[0]->GetItems();
  auto* added = static_cast<COwnSoft_SoftInfo*>(items[0]);
  EXPECT_EQ(added->m_record.SoftType, kUserSoftType);
  EXPECT_EQ(U(added->m_record.RunPath), setup);
  // The extracted picture is named after the entry: "setup" gives setup.ico in the program's own
  // icon folder.
  EXPECT_EQ(U(added->m_record.IconPath), "setup.ico");
  EXPECT_TRUE(std::filesystem::exists(win32::ToSystemPath(GetOwnIconFilePath(L"setup.ico").GetString())));
  // A program without an icon shows the skin's picture.
  EXPECT_EQ(U(static_cast<COwnSoft_SoftInfo*>(items[1])->m_record.IconPath), "SoftLogIcon.png");
  prompts_.chosen.clear();
  page_->AddProgram();  // cancelled: nothing
  EXPECT_EQ(DesktopNames().size(), 2u);
}

TEST_F(AddProgram, AShortcutGivesItsTargetAndItsIconFileUnderItsOwnName) {
  // Just two bytes, so no icon can come from the target and it has to come from the shortcut's
  // icon file.
  const std::string target = File("a.exe", "MZ");
  const std::string ico = qxtest::ReadFileBytes(std::filesystem::path(QX_SOURCE_DIR) / "tests/data/pe/full.ico");
  const std::string icon = File("a.ico", ico);
  qxtest::LnkSpec spec;
  spec.localBasePath = target;
  // Widens byte by byte, which is right for ASCII paths only.
  spec.iconLocation = std::u16string(icon.begin(), icon.end());
  const std::string shortcut = File("b.lnk", qxtest::WriteLnk(spec));
  prompts_.chosen = {shortcut};
  page_->AddProgram();
  ASSERT_EQ(DesktopNames(), std::vector<std::string>{"b"});
  auto* item = static_cast<COwnSoft_SoftInfo*>(opr().m_arrPages[0]->GetItems()[0]);
  EXPECT_EQ(U(item->m_record.RunPath), target);
  // Named after the shortcut `b`, not after the target or the icon file, which are both called
  // `a`.
  EXPECT_EQ(U(item->m_record.IconPath), "b.ico");
  // The icon file is taken over byte for byte, not converted.
  EXPECT_EQ(qxtest::ReadFileBytes(win32::ToSystemPath(GetOwnIconFilePath(L"b.ico").GetString())), ico);
  // The desktop file holds it once.
  COwnSoft_PageOpr fresh;
  // A new object loads the saved desktop, so the check covers what was written to disk and not the
  // page still in memory.
  fresh.m_pContainer = window_->desktop;
  ASSERT_EQ(fresh.LoadSoftIndex(), 1);
  EXPECT_EQ(Names(fresh.m_arrPages[0]), std::vector<std::string>{"b"});
}

}  // namespace
}  // namespace softtest
