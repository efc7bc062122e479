// Machine and user facts from /proc, the password database, the locale variables and getrandom.
#include "engine/os/HostFacts.h"

#include <pwd.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/FileIO.h"

namespace {

// Gathers facts about the machine and the user: processor and memory figures are picked line by
// line out of text under /proc, while the user name, language and random bytes come from system
// calls and the environment. ReadProcessorFacts only fetches its inputs and leaves the parsing to
// ParseProcessorFacts, which works on plain strings. No state is kept between calls. Failures come
// back as false or as a fallback value, such as "en" for the language.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r");
  // For a lone "\r", last is npos and the length wraps round to 0, so such a line counts as empty.
  return text.substr(first, last - first + 1);
}

// The /proc files report no size, which the whole-file reader copes with by reading to the end.
bool ReadTextFile(const char* path, std::string& text) {
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(path, bytes) != S_OK) return false;
  text.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

// Expects empty facts: a field that the text lacks keeps its old value, and a vendor or name
// already present would make a leading blank line end the scan.
void ParseProcessorFacts(const std::string& cpuinfo, const std::string& machine, ProcessorFacts& facts) {
  std::string family;
  std::string model;
  std::string stepping;
  std::istringstream lines(cpuinfo);
  std::string line;
  while (std::getline(lines, line)) {
    // Only the first processor's entry counts; entries are separated by an empty line.
    if (Trimmed(line).empty()) {
      if (!facts.vendor.empty() || !facts.name.empty() || !family.empty()) break;
      continue;
    }
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string field = Trimmed(line.substr(0, colon));
    const std::string value = Trimmed(line.substr(colon + 1));
    if (field == "vendor_id") {
      facts.vendor = value;
    } else if (field == "model name") {
      facts.name = value;
    } else if (field == "cpu family") {
      family = value;
    } else if (field == "model") {
      model = value;
    } else if (field == "stepping") {
      stepping = value;
    } else if (field == "cpu MHz") {
      char* end = nullptr;
      const double megahertz = std::strtod(value.c_str(), &end);
      // The first test rejects text without a number, and the upper bound keeps the rounded value
      // within 32 bits. "2893.6" becomes 2894.1 and is stored as "2894".
      if (end != value.c_str() && megahertz >= 0.0 && megahertz < 4294967295.0) {
        facts.megahertz = std::to_string(static_cast<uint32_t>(megahertz + 0.5));
      }
    }
  }
  // The identifier is built only when all three parts were found, for example "x86_64 Family 6
  // Model 158 Stepping 10".
  if (!family.empty() && !model.empty() && !stepping.empty()) {
    facts.identifier = (machine.empty() ? std::string("Unknown") : machine) + " Family " + family + " Model " + model +
                       " Stepping " + stepping;
  }
}

bool ReadProcessorFacts(ProcessorFacts& facts) {
  std::string text;
  if (!ReadTextFile("/proc/cpuinfo", text)) return false;
  struct utsname names;
  const std::string machine = uname(&names) == 0 ? names.machine : "";
  ParseProcessorFacts(text, machine, facts);
  return true;
}

// Either figure may already have been overwritten when this returns false, so callers should use
// them only on true.
bool ReadMemoryFigures(uint64_t& total, uint64_t& available) {
  std::string text;
  if (!ReadTextFile("/proc/meminfo", text)) return false;
  bool haveTotal = false;
  bool haveAvailable = false;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    unsigned long long kilobytes = 0;
    // A space in the format matches any run of blanks, which covers the padding before the number.
    // 16384000 kB gives 16777216000 bytes.
    if (std::sscanf(line.c_str(), "MemTotal: %llu kB", &kilobytes) == 1) {
      total = static_cast<uint64_t>(kilobytes) * 1024u;
      haveTotal = true;
    } else if (std::sscanf(line.c_str(), "MemAvailable: %llu kB", &kilobytes) == 1) {
      available = static_cast<uint64_t>(kilobytes) * 1024u;
      haveAvailable = true;
    }
  }
  return haveTotal && haveAvailable;
}

std::string CurrentUserName() {
  long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf may answer -1 for no fixed limit, hence the 16384. The strings of entry point into
  // this buffer, so the name is copied into the result before the buffer goes.
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name) {
    return found->pw_name;
  }
  const char* user = std::getenv("USER");
  return user ? user : "";
}

std::string UserLanguageCode() {
  const char* value = nullptr;
  // The order is the precedence of the locale variables; one that is set but empty counts as
  // unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* candidate = std::getenv(variable);
    if (candidate && candidate[0] != '\0') {
      value = candidate;
      break;
    }
  }
  if (!value) return "en";
  // "fr_FR.UTF-8@euro": the language is the lowercase letters before the territory, code set or modifier.
  size_t letters = 0;
  while (value[letters] >= 'a' && value[letters] <= 'z') ++letters;
  const char after = value[letters];
  // "de_DE" yields "de". "C" and "POSIX" have no lowercase letters at the start and fall back to
  // "en", as does a longer word such as "english".
  if ((letters != 2 && letters != 3) || !(after == '\0' || after == '_' || after == '.' || after == '@')) return "en";
  return std::string(value, letters);
}

bool RunsAsAdministrator() { return geteuid() == 0; }

bool FillRandomBytes(void* buffer, size_t size) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for, so the loop continues behind those already
  // filled. A size of 0 succeeds without a call; after a failure the buffer may be partly filled.
  while (filled < size) {
    const ssize_t got = getrandom(bytes + filled, size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    filled += static_cast<size_t>(got);
  }
  return true;
}
