// Runs a piece of a test in a child process: for work that may hang, be killed by a signal, or must race another
// process.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace childprocess {

// Starts work in a child that is ended by SIGALRM after `seconds`; the child's pid, or -1.
inline pid_t Start(const std::function<int()>& work, unsigned seconds = 30) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(seconds);
    // _Exit: the child must not run the parent's exit handlers or the test framework's teardown.
    std::_Exit(work());
  }
  return child;
}

// The child's exit code, or -1 when it hung (and was ended by its alarm) or died by any other signal.
inline int Wait(pid_t child) {
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int Run(const std::function<int()>& work, unsigned seconds = 30) { return Wait(Start(work, seconds)); }

}  // namespace childprocess
