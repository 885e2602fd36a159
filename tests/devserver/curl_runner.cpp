/*
 * Runs curl as a child process with its standard output and error sent to files in a temporary
 * directory, waits for it to end, then gathers those files and the header dump into a CurlResult.
 * A file that curl did not create reads as an empty string. The reading is done before the
 * temporary directory goes out of scope.
 */
#include "curl_runner.h"

#include "tests/support/temp_home.h"

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

extern char** environ;

namespace devtest {

CurlResult RunCurl(const std::vector<std::string>& args, const std::filesystem::path& bodyFile) {
  qxtest::TempDir dir;
  const auto bodyPath = (bodyFile.empty() ? dir.path() / "body" : bodyFile).string();
  const auto headerPath = (dir.path() / "headers").string();
  const auto outPath = (dir.path() / "out").string();
  const auto errPath = (dir.path() / "err").string();

  std::vector<std::string> argv = {"curl", "-s", "-S", "-o", bodyPath, "-D", headerPath};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  // These pointers refer into argv's own strings, so argv must not change between here and the
  // spawn.
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  CurlResult result;
  if (posix_spawnp(&pid, "curl", &actions, nullptr, raw.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A curl ended by a signal gives -1, the same as one that could not be started.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  auto read = [](const std::string& p) {
    return std::filesystem::exists(p) ? qxtest::ReadFileBytes(p) : std::string();
  };
  result.out = read(outPath);
  result.err = read(errPath);
  result.headers = read(headerPath);
  if (bodyFile.empty()) result.body = read(bodyPath);
  return result;
}

}  // namespace devtest
