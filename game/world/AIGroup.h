// AIGroup: a list of units with a gathering point, serving as a player's selection, the user's unit groups and
// the computer players' attack groups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Vector2D.h"
#include "engine/files/Archive.h"
#include "game/world/ObjectHandle.h"

class Obj;
class Unit;

// What an attack group is doing.
enum AIGroupState : int32_t {
  AIGroupNone = 0,
  AIGroupForming = 1,
  AIGroupGathered = 2,
  AIGroupOnTheWay = 3,
  AIGroupAttacking = 4,
};

// A group of units, never owning them. A group made on its own takes a "Part" slot; a player's selection is a
// group held inside the player. Members are a plain list that the world's removal takes a dying unit out of, so
// the count and the order of the live members hold; the leader is a handle.
class AIGroup : public Serializable {
 public:
  // Bytes of a saved group before its members, and per member.
  static constexpr int32_t kRecordBytes = 1 + 4 + 4 + 8 + 4 + 4 + 4;
  static constexpr int32_t kMemberBytes = 4;

  AIGroup();
  ~AIGroup() override;
  AIGroup(const AIGroup&) = delete;
  AIGroup& operator=(const AIGroup&) = delete;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* group) noexcept;

  // Saves, loads or measures the group: version 1, state, leader, gathering point, gather time, domain and the
  // members as their ObjectIds. The bytes moved, -1 for another version, or the archive's failure. Loaded
  // references wait in SavedLeader and SavedMembers for the world to relink them.
  int32_t Serialize(Archive& archive) override;

  // Whether every member carries all bits of a in its ClassFlags or, with b non-zero, all bits of b; true for an
  // empty group.
  bool AllMembersHaveFlags(uint32_t a, uint32_t b) const;

  int32_t State = AIGroupNone;
  ObjectHandle<Obj> Leader;
  Vector2D GatherPt{0, 0};  // (0, 0) = none
  float Check = 0;          // game time of the last relocation check; not saved
  float Gather = 0;         // game time the group started forming
  int32_t Domain = 0;       // the domain bits of ClassFlags of the unit the group was made from
  Array<Unit*> Members;

  // The ObjectIds a load read, in member order, until the world relinks them.
  uint32_t SavedLeader = 0;
  Array<uint32_t> SavedMembers;
};
