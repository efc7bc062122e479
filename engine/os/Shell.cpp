// Programs started with posix_spawnp from an argument vector, and collected by a watcher thread.
#include "engine/os/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>

#include "engine/core/EngineLog.h"
#include "engine/os/Web.h"

extern char** environ;

namespace {

void CollectWhenEnded(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

bool StartProgram(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments[0].empty()) return false;
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // Only the standard streams pass on: the browser may outlive the game and must not hold its files, sockets
  // or sound device open.
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    EngineLog("Shell: cannot start %s (%s)\n", arguments[0].c_str(), std::strerror(error));
    return false;
  }
  // The browser may live long after this call; the watcher only keeps it from lingering as a zombie.
  try {
    std::thread(CollectWhenEnded, child).detach();
  } catch (const std::system_error&) {
    EngineLog("Shell: started %s but cannot watch for its end\n", arguments[0].c_str());
  }
  return true;
}

bool OpenWebPage(const char* address) {
  if (!IsAllowedWebAddress(address)) {
    EngineLog("Shell: web page refused, the address is not an http or https page on the maker's host\n");
    return false;
  }
  return StartProgram({"xdg-open", address});
}
