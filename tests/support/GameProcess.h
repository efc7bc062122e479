// The real game program started headless in a data folder with a private home, run to its end or its time
// limit: for tests of whole runs (start-up, exit status, what reached the log and standard error).
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace gameprocess {

// What one run of the game left behind.
struct RunResult {
  bool exited = false;  // ended by itself within the time limit
  int exitCode = -1;
  std::string output;  // its standard output and error
};

// The environment of a headless run with its per-user folders under home, ending after frames frames.
inline std::vector<std::string> HeadlessSettings(const std::filesystem::path& home, int frames) {
  // The sanitizers' leak check sees the system libraries SDL loads; they are not ours, as in the test program.
  std::ofstream(home / "lsan.supp") << "leak:libdbus\nleak:libX11\nleak:libxcb\nleak:libSDL2\nleak:libasound\n"
                                       "leak:libpulse\n";
  return {
      "HOME=" + home.string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_CACHE_HOME=" + (home / "cache").string(),
      "SDL_VIDEODRIVER=dummy",
      "SDL_AUDIODRIVER=dummy",
      "TIDEFRONT_RUN_FRAMES=" + std::to_string(frames),
      "LSAN_OPTIONS=suppressions=" + (home / "lsan.supp").string(),
  };
}

// The game's user folder under a home of HeadlessSettings.
inline std::filesystem::path UserFolder(const std::filesystem::path& home) {
  return home / "data" / "Velmarn" / "Tidefront";
}

// Starts the game with the environment changes and arguments in its data folder; the child's pid, or -1.
// Its standard output and error go to outputFile.
inline pid_t Start(const std::filesystem::path& binary, const std::filesystem::path& folder,
                   const std::vector<std::string>& settings, const std::filesystem::path& outputFile,
                   const std::vector<std::string>& arguments = {}) {
  // Everything the child needs is built before the fork: after it only async-signal-safe calls are made.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    bool replaced = false;
    for (const std::string& setting : settings)
      replaced = replaced || text.compare(0, setting.find('=') + 1, setting, 0, setting.find('=') + 1) == 0;
    if (!replaced) environment.push_back(text);
  }
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::vector<std::string> words = {binary.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string folderText = folder.string();
  const int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folderText.c_str()) != 0) _exit(126);
    if (output >= 0) {
      dup2(output, 1);
      dup2(output, 2);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (output >= 0) close(output);
  return child;
}

// Waits for a started game until the time limit, then ends it; what it left in outputFile.
inline RunResult Wait(pid_t child, const std::filesystem::path& outputFile, std::chrono::seconds limit) {
  RunResult result;
  if (child < 0) return result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      result.output = "the game did not end within " + std::to_string(limit.count()) + " s";
      return result;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  result.exited = WIFEXITED(status);
  result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
  std::ifstream in(outputFile);
  std::stringstream text;
  text << in.rdbuf();
  result.output = text.str();
  return result;
}

inline RunResult Run(const std::filesystem::path& binary, const std::filesystem::path& folder,
                     const std::vector<std::string>& settings, const std::filesystem::path& outputFile,
                     std::chrono::seconds limit = std::chrono::minutes(2),
                     const std::vector<std::string>& arguments = {}) {
  return Wait(Start(binary, folder, settings, outputFile, arguments), outputFile, limit);
}

// The whole text of a file, "" when it cannot be read.
inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace gameprocess
