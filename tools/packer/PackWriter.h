// The package writer: turns a folder into a package file in the format the game's PackFile reads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

#include "engine/files/PackageNames.h"
#include "engine/os/FileIO.h"

namespace packer {

// One file that goes into the package: the name the game asks for and where its bytes are.
struct PackItem {
  std::string name;            // folders separated by backslashes, in the case of the data folder
  std::filesystem::path file;  // the file on disk
  uint64_t size = 0;           // its size in bytes
};

// The reader's order (shorter names first, then unsigned bytes), so the index is stored as it is searched.
inline bool PackOrder(const PackItem& a, const PackItem& b) {
  return ComparePackageNames(a.name.data(), a.name.size(), b.name.data(), b.name.size()) < 0;
}

// Gathers every regular file below the folder (the output file itself excepted) with its package name.
inline bool CollectPackItems(const std::filesystem::path& folder, const std::filesystem::path& output,
                             std::vector<PackItem>& items, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code failure;
  if (!fs::is_directory(folder, failure)) {
    error = "not a folder: " + folder.string();
    return false;
  }
  fs::path outputPath = fs::weakly_canonical(output, failure);
  for (fs::recursive_directory_iterator walk(folder, fs::directory_options::follow_directory_symlink, failure), end;
       !failure && walk != end; walk.increment(failure)) {
    if (!walk->is_regular_file(failure)) continue;
    if (!outputPath.empty() && fs::weakly_canonical(walk->path(), failure) == outputPath) continue;
    PackItem item;
    // The name is the path below the folder as walked, never where a link leads: a linked file goes
    // in under its own name with its target's bytes.
    for (const fs::path& part : walk->path().lexically_relative(folder)) {
      if (!item.name.empty()) item.name += '\\';
      item.name += part.string();
    }
    item.file = walk->path();
    item.size = walk->file_size(failure);
    if (failure) break;
    items.push_back(std::move(item));
  }
  if (failure) {
    error = "cannot read the folder " + folder.string() + ": " + failure.message();
    return false;
  }
  return true;
}

// Checks what the format cannot hold: names it cannot store, duplicates, and sizes or offsets past int32.
inline bool CheckPackItems(std::vector<PackItem>& items, uint64_t& indexSize, std::string& error) {
  constexpr uint64_t largest = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
  std::sort(items.begin(), items.end(), PackOrder);
  indexSize = 5;
  for (size_t i = 0; i < items.size(); ++i) {
    const PackItem& item = items[i];
    // A 0x00 would end the name early and a 0xFF is stored as 0x00, which ends it too.
    if (item.name.empty() || item.name.find('\0') != std::string::npos || item.name.find('\xFF') != std::string::npos) {
      error = "a name holds a byte the package cannot store: " + item.file.string();
      return false;
    }
    if (i > 0 && items[i - 1].name == item.name) {
      error = "two files have the package name " + item.name;
      return false;
    }
    if (item.size > largest) {
      error = "file larger than 2147483647 bytes: " + item.file.string();
      return false;
    }
    indexSize += item.name.size() + 1 + 8;
  }
  if (items.size() > largest) {
    error = "too many files";
    return false;
  }
  uint64_t end = indexSize;
  for (const PackItem& item : items) end += item.size;
  if (end > largest) {
    error = "the package would pass 2147483647 bytes";
    return false;
  }
  return true;
}

inline void AppendInverted32(std::string& out, uint32_t value) {
  value = ~value;
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// Builds the package in memory and writes it with the engine's atomic replacement: a new file created
// exclusively (never through a link planted at its name) beside the output, renamed over it once every
// byte is written, so a failed run leaves any older package intact.
inline bool WritePackage(std::vector<PackItem> items, const std::filesystem::path& output, std::string& error) {
  uint64_t indexSize = 0;
  if (!CheckPackItems(items, indexSize, error)) return false;

  uint64_t total = indexSize;
  for (const PackItem& item : items) total += item.size;
  std::string package;
  package.reserve(static_cast<size_t>(total));
  uint32_t count = static_cast<uint32_t>(items.size());
  for (int shift = 0; shift < 32; shift += 8) package += static_cast<char>((count >> shift) & 0xFF);
  package += '\x01';  // the reader ignores the flag and always undoes the inversion
  uint64_t offset = indexSize;
  for (const PackItem& item : items) {
    for (char c : item.name) package += static_cast<char>(~static_cast<uint8_t>(c));
    package += '\0';
    AppendInverted32(package, static_cast<uint32_t>(item.size));
    AppendInverted32(package, static_cast<uint32_t>(offset));
    offset += item.size;
  }

  std::vector<uint8_t> bytes;
  for (const PackItem& item : items) {
    // A file that changed size since it was measured would shift every later offset.
    if (ReadWholeFile(item.file.c_str(), bytes) != 0 || bytes.size() != item.size) {
      error = "cannot copy " + item.file.string() + " into the package";
      return false;
    }
    package.append(bytes.begin(), bytes.end());
  }
  if (WriteFileAtomic(output.c_str(), package.data(), package.size()) != 0) {
    error = "cannot write " + output.string() + ": " + LastFileError();
    return false;
  }
  return true;
}

}  // namespace packer
