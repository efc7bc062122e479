// Unit: its statistics from schema elements, what an instance copies from its type, and the saved unit record.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/files/Archive.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::Snippet;

namespace {

using UnitRecordTest = worldtest::PoolTest;

TEST_F(UnitRecordTest, LoadXmlReadsTheStatisticsTable) {
  FrameContext lowResolution;
  lowResolution.SetResolution(true);
  struct Case {
    const char* xml;
    bool low;
    float Unit::*field;
    float expected;
  } cases[] = {
      {R"(<unit Width="2" Height="3"/>)", false, &Unit::CollisionRad, 48},
      {R"(<unit Width="0"/>)", false, &Unit::CollisionRad, 24},
      {R"(<unit MaxHealth="100" BuildTime="20"/>)", false, &Unit::Health, 0},
      {R"(<unit MaxHealth="100"/>)", false, &Unit::Health, 100},
      {R"(<unit MaxHealth="100" Health="50"/>)", false, &Unit::Health, 50},
      {R"(<unit Range="100"/>)", true, &Unit::Range, 67},
      {R"(<unit CollisionRad="10"/>)", true, &Unit::CollisionRad, 7},
      {R"(<unit/>)", true, &Unit::ViewRad, 64},
      {R"(<unit ViewRad="64"/>)", true, &Unit::ViewRad, 43},
      {R"(<unit RepeatRate="1.5" Armor="9"/>)", true, &Unit::RepeatRate, 1.5f},
      {R"(<unit RepeatRate="1.5" Armor="9"/>)", true, &Unit::Armor, 9},
      {R"(<unit Type="Stat" MaxHealth="20"/>)", false, &Unit::ViewRad, 0},
      {R"(<unit Type="Stat" Attack="3"/>)", false, &Unit::Attack, 3},
      {R"(<unit Type="Stat"/>)", false, &Unit::RotVel, 0},
      {R"(<unit RotVel="oops"/>)", false, &Unit::RotVel, 215},
  };
  for (const Case& c : cases) {
    Snippet snippet(c.xml);
    FrameContext full;
    Unit* unit = new Unit();
    EXPECT_EQ(unit->LoadXml(c.low ? &lowResolution : &full, snippet.Root()), 0);
    EXPECT_EQ(unit->*c.field, c.expected) << c.xml;
    delete unit;
  }

  struct FlagCase {
    const char* xml;
    uint32_t set;
    uint32_t clear;
  } flagCases[] = {
      {R"(<unit/>)", ClassFlag::Static, ClassFlag::Mobile},
      {R"(<unit Speed="fast"/>)", ClassFlag::Static, ClassFlag::Mobile},
      {R"(<unit Speed="0"/>)", ClassFlag::Mobile, ClassFlag::Static},
      {R"(<unit MaxHealth="5" RepeatRate="1" Variance="2"/>)", ClassFlag::Attackable | ClassFlag::Gun | ClassFlag::Ammo,
       0},
      {R"(<unit Type="Stat" MaxHealth="5" RepeatRate="1"/>)", ClassFlag::Stat, ClassFlag::Attackable | ClassFlag::Gun},
  };
  for (const FlagCase& c : flagCases) {
    Snippet snippet(c.xml);
    Unit* unit = new Unit();
    unit->LoadXml(nullptr, snippet.Root());
    EXPECT_EQ(unit->ClassFlags & c.set, c.set) << c.xml;
    EXPECT_EQ(unit->ClassFlags & c.clear, 0u) << c.xml;
    delete unit;
  }

  Snippet buffers(R"(<unit BufferSize="2" Id="300" Debris="70000" ScorchSize="30" Level="2"/>)");
  Unit* unit = new Unit();
  unit->LoadXml(&lowResolution, buffers.Root());
  EXPECT_EQ(unit->BufferSizeAI, 3);
  EXPECT_EQ(unit->Id, 300 & 0xFF);
  EXPECT_EQ(unit->Debris, int16_t(70000 & 0xFFFF));
  EXPECT_EQ(unit->ScorchSize, 21);  // 30 x (2/3 and a little), rounded up
  EXPECT_EQ(unit->Level, 2);
  delete unit;
}

TEST_F(UnitRecordTest, CopyFromTakesTheTypeButNotItsIdentity) {
  Unit* type = new Unit();
  Unit* instance = new Unit();
  type->Name = "Rover Tank";
  type->MaxHealth = 300;
  type->TypeIndex = 300;
  type->Spheres.SetGrowBy(1);
  type->Spheres.Add(Sphere{16, 1, 2});
  type->BuildQueue.Add(String("Engineer"));
  type->Orders.Add(Order{});
  type->LastAlarmTime = 9;
  instance->Spheres.Add(Sphere{});
  instance->Spheres.Add(Sphere{});
  const uint32_t id = instance->UnitId;
  EXPECT_EQ(instance->CopyFrom(*type), instance);
  EXPECT_EQ(instance->Name, "Rover Tank");
  EXPECT_EQ(instance->MaxHealth, 300);
  EXPECT_EQ(instance->TypeIndex, 300);
  ASSERT_EQ(instance->Spheres.Count(), 1);
  EXPECT_EQ(instance->Spheres[0].radius, 16);
  EXPECT_EQ(instance->BuildQueue.Count(), 1);
  EXPECT_EQ(instance->Orders.Count(), 0);
  EXPECT_EQ(instance->UnitId, id);
  EXPECT_EQ(instance->LastAlarmTime, 0);
  delete type;
  delete instance;
}

// Saves a unit into a byte vector.
std::vector<uint8_t> Save(Unit& unit) {
  Archive counter;
  counter.BeginCount();
  const int32_t size = unit.Serialize(counter);
  EXPECT_GT(size, 0);
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  Archive archive;
  archive.Attach(bytes.data(), bytes.size(), false);
  EXPECT_EQ(unit.Serialize(archive), size);
  return bytes;
}

int32_t Load(Unit& unit, const std::vector<uint8_t>& bytes) {
  Archive archive;
  archive.Attach(bytes.data(), bytes.size());
  return unit.Serialize(archive);
}

TEST_F(UnitRecordTest, SerializeRoundTripsOrdersQueueAndReferencesAsIds) {
  Player owner;
  owner.Number = 3;
  Unit* target = new Unit();
  Unit* saved = new Unit();
  saved->Target = target;
  saved->HitRollTarget = target;
  saved->Owner = &owner;
  saved->Health = 77;
  saved->LaserOn = 0.25f;
  saved->ClassFlags3 = 0x40;
  saved->ProducedType = target;
  for (uint8_t kind : {OrderMove, OrderAttack, OrderWait}) {
    Order order;
    order.Kind = kind;
    order.X = kind;
    order.Target = kind == OrderAttack ? target : nullptr;
    saved->Orders.Add(order);
  }
  saved->BuildQueue.Add(String("Rover Tank"));
  saved->BuildQueue.Add(String(""));
  saved->UnitId = world.ids.nextUnitId + 100;
  const std::vector<uint8_t> bytes = Save(*saved);

  Unit* loaded = new Unit();
  EXPECT_EQ(Load(*loaded, bytes), int32_t(bytes.size()));
  EXPECT_EQ(loaded->Health, 77);
  EXPECT_EQ(loaded->LaserOn, 0.25f);
  EXPECT_EQ(loaded->ClassFlags3, 0x40u);
  ASSERT_EQ(loaded->Orders.Count(), 3);
  EXPECT_EQ(loaded->Orders[1].Kind, OrderAttack);
  EXPECT_EQ(loaded->Orders[2].X, float(OrderWait));
  ASSERT_EQ(loaded->SavedOrderTargets.Count(), 3);
  EXPECT_EQ(loaded->SavedOrderTargets[1], target->ObjectId);
  EXPECT_EQ(loaded->SavedTarget, target->ObjectId);
  EXPECT_EQ(loaded->SavedHitRollTarget, target->ObjectId);
  EXPECT_EQ(loaded->SavedOwner, 3u);
  EXPECT_EQ(loaded->Target, nullptr);
  EXPECT_EQ(loaded->ProducedType, nullptr);
  ASSERT_EQ(loaded->BuildQueue.Count(), 2);
  EXPECT_EQ(loaded->BuildQueue[0], "Rover Tank");
  EXPECT_EQ(loaded->BuildQueue[1].length, 0);
  EXPECT_EQ(loaded->UnitId, saved->UnitId);
  // Units made after a load never take a loaded unit's id.
  EXPECT_GT(world.ids.nextUnitId, saved->UnitId);
  delete loaded;
  delete saved;
  delete target;
}

TEST_F(UnitRecordTest, ReferencesToObjectsAlreadyGoneAreSavedAsNone) {
  Unit* gone = new Unit();
  Unit* saved = new Unit();
  saved->Target = gone;
  saved->HitRollTarget = gone;
  saved->Link = gone;
  Order order;
  order.Kind = OrderAttack;
  order.Target = gone;
  saved->Orders.Add(order);
  delete gone;
  // A new unit takes the slot; a saved address would now name it.
  Unit* successor = new Unit();
  const std::vector<uint8_t> bytes = Save(*saved);

  Unit* loaded = new Unit();
  EXPECT_EQ(Load(*loaded, bytes), int32_t(bytes.size()));
  EXPECT_EQ(loaded->SavedTarget, 0u);
  EXPECT_EQ(loaded->SavedHitRollTarget, 0u);
  EXPECT_EQ(loaded->SavedLink, 0u);
  ASSERT_EQ(loaded->SavedOrderTargets.Count(), 1);
  EXPECT_EQ(loaded->SavedOrderTargets[0], 0u);
  delete loaded;
  delete successor;
  delete saved;
}

TEST_F(UnitRecordTest, OlderVersionsLoadAndDamagedRecordsFailWithoutLargeAllocation) {
  Unit* saved = new Unit();
  saved->LaserOn = 0.5f;
  saved->ClassFlags3 = 0x10;
  saved->Attack = 42;
  std::vector<uint8_t> bytes = Save(*saved);
  // Version 2: items 46-48 (20 bytes) are not in the record; they sit after the Range and the three reals after it.
  constexpr size_t kVersion3Extra = 20;
  const size_t laserAt = bytes.size() - 4 * 21 - 5 - 4 * 2 - kVersion3Extra;
  std::vector<uint8_t> version2(bytes);
  version2[0] = 2;
  version2.erase(version2.begin() + long(laserAt), version2.begin() + long(laserAt + kVersion3Extra));
  Unit* loaded = new Unit();
  loaded->ClassFlags3 = 0x1;
  EXPECT_EQ(Load(*loaded, version2), int32_t(version2.size()));
  EXPECT_EQ(loaded->Attack, 42);
  EXPECT_EQ(loaded->LaserOn, 1) << "version 2 keeps the instance's LaserOn";
  EXPECT_EQ(loaded->ClassFlags3, 0x10u);
  version2[0] = 1;
  loaded->ClassFlags3 = 0x1;
  EXPECT_EQ(Load(*loaded, version2), int32_t(version2.size()));
  EXPECT_EQ(loaded->ClassFlags3, 0x1u) << "version 1 keeps the instance's third flag word";
  std::vector<uint8_t> future(bytes);
  future[0] = 4;
  EXPECT_EQ(Load(*loaded, future), -1);

  // Every truncation moves fewer bytes than the record holds, and huge counts are bounded by what remains.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
    EXPECT_LT(Load(*loaded, cut), int32_t(bytes.size())) << length;
  }
  const size_t ordersAt = 2 + 4 + 4 + 4 + 8 + 4 + 1 + 1 + 4;
  std::vector<uint8_t> huge(bytes);
  std::memset(&huge[ordersAt], 0x7F, 4);
  Load(*loaded, huge);
  EXPECT_LE(loaded->Orders.Count(), int32_t(bytes.size() / kOrderRecordBytes));
  delete loaded;
  delete saved;
}

TEST_F(UnitRecordTest, HasClassLooksOnlyAtTheClassesList) {
  Snippet snippet(R"(<unit><classes><class Name="Power Cell"/><class Name="Radar"/></classes>
                     <attack><class Name="Airborne"/></attack></unit>)");
  Unit* unit = new Unit();
  EXPECT_FALSE(unit->HasClass("Radar")) << "no element yet";
  unit->Element = snippet.Root();
  TiXmlElement* found = nullptr;
  EXPECT_TRUE(unit->HasClass("Radar", &found));
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->Attribute("Name"), "Radar");
  EXPECT_FALSE(unit->HasClass("radar", &found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(unit->HasClass("Airborne"));
  EXPECT_FALSE(unit->HasClass(nullptr));
  delete unit;
}

}  // namespace
