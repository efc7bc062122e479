// ObjectPool: slot allocation from a stack of free slot numbers.
#include "engine/core/ObjectPool.h"

#include <cstdlib>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"

ObjectPool::~ObjectPool() { Release(); }

void ObjectPool::Release() {
  std::free(storage);
  std::free(freeSlots);
  storage = nullptr;
  freeSlots = nullptr;
  slotInUse = nullptr;
  objectSize = 0;
  capacity = 0;
  used = 0;
  slotStride = 0;
}

int32_t ObjectPool::Init(uint32_t newObjectSize, uint32_t newCapacity, const char* newName) {
  Release();
  name = newName ? newName : "object";
  refused = 0;
  if (newCapacity > MaxCapacity) return E_FAIL;
  if (newCapacity == 0) {
    objectSize = newObjectSize;
    return S_OK;
  }
  if (newObjectSize == 0) return E_INVALIDARG;

  constexpr size_t alignment = alignof(std::max_align_t);
  const size_t stride = (size_t{newObjectSize} + alignment - 1) / alignment * alignment;
  // Zero-filled so that a slot never used holds zeros, as its first occupant may expect.
  unsigned char* slots = static_cast<unsigned char*>(std::calloc(newCapacity, stride));
  // The free-slot stack and the in-use bytes share one block.
  unsigned char* bookkeeping = static_cast<unsigned char*>(std::calloc(newCapacity, sizeof(uint32_t) + 1));
  if (!slots || !bookkeeping) {
    std::free(slots);
    std::free(bookkeeping);
    return E_OUTOFMEMORY;
  }

  storage = slots;
  freeSlots = reinterpret_cast<uint32_t*>(bookkeeping);
  slotInUse = bookkeeping + size_t{newCapacity} * sizeof(uint32_t);
  for (uint32_t i = 0; i < newCapacity; ++i) freeSlots[i] = i;
  objectSize = newObjectSize;
  capacity = newCapacity;
  slotStride = stride;
  return S_OK;
}

void* ObjectPool::Alloc(size_t size) {
  if (size > objectSize) return nullptr;
  if (!CanTake(1)) return nullptr;
  if (used + 1 > peak) peak = used + 1;
  const uint32_t slot = freeSlots[used++];
  slotInUse[slot] = 1;
  return storage + slot * slotStride;
}

bool ObjectPool::CanTake(uint32_t slots) {
  if (slots <= capacity - used) return true;
  // One line when the pool first runs out: what follows is the same want, and play may ask thousands of times.
  if (refused++ == 0)
    EngineLog("Object pool %s ran out: %u of its %u slots are taken and %u more were asked for\n", name, used, capacity,
              slots);
  return false;
}

void ObjectPool::Free(void* p) {
  if (!p) return;
  // Compared as integers: relational comparison of pointers into different blocks is not defined.
  const uintptr_t start = reinterpret_cast<uintptr_t>(storage);
  const uintptr_t where = reinterpret_cast<uintptr_t>(p);
  if (!storage || where < start || where - start >= size_t{capacity} * slotStride) {
    EngineLog("Object pool: refused to free %p, which is not one of its slots\n", p);
    return;
  }
  const size_t slot = (where - start) / slotStride;
  if (!slotInUse[slot]) {
    EngineLog("Object pool: refused to free slot %zu at %p, which is already free\n", slot, p);
    return;
  }
  slotInUse[slot] = 0;
  freeSlots[--used] = static_cast<uint32_t>(slot);
}
