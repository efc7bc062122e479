// ObjectRegistry: the live objects of a world's pools by their ObjectId, found in constant time.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"

class Obj;

// An open-addressed table from ObjectId to object, at most half full, so a look-up probes a slot or two. Objects
// enter it when they are made and leave it when they are destroyed (see Obj), so it never holds a freed one.
// Main thread only.
class ObjectRegistry {
 public:
  ObjectRegistry() = default;
  ObjectRegistry(const ObjectRegistry&) = delete;
  ObjectRegistry& operator=(const ObjectRegistry&) = delete;

  // Enters the object under its ObjectId: 0, 1 when another live object holds that id (nothing changes), or
  // E_OUTOFMEMORY when the table cannot grow (logged; the object is not entered). An id of 0 is refused (1).
  int32_t Add(Obj* object);
  // Takes the object out; nothing happens when its id is not entered for this very object.
  void Remove(const Obj* object);
  // The object entered under the id, else null (always for 0).
  Obj* Find(uint32_t objectId) const {
    if (objectId == 0 || count == 0) return nullptr;
    const Entry* table = entries.Data();
    for (uint32_t slot = HomeSlot(objectId);; slot = (slot + 1) & mask) {
      const Entry& entry = table[slot];
      if (entry.id == objectId) return entry.object;
      if (entry.id == 0) return nullptr;
    }
  }
  // Objects entered now.
  uint32_t Count() const { return count; }

 private:
  struct Entry {
    uint32_t id = 0;  // 0 marks an empty slot
    Obj* object = nullptr;
  };

  // Where the search for an id starts: Fibonacci hashing, so consecutive ids spread over the table.
  uint32_t HomeSlot(uint32_t objectId) const { return (objectId * 0x9E3779B1u) >> shift; }
  // Doubles the table (or makes its first one) and enters every object again; false when memory runs out.
  bool Grow();
  // Puts an entry into the first empty slot of its probe run; the table has room.
  void Place(const Entry& entry);

  Array<Entry> entries;  // a power of two in size, or none before the first object
  uint32_t mask = 0;     // size - 1
  uint32_t shift = 32;   // 32 - log2(size)
  uint32_t count = 0;
};
