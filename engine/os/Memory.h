// Hints to the system about large blocks of memory.
#pragma once

#include <cstddef>

// Blocks at least this large are worth backing with the system's large pages.
constexpr size_t kLargeBlockBytes = 8u << 20;

// Asks the system to back the block with large pages, so its first write takes a fault per 2 MB instead of one
// per 4 KB; smaller blocks and systems without the choice are left as they are.
void AdviseLargeBlock(void* block, size_t bytes);
