// Facts about the machine and the user: processor, memory, user name, language, administrator rights and random bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The processor as /proc/cpuinfo describes its first entry; a field stays empty when the entry lacks it.
struct ProcessorFacts {
  std::string identifier;  // "x86_64 Family 6 Model 158 Stepping 10"
  std::string vendor;      // "GenuineIntel"
  std::string name;        // "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"
  std::string megahertz;   // "3192", whole megahertz
};

// Reads /proc/cpuinfo; false when it cannot be read.
bool ReadProcessorFacts(ProcessorFacts& facts);
// The same from the text of a cpuinfo file (machine is the kernel's machine name, "x86_64").
void ParseProcessorFacts(const std::string& cpuinfo, const std::string& machine, ProcessorFacts& facts);

// Physical memory in bytes: the total and what is available to new programs (/proc/meminfo); false when unknown.
bool ReadMemoryFigures(uint64_t& total, uint64_t& available);

// The login name of the user running the program; empty when unknown.
std::string CurrentUserName();

// The two- or three-letter ISO 639 code of the user's language from LC_ALL, LC_MESSAGES or LANG (the first
// one set and not empty); "en" when none is set, for the "C" and "POSIX" locales, and for anything unreadable.
std::string UserLanguageCode();

// True when the program runs with the rights of the administrator (root).
bool RunsAsAdministrator();

// Fills the buffer from the system's random source; false when none answers.
bool FillRandomBytes(void* buffer, size_t size);
