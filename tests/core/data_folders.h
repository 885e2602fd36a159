#pragma once
// A temporary home with the program's data root ("<Documents>/Tovrek Files") and a temporary
// program folder, for tests of the settings files, the run log and the seeding copy.

#include <filesystem>
#include <string>

#include "core/general_helpers.h"
#include "tests/support/temp_home.h"

namespace coretest {

class DataFolders {
 public:
  DataFolders() {
    std::filesystem::create_directories(DataRoot());
    SetAppDirOverride(CString(program_.path().wstring()));
  }
  ~DataFolders() { SetAppDirOverride(CString()); }
  DataFolders(const DataFolders&) = delete;
  DataFolders& operator=(const DataFolders&) = delete;

  std::filesystem::path DataRoot() const { return home_.Documents() / "Tovrek Files"; }
  std::filesystem::path SystemIni() const { return DataRoot() / "SoftInfo" / "System.ini"; }
  std::filesystem::path RunLog() const { return DataRoot() / "boxRun.log"; }
  std::filesystem::path ProgramFolder() const { return program_.path(); }
  std::filesystem::path MsgsIni() const { return program_.path() / "SoftInfo" / "msgs.ini"; }
  const qxtest::TempHome& Home() const { return home_; }

 private:
  qxtest::TempHome home_;
  qxtest::TempDir program_;
};

}  // namespace coretest
