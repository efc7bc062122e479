// ObjectRegistry: entering, removing and growing.
#include "game/world/ObjectRegistry.h"

#include <bit>
#include <utility>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "game/world/Obj.h"

namespace {

// Slots of the first table; it doubles whenever it would be more than half full.
constexpr uint32_t kFirstTableSlots = 1024;

}  // namespace

int32_t ObjectRegistry::Add(Obj* object) {
  if (!object || object->ObjectId == 0) return 1;
  if (Find(object->ObjectId)) return 1;
  if ((count + 1) * 2 > static_cast<uint32_t>(entries.Count()) && !Grow()) {
    EngineLog("The object registry cannot grow past %d slots; object %u reads as gone\n", entries.Count(),
              object->ObjectId);
    return E_OUTOFMEMORY;
  }
  Place({object->ObjectId, object});
  ++count;
  return S_OK;
}

void ObjectRegistry::Remove(const Obj* object) {
  if (!object || object->ObjectId == 0 || count == 0) return;
  Entry* table = entries.Data();
  uint32_t hole = HomeSlot(object->ObjectId);
  while (table[hole].id != object->ObjectId) {
    if (table[hole].id == 0) return;
    hole = (hole + 1) & mask;
  }
  if (table[hole].object != object) return;
  // Later entries of the probe run move back into the hole when their search would start at or before it, so
  // every search still meets its entry before an empty slot, without markers of removed entries.
  for (uint32_t slot = (hole + 1) & mask; table[slot].id != 0; slot = (slot + 1) & mask) {
    const uint32_t home = HomeSlot(table[slot].id);
    if (((slot - home) & mask) >= ((slot - hole) & mask)) {
      table[hole] = table[slot];
      hole = slot;
    }
  }
  table[hole] = Entry{};
  --count;
}

bool ObjectRegistry::Grow() {
  const uint32_t oldSlots = static_cast<uint32_t>(entries.Count());
  if (oldSlots >= (1u << 30)) return false;
  const uint32_t newSlots = oldSlots == 0 ? kFirstTableSlots : oldSlots * 2;
  Array<Entry> grown;
  if (!grown.SetSize(static_cast<int32_t>(newSlots), false)) return false;
  for (Entry& entry : grown) entry = Entry{};
  Array<Entry> old(std::move(entries));
  entries = std::move(grown);
  mask = newSlots - 1;
  shift = static_cast<uint32_t>(32 - std::countr_zero(newSlots));
  for (const Entry& entry : old) {
    if (entry.id != 0) Place(entry);
  }
  return true;
}

void ObjectRegistry::Place(const Entry& entry) {
  Entry* table = entries.Data();
  uint32_t slot = HomeSlot(entry.id);
  while (table[slot].id != 0) slot = (slot + 1) & mask;
  table[slot] = entry;
}
