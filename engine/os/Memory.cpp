// Large-page hints over madvise.
#include "engine/os/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

void AdviseLargeBlock(void* block, size_t bytes) {
  if (!block || bytes < kLargeBlockBytes) return;
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pageSize <= 0) return;
  // Only whole pages inside the block may be advised; the system picks the large pages that fit in them.
  const auto page = static_cast<uintptr_t>(pageSize);
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) / page * page;
  if (end <= start) return;
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#endif
}
