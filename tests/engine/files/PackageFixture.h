// Packages for the file-layer tests: made by the package writer, or byte by byte for damaged ones.
#pragma once

#include <gtest/gtest.h>

#include "tests/engine/files/FileTestSupport.h"
#include "tools/packer/PackWriter.h"

namespace filetest {

// A file for a package: its package name (backslashed) and its bytes.
struct PackedFile {
  std::string name;
  Bytes bytes;
};

// Writes the files below the source folder and packs that folder into the package.
inline void MakePackage(const std::filesystem::path& source, const std::vector<PackedFile>& files,
                        const std::string& package) {
  std::filesystem::create_directories(source);
  for (const PackedFile& file : files) {
    std::string relative = file.name;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    WriteFile(source / relative, file.bytes);
  }
  std::vector<packer::PackItem> items;
  std::string error;
  ASSERT_TRUE(packer::CollectPackItems(source, package, items, error)) << error;
  ASSERT_TRUE(packer::WritePackage(std::move(items), package, error)) << error;
}

// An index record as stored, before inversion.
struct RawRecord {
  std::string name;
  int32_t size;
  int32_t offset;
};

// A package of the given records followed by dataBytes bytes of 'd'.
inline Bytes PackageBytes(const std::vector<RawRecord>& records, size_t dataBytes) {
  Bytes bytes;
  Put32(bytes, static_cast<uint32_t>(records.size()));
  bytes.push_back(1);
  for (const RawRecord& record : records) {
    for (char c : record.name) bytes.push_back(static_cast<uint8_t>(~static_cast<uint8_t>(c)));
    bytes.push_back(0);
    Put32(bytes, ~static_cast<uint32_t>(record.size));
    Put32(bytes, ~static_cast<uint32_t>(record.offset));
  }
  bytes.insert(bytes.end(), dataBytes, 'd');
  return bytes;
}

}  // namespace filetest
