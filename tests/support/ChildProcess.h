// Runs a piece of a test in a child process: for work that may hang, be killed by a signal, or must race another
// process.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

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

// Runs work in a child that is ended once it has used `processorSeconds` of processor time: a bound on the work
// itself, which a loaded machine cannot break as it breaks a wall-clock one, since waiting for a turn costs none.
// A child that waits instead of working is still ended after `wallSeconds`, kept below the test runner's limit.
inline int RunWithProcessorLimit(const std::function<int()>& work, unsigned processorSeconds,
                                 unsigned wallSeconds = 240) {
  return Run(
      [&] {
        // SIGXCPU at the soft limit ends the child, SIGKILL at the hard one in case it is caught; no core is left.
        const rlimit processor{processorSeconds, processorSeconds + 1};
        const rlimit noCore{0, 0};
        if (setrlimit(RLIMIT_CORE, &noCore) != 0 || setrlimit(RLIMIT_CPU, &processor) != 0) return 125;
        return work();
      },
      wallSeconds);
}

// The exit code of any child that ends within the limit, looked for every `poll`; -1 when it died by a signal or
// did not end in time (it is then killed).
inline int WaitAtMost(pid_t child, std::chrono::milliseconds limit,
                      std::chrono::microseconds poll = std::chrono::milliseconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (child <= 0) return -1;
  int status = 0;
  pid_t ended = 0;
  while ((ended = waitpid(child, &status, WNOHANG)) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(poll);
  }
  return ended == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace childprocess
