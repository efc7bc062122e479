// ObjectPool: a fixed-capacity block of equal-size slots for world objects, with a stack of free slot numbers.
#pragma once

#include <cstddef>
#include <cstdint>

// Slots are taken and given back in constant time and never touch the heap after Init. Size a pool's slots
// with sizeof of the largest class it holds. Main thread only.
class ObjectPool {
 public:
  // Most slots a pool can have: far above what the largest map and setting ask for, and low enough that a
  // damaged count never asks for gigabytes.
  static constexpr uint32_t MaxCapacity = 1u << 18;

  ObjectPool() = default;
  ~ObjectPool();
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // Prepares an empty pool of capacity slots of objectSize bytes: S_OK, E_FAIL for a capacity above
  // MaxCapacity, E_INVALIDARG for slots of 0 bytes, E_OUTOFMEMORY when a block cannot be allocated. A failed
  // Init leaves a pool that hands out nothing. The peak survives. The name (a text that outlives the pool) is
  // the one its log lines give.
  int32_t Init(uint32_t objectSize, uint32_t capacity, const char* name = "object");

  // A free slot, or null when size exceeds the slot size or the pool is full. The bytes are whatever the
  // slot's previous occupant left. The first request a full pool refuses after Init is logged with the pool's
  // name and the slots asked for; the later ones are counted.
  void* Alloc(size_t size);

  // True when that many slots are free; false counts and logs as Alloc's refusal does, for a caller that must
  // know before it starts that a whole set of objects fits.
  bool CanTake(uint32_t slots);

  // Gives back the slot that contains p; null is ignored, and a pointer outside the pool or into a slot that
  // is already free is logged and refused.
  void Free(void* p);

  // Slot size in bytes, as given to Init.
  uint32_t ObjectSize() const { return objectSize; }
  uint32_t Capacity() const { return capacity; }
  // Slots handed out now.
  uint32_t Used() const { return used; }
  // The highest Used has reached since program start; never lowered.
  uint32_t Peak() const { return peak; }
  // Requests refused since Init because every slot was taken.
  uint32_t Refused() const { return refused; }
  const char* Name() const { return name; }

 private:
  void Release();

  uint32_t objectSize = 0;
  uint32_t capacity = 0;
  uint32_t used = 0;
  uint32_t peak = 0;
  uint32_t refused = 0;
  const char* name = "object";
  // Distance between slots: objectSize rounded up so that every slot suits any object's alignment.
  size_t slotStride = 0;
  // capacity * slotStride bytes; slot i starts at storage + i * slotStride.
  unsigned char* storage = nullptr;
  // Entries used to capacity - 1 are the free slot numbers, entry used being the next one handed out.
  uint32_t* freeSlots = nullptr;
  // One byte per slot, non-zero while the slot is handed out, so a second Free of a slot is caught.
  unsigned char* slotInUse = nullptr;
};
