// The test switches of the environment, read strictly from one table.
#include "engine/os/RunSwitches.h"

#include <cstdlib>

namespace {

// Every switch the program reads; a new one is added here, so the start checks it with the others.
constexpr RunSwitch kRunSwitches[] = {kRunFramesSwitch, kRunGamesSwitch, kSeedSwitch};

// The value as the message shows it: printable characters only, cut short, so a hostile value cannot garble the
// terminal.
std::string Shown(const char* text) {
  constexpr size_t kLongest = 40;
  std::string shown;
  for (const char* at = text; *at && shown.size() < kLongest; ++at) shown += *at >= 0x20 && *at < 0x7F ? *at : '?';
  if (std::char_traits<char>::length(text) > kLongest) shown += "...";
  return shown;
}

}  // namespace

bool ParseRunSwitch(const char* text, const RunSwitch& runSwitch, uint64_t& value) {
  if (!text || !*text) return false;
  uint64_t number = 0;
  for (const char* at = text; *at; ++at) {
    if (*at < '0' || *at > '9') return false;
    const uint64_t digit = static_cast<uint64_t>(*at - '0');
    // Past the highest value the number can only grow, so it is refused before it could overflow.
    if (digit > runSwitch.highest || number > (runSwitch.highest - digit) / 10) return false;
    number = number * 10 + digit;
  }
  if (number < runSwitch.lowest) return false;
  value = number;
  return true;
}

bool ReadRunSwitch(const RunSwitch& runSwitch, uint64_t& value) {
  return ParseRunSwitch(std::getenv(runSwitch.name), runSwitch, value);
}

std::string RefusedRunSwitch() {
  for (const RunSwitch& runSwitch : kRunSwitches) {
    const char* text = std::getenv(runSwitch.name);
    uint64_t value = 0;
    if (!text || ParseRunSwitch(text, runSwitch, value)) continue;
    return std::string(runSwitch.name) + " is \"" + Shown(text) +
           "\", but takes only a plain decimal whole number from " + std::to_string(runSwitch.lowest) + " to " +
           std::to_string(runSwitch.highest);
  }
  return std::string();
}
