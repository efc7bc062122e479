// Fuzz target: the archive over a saved game's form (nested object arrays, strings, string arrays, counts
// and numbers); whatever loads must save to bytes that load back and save to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/files/Archive.h"
#include "engine/core/EngineLog.h"

namespace {

// Deletes the elements an object array holds.
template <typename T>
void DeleteAll(Array<T*>& items) {
  for (int32_t i = 0; i < items.Count(); ++i) delete *items.Get(i);
  items.Free();
}

// The leaves: a unit's order, with a field of every small width.
struct Order : Serializable {
  uint8_t kind = 0;
  int16_t x = 0;
  uint16_t y = 0;
  bool queued = false;
  int32_t Serialize(Archive& archive) override {
    int32_t total = archive.TransferByte(kind);
    if (total < 0) return total;
    int32_t rest = archive.TransferInt16(x);
    if (rest < 0) return rest;
    total += rest;
    if ((rest = archive.TransferUInt16(y)) < 0) return rest;
    total += rest;
    if ((rest = archive.TransferBool(queued)) < 0) return rest;
    return total + rest;
  }
};

struct Unit : Serializable {
  uint32_t id = 0;
  float health = 0;
  String name;
  Array<Order*> orders;
  ~Unit() override { DeleteAll(orders); }
  int32_t Serialize(Archive& archive) override {
    int32_t total = archive.TransferUInt32(id);
    if (total < 0) return total;
    int32_t rest = archive.TransferFloat(health);
    if (rest < 0) return rest;
    total += rest;
    if ((rest = archive.TransferString(name)) < 0) return rest;
    total += rest;
    if ((rest = archive.TransferObjectArray(orders, true)) < 0) return rest;
    return total + rest;
  }
};

struct Player : Serializable {
  int32_t index = 0;
  String name;
  Array<String> messages;
  Array<Unit*> units;
  ~Player() override { DeleteAll(units); }
  int32_t Serialize(Archive& archive) override {
    int32_t total = archive.TransferInt32(index);
    if (total < 0) return total;
    int32_t rest = archive.TransferString(name);
    if (rest < 0) return rest;
    total += rest;
    if ((rest = archive.TransferStringArray(messages)) < 0) return rest;
    total += rest;
    if ((rest = archive.TransferObjectArray(units, true)) < 0) return rest;
    return total + rest;
  }
};

// The root: players made by the load, and a fixed pair of slots read in place (the fill form).
struct SavedGame : Serializable {
  uint32_t version = 0;
  String map;
  Array<Player*> players;
  Array<Order*> slots;
  SavedGame() {
    slots.Add(new Order);
    slots.Add(new Order);
  }
  ~SavedGame() override {
    DeleteAll(players);
    DeleteAll(slots);
  }
  int32_t Serialize(Archive& archive) override {
    int32_t total = archive.TransferUInt32(version);
    if (total < 0) return total;
    int32_t rest = archive.TransferString(map);
    if (rest < 0) return rest;
    total += rest;
    if ((rest = archive.TransferObjectArray(players, true)) < 0) return rest;
    total += rest;
    if ((rest = archive.TransferObjectArray(slots, false)) < 0) return rest;
    return total + rest;
  }
};

std::vector<uint8_t> Save(SavedGame& game) {
  const int32_t measured = game.MeasureSize();
  if (measured <= 0) __builtin_trap();
  std::vector<uint8_t> bytes(static_cast<size_t>(measured));
  if (game.SerializeBuffer(bytes.data(), bytes.size(), false) != measured) __builtin_trap();
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetEngineLogSink([](const char*) {});
  SavedGame game;
  const int32_t loaded = game.SerializeBuffer(data, size);
  if (loaded < 0) return 0;
  if (static_cast<size_t>(loaded) > size) __builtin_trap();
  const std::vector<uint8_t> first = Save(game);
  SavedGame again;
  if (again.SerializeBuffer(first.data(), first.size()) != static_cast<int32_t>(first.size())) __builtin_trap();
  if (Save(again) != first) __builtin_trap();
  return 0;
}
