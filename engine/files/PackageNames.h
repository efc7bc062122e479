// The order of names in a package's index, shared by the package readers and the packer that writes the index.
#pragma once

#include <cstddef>
#include <cstring>

// Shorter names first, names of equal length by unsigned bytes: negative, 0 or positive as a comes before, with or
// after b. The packer stores its index in this order and the readers search it so.
inline int ComparePackageNames(const char* a, size_t aLength, const char* b, size_t bLength) {
  if (aLength != bLength) return aLength < bLength ? -1 : 1;
  return aLength == 0 ? 0 : std::memcmp(a, b, aLength);
}
