// Runs the built companion as a user does from a shell: in a language chosen by the
// environment, with standard input from a file or a pipe, and its two output streams apart.
#pragma once

#ifdef _WIN32
#error "a test that starts the command as a POSIX process goes in TOMARIGI_COMMAND_TESTS"
#endif

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace tomarigi::test {

struct CliResult {
  int exitCode = -1;  // -1 when the command did not end normally
  std::string out;    // standard output
  std::string err;    // standard error
};

struct CliStart {
  // The language settings: LANG is set to this (LC_ALL and LC_MESSAGES are dropped).
  std::string lang = "C";
  // Standard input: this file when given, else /dev/null.
  std::optional<std::filesystem::path> inputFile;
  // Standard input through a pipe fed with these bytes, when given.
  std::optional<std::string> inputPipe;
};

inline CliResult RunCli(const std::vector<std::string>& args, const CliStart& start = {}) {
  CliResult result;
  ScratchDir logDir;
  const std::string outPath = (logDir.Path() / "out").string();
  const std::string errPath = (logDir.Path() / "err").string();

  std::vector<std::string> argvText{TOMARIGI_CLI_EXE};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvText) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> envText;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.starts_with("LANG=") || entry.starts_with("LC_ALL=") ||
        entry.starts_with("LC_MESSAGES=")) {
      continue;
    }
    envText.push_back(entry);
  }
  envText.push_back("LANG=" + start.lang);
  std::vector<char*> envp;
  for (auto& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (start.inputPipe) {
    if (::pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  } else {
    const std::string input = start.inputFile ? start.inputFile->string() : "/dev/null";
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = 0;
  const int rc =
      posix_spawn(&pid, argvText[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (start.inputPipe) {
    ::close(pipeFds[0]);
    // A command that stops reading early must not end the test by its signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (rc == 0) {
      // Fed in small pieces, so that the reader sees a stream that arrives in parts.
      std::string_view left = *start.inputPipe;
      while (!left.empty()) {
        const std::size_t piece = left.size() < 4096 ? left.size() : 4096;
        const ssize_t written = ::write(pipeFds[1], left.data(), piece);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        left.remove_prefix(static_cast<std::size_t>(written));
      }
    }
    ::close(pipeFds[1]);
  }
  if (rc != 0) return result;

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return result;
  }
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadBytes(outPath);
  result.err = ReadBytes(errPath);
  return result;
}

}  // namespace tomarigi::test
