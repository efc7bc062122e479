// An X server of a program's own: Xvfb on the first free display it finds, ended with the object.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace testsupport {

// Starts Xvfb with a 1024 x 768 screen; Name() is its display (":N"), empty when it did not start within 10 s.
class OwnDisplay {
 public:
  OwnDisplay() {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) return;
    server = fork();
    if (server == 0) {
      // Xvfb writes the number of the display it took to descriptor 3 once it accepts connections.
      dup2(channel[1], 3);
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    close(channel[1]);
    std::string number;
    pollfd readable{channel[0], POLLIN, 0};
    char c = 0;
    while (poll(&readable, 1, 10000) > 0 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (!number.empty()) name = ":" + number;
  }
  ~OwnDisplay() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
  }
  OwnDisplay(const OwnDisplay&) = delete;
  OwnDisplay& operator=(const OwnDisplay&) = delete;

  const std::string& Name() const { return name; }

 private:
  pid_t server = -1;
  std::string name;
};

}  // namespace testsupport
