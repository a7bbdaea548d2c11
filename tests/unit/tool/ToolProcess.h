#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string_view>

#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

extern char** environ;

struct ToolRun {
  int Status = -1;  // the exit status, or -1 when the tool did not exit by itself
  std::string Out;
  std::string Err;
};

// The per-user settings file that the tool reads without --ini, in the folder of RunTool's
// tool: no run reads the settings of the user running the tests.
inline std::string UserSettingsOfRun(const ScratchFolder& folder) {
  return folder.File("config/kalvinta/Kalvinta.ini");
}

// Runs kalvinta-measure (or a copy of it at program) with these arguments in the C locale and in
// the scratch folder, its standard output going to outPath (a file of the scratch folder unless
// given) and its standard error to a file. Given input, its standard input is a pipe that the
// test writes it into.
inline ToolRun RunTool(const ScratchFolder& folder, const std::vector<std::string>& arguments,
                       std::string outPath = {}, std::optional<std::string> input = {},
                       std::string program = KALVINTA_MEASURE) {
  const bool ownOut = outPath.empty();
  if (ownOut) outPath = folder.File("tool.out");
  const std::string errPath = folder.File("tool.err");

  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment{"LC_ALL=C", "XDG_CONFIG_HOME=" + folder.File("config")};
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text(*entry);
    if (text.rfind("LC_ALL=", 0) != 0 && text.rfind("XDG_CONFIG_HOME=", 0) != 0) {
      environment.push_back(text);
    }
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
  int pipeEnds[2] = {-1, -1};
  if (input) {
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
  }
  ToolRun run;
  pid_t pid = 0;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  if (input) {
    ::close(pipeEnds[0]);
    // The tool may stop reading before the end; the write then fails, which is no fault here.
    ::signal(SIGPIPE, SIG_IGN);
    std::string_view rest = *input;
    while (started && !rest.empty()) {
      const ssize_t written = ::write(pipeEnds[1], rest.data(), rest.size());
      if (written <= 0) break;
      rest.remove_prefix(std::size_t(written));
    }
    ::close(pipeEnds[1]);
  }
  if (started) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) run.Status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  if (ownOut) run.Out = ReadWholeFile(outPath);
  run.Err = ReadWholeFile(errPath);
  return run;
}
