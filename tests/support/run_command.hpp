// Runs the built command the way the host does: the executable copied into a folder of its own
// beside the exchange file, started with the given arguments, waited for.
#pragma once

#ifdef _WIN32
#error "a test that starts the command as a POSIX process goes in TOMARIGI_COMMAND_TESTS"
#endif

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace tomarigi::test {

struct CommandResult {
  int exitCode = -1;   // -1 when the command did not end normally
  std::string output;  // everything it wrote to standard output and standard error
};

// Copies the built executable into folder under the given name and returns its path.
inline std::filesystem::path InstallCommand(const std::filesystem::path& folder,
                                            const std::string& name = "tomarigi") {
  const std::filesystem::path exe = folder / name;
  std::filesystem::copy_file(TOMARIGI_EXE, exe, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
  return exe;
}

// Starts exe with args and waits for it; its output is collected through a file outside the
// command's folder.
inline CommandResult RunCommand(const std::filesystem::path& exe,
                                const std::vector<std::string>& args = {}) {
  CommandResult result;
  ScratchDir logDir;
  const std::string logPath = (logDir.Path() / "output").string();

  std::vector<std::string> argvText{exe.string()};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const std::string exePath = exe.string();
  const int rc = posix_spawn(&pid, exePath.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.output = ReadBytes(logPath);
  return result;
}

}  // namespace tomarigi::test
