// Every test of this program runs with HOME in a temporary folder, so the run log the upload
// writes never reaches the user's own folders.
#include "tests/support/temp_home.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class TemporaryHome : public ::testing::Environment {
 public:
  void SetUp() override { home_ = std::make_unique<qxtest::TempHome>(); }
  void TearDown() override { home_.reset(); }

 private:
  std::unique_ptr<qxtest::TempHome> home_;
};

[[maybe_unused]] ::testing::Environment* const kHome = ::testing::AddGlobalTestEnvironment(new TemporaryHome);

}  // namespace
