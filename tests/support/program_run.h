#pragma once
// A program run in a process of its own, as the tests run vortelia-render: its
// arguments, variables set in its environment, its standard input, and a time
// after which it is killed; what comes back is how it ended and what it wrote
// to standard output and standard error. Plain POSIX, so that tests without Qt
// use it as the window's tests do. Output goes to files, not pipes: a program
// that writes much never waits for a reader.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

extern char **environ;

namespace vortelia::testing {

struct Program {
  std::string Path; // the program's file
  std::vector<std::string> Arguments{};
  // NAME=value, each in place of the test's own variable of that name; the
  // rest of the test's environment is passed on.
  std::vector<std::string> Environment{};
  std::optional<std::string> Input{};                          // standard input; without it, /dev/null
  std::chrono::milliseconds Timeout = std::chrono::minutes(5); // from the start; then it is killed
};

struct ProgramOutcome {
  int Status = -1;       // the exit status, or -1 when the program did not exit normally
  int Signal = 0;        // the signal that ended it
  bool TimedOut = false; // killed at its timeout
  std::string Out, Err;
};

// The test's environment with `settings` (NAME=value) in place of the variables they name.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string> &settings) {
  std::vector<std::string> variables = settings;
  for (char **variable = environ; *variable != nullptr; ++variable) {
    const std::string_view text(*variable);
    const std::string_view name = text.substr(0, text.find('=') + 1);
    if (std::none_of(settings.begin(), settings.end(),
                     [&](const std::string &setting) { return setting.starts_with(name); }))
      variables.emplace_back(text);
  }
  return variables;
}

// A program started at construction. It can be watched and sent signals while
// it runs; Wait gives its outcome. One not waited for is killed when this goes.
class RunningProgram {
public:
  explicit RunningProgram(const Program &program)
      : deadline_(std::chrono::steady_clock::now() + program.Timeout) {
    std::vector<std::string> words{program.Path};
    words.insert(words.end(), program.Arguments.begin(), program.Arguments.end());
    std::vector<std::string> variables = EnvironmentWith(program.Environment);
    const std::vector<char *> argv = Pointers(words);
    const std::vector<char *> envp = Pointers(variables);

    const std::string in = program.Input ? File("stdin") : "/dev/null";
    if (program.Input) std::ofstream(in, std::ios::binary) << *program.Input;
    const std::string out = File("stdout"), err = File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "could not start " << program.Path;
      pid_ = -1;
    }
  }
  ~RunningProgram() {
    if (Running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  RunningProgram(const RunningProgram &) = delete;
  RunningProgram &operator=(const RunningProgram &) = delete;

  // The process's id, -1 when it could not be started.
  pid_t Pid() const { return pid_; }

  // Whether it was started and has not ended yet.
  bool Running() {
    if (pid_ < 0 || ended_) return false;
    const pid_t reaped = waitpid(pid_, &status_, WNOHANG);
    if (reaped == 0) return true;
    ended_ = true;
    if (reaped < 0) status_ = -1; // not a status any program ends with
    return false;
  }

  // Sends `signal` while it runs (never to a process that took its id later).
  void Send(int signal) {
    if (Running()) kill(pid_, signal);
  }

  // Waits for it to end, killing it at its timeout.
  ProgramOutcome Wait() {
    auto pause = std::chrono::milliseconds(1);
    while (Running()) {
      if (std::chrono::steady_clock::now() >= deadline_) {
        kill(pid_, SIGKILL);
        timedOut_ = true;
        waitpid(pid_, &status_, 0);
        ended_ = true;
        break;
      }
      std::this_thread::sleep_for(pause);
      pause = std::min(2 * pause, std::chrono::milliseconds(20));
    }
    ProgramOutcome outcome;
    if (pid_ < 0) return outcome;
    if (status_ != -1 && WIFEXITED(status_)) outcome.Status = WEXITSTATUS(status_);
    if (status_ != -1 && WIFSIGNALED(status_)) outcome.Signal = WTERMSIG(status_);
    outcome.TimedOut = timedOut_;
    outcome.Out = ReadWholeFile(File("stdout"));
    outcome.Err = ReadWholeFile(File("stderr"));
    return outcome;
  }

private:
  std::string File(const std::string &name) const { return (captured_.Path() / name).string(); }

  static std::vector<char *> Pointers(std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (std::string &text : texts)
      pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  TempDir captured_{"vortelia-program"};
  std::chrono::steady_clock::time_point deadline_;
  pid_t pid_ = -1;
  int status_ = -1;
  bool ended_ = false;
  bool timedOut_ = false;
};

// Runs `program` to its end.
inline ProgramOutcome RunProgram(const Program &program) { return RunningProgram(program).Wait(); }

} // namespace vortelia::testing
