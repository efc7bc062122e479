// Unit: its statistics from schema elements, what an instance copies from its type, and the saved unit record.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "engine/files/Archive.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/LogCapture.h"

using worldtest::Snippet;

namespace {

using UnitRecordTest = worldtest::PoolTest;

TEST_F(UnitRecordTest, LoadXmlReadsTheStatisticsTable) {
  FrameContext lowResolution;
  // Low resolution brings distances from the element down to about two thirds and rounds them up:
  // 100 gives 67, 10 gives 7 and 64 gives 43. The default ViewRad of 64 is not scaled, and neither
  // are plain numbers such as Armor.
  lowResolution.SetResolution(true);
  struct Case {
    const char* xml;
    bool low;
    // A pointer to member lets each row name the float it checks. In the first row 48 is 2 x 24,
    // from the smaller side, and a Width of 0 still yields 24, as one tile would. Health starts
    // from MaxHealth unless the element gives its own value or a BuildTime, which makes it start
    // at 0.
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
      // Distances beyond the largest map's diagonal (283 tiles) are held to it: a sight circle of two billion
      // pixels would be laid row by row every pass.
      {R"(<unit ViewRad="2147483647"/>)", false, &Unit::ViewRad, 283 * 48},
      {R"(<unit ViewRad="13584"/>)", false, &Unit::ViewRad, 13584},
      {R"(<unit ViewRad="2147483647"/>)", true, &Unit::ViewRad, 283 * 32},
      {R"(<unit RadarRad="1e30"/>)", false, &Unit::RadarRad, 283 * 48},
      {R"(<unit DisruptorRad="nan"/>)", false, &Unit::DisruptorRad, 0},
      {R"(<unit ShieldRad="99999999" Range="inf"/>)", false, &Unit::ShieldRad, 283 * 48},
      {R"(<unit ShieldRad="99999999" Range="1e12"/>)", false, &Unit::Range, 283 * 48},
      {R"(<unit CollisionRad="1e9"/>)", false, &Unit::CollisionRad, 283 * 48},
  };
  for (const Case& c : cases) {
    Snippet snippet(c.xml);
    FrameContext full;
    Unit* unit = new Unit();
    EXPECT_EQ(unit->LoadXml(c.low ? &lowResolution : &full, snippet.Root()), 0);
    // Exact comparison works here because the expected values are whole numbers or 1.5. The limit
    // is 283 x 48 = 13584 in full resolution and 283 x 32 = 9056 in low, and a value exactly on
    // the limit passes unchanged.
    EXPECT_EQ(unit->*c.field, c.expected) << c.xml;
    delete unit;
  }

  // Flags follow from which attributes give a readable number, not from their size: Speed="0"
  // makes the unit Mobile, while "fast" leaves it Static just as a missing Speed does. With
  // Type="Stat" the health and repeat rate no longer make it Attackable or a Gun.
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
    // LoadXml is called without a frame context here, so it has to accept null for one.
    unit->LoadXml(nullptr, snippet.Root());
    // Comparing with the whole mask demands every bit in it; a plain non-zero test would be
    // content with one. An empty clear mask makes the next check pass by itself.
    EXPECT_EQ(unit->ClassFlags & c.set, c.set) << c.xml;
    EXPECT_EQ(unit->ClassFlags & c.clear, 0u) << c.xml;
    delete unit;
  }

  Snippet buffers(R"(<unit BufferSize="2" Id="300" Debris="70000" ScorchSize="30" Level="2"/>)");
  Unit* unit = new Unit();
  unit->LoadXml(&lowResolution, buffers.Root());
  EXPECT_EQ(unit->BufferSizeAI, 3);
  // Numbers too large for their field keep their low bits and are not held to a limit: 300 becomes
  // 44 in the byte, and the Debris of 70000 becomes 70000 - 65536 = 4464.
  EXPECT_EQ(unit->Id, 300 & 0xFF);
  EXPECT_EQ(unit->Debris, int16_t(70000 & 0xFFFF));
  EXPECT_EQ(unit->ScorchSize, 21);  // 30 x (2/3 and a little), rounded up
  EXPECT_EQ(unit->Level, 2);
  delete unit;
}

// A type's load says what it held; a state's params, read again at every change of state, hold it quietly.
TEST_F(UnitRecordTest, ADistanceHeldToTheMapIsLoggedOnceForItsType) {
  Snippet snippet(R"(<unit Name="Scout" ViewRad="2147483647"/>)");
  FrameContext full;
  // The capture has to be in place before the first load, since that is the load expected to write
  // the line.
  testsupport::LogCapture log;
  Unit* type = new Unit();
  ASSERT_EQ(type->LoadXml(&full, snippet.Root()), 0);
  EXPECT_EQ(log.Text(), "Unit Scout: ViewRad 2.14748e+09 is beyond the largest map and is held to 13584\n");
  // Between the two loads the unit is given its Element. The second load reads the same
  // attributes, still holds the distance to the limit, and logs nothing.
  type->Element = snippet.Root();
  log.Clear();
  // A value far from the limit, so that finding 13584 afterwards proves the second load wrote the
  // field and did not just leave the first result.
  type->ViewRad = 10;
  ASSERT_EQ(type->LoadXml(&full, snippet.Root()), 0);
  EXPECT_EQ(type->ViewRad, 13584);
  EXPECT_EQ(log.Text(), "");
  delete type;
}

TEST_F(UnitRecordTest, CopyFromTakesTheTypeButNotItsIdentity) {
  Unit* type = new Unit();
  Unit* instance = new Unit();
  type->Name = "Rover Tank";
  type->MaxHealth = 300;
  // Above 255, so an index squeezed into a byte on the way would come out as 44.
  type->TypeIndex = 300;
  type->Spheres.SetGrowBy(1);
  type->Spheres.Add(Sphere{16, 1, 2});
  type->BuildQueue.Add(String("Engineer"));
  // The order and the alarm time below are given to the type only to show that they stay behind:
  // they belong to the life of one unit, and the instance must end with no orders and time 0.
  type->Orders.Add(Order{});
  type->LastAlarmTime = 9;
  // The instance begins with two spheres and the type has one. A count of 1 after the copy shows
  // that the list was replaced; appending would give 3.
  instance->Spheres.Add(Sphere{});
  instance->Spheres.Add(Sphere{});
  // Taken before the copy, because afterwards there would be nothing to compare the instance's id
  // with.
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
  // Serialize runs twice: a counting pass that only yields the size, then a writing pass into a
  // buffer of just that size. Both must report the same number, or the two passes went through
  // different fields.
  Archive counter;
  counter.BeginCount();
  const int32_t size = unit.Serialize(counter);
  EXPECT_GT(size, 0);
  // EXPECT_GT records a failure but does not stop the function. A negative size turned straight
  // into size_t would ask for an enormous vector, so it becomes an empty one.
  std::vector<uint8_t> bytes(size_t(size > 0 ? size : 0));
  Archive archive;
  // The last argument turns the archive to writing; Load leaves it out and reads.
  archive.Attach(bytes.data(), bytes.size(), false);
  EXPECT_EQ(unit.Serialize(archive), size);
  return bytes;
}

int32_t Load(Unit& unit, const std::vector<uint8_t>& bytes) {
  Archive archive;
  // The result is the number of bytes moved, equal to the size of the vector when the whole record
  // was taken. Callers compare it, so nothing is checked here.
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
  // Given a value on purpose: this pointer does not come back with the record and must be null in
  // the loaded unit.
  saved->ProducedType = target;
  for (uint8_t kind : {OrderMove, OrderAttack, OrderWait}) {
    Order order;
    order.Kind = kind;
    order.X = kind;
    // Only the middle order has a target, so its id has to turn up at index 1 of
    // SavedOrderTargets. An id list without entries for targetless orders would have it at index
    // 0.
    order.Target = kind == OrderAttack ? target : nullptr;
    saved->Orders.Add(order);
  }
  saved->BuildQueue.Add(String("Rover Tank"));
  // An empty name must survive as an entry of its own, which is why the loaded queue has to count
  // 2.
  saved->BuildQueue.Add(String(""));
  // Placed 100 above the counter, so the check at the end passes only if the load itself moves the
  // counter past this id.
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
  // Loading does not turn ids back into pointers. The pointers stay null and the ids wait in the
  // Saved fields until all objects exist and can be linked.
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
  // The target dies while the saved unit still refers to it in four places: three fields and one
  // order.
  delete gone;
  // A new unit takes the slot; a saved address would now name it.
  Unit* successor = new Unit();
  const std::vector<uint8_t> bytes = Save(*saved);

  Unit* loaded = new Unit();
  EXPECT_EQ(Load(*loaded, bytes), int32_t(bytes.size()));
  // Zero stands for no object. The dead target must be recognised as gone when the record is
  // written, although its slot now holds a live unit.
  EXPECT_EQ(loaded->SavedTarget, 0u);
  EXPECT_EQ(loaded->SavedHitRollTarget, 0u);
  EXPECT_EQ(loaded->SavedLink, 0u);
  // The order itself is kept; only its target is lost.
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
  // The first byte is the unit's version, so changing it and cutting out the newer fields makes an
  // older record from a current one.
  version2[0] = 2;
  version2.erase(version2.begin() + long(laserAt), version2.begin() + long(laserAt + kVersion3Extra));
  Unit* loaded = new Unit();
  // Unlike the 0x10 in the record, so the checks below can tell whether the flag word came from
  // the record or was left alone.
  loaded->ClassFlags3 = 0x1;
  EXPECT_EQ(Load(*loaded, version2), int32_t(version2.size()));
  // Attack lies directly behind the reals that version 3 added, so a reader that still expected
  // them would take its value from the wrong bytes.
  EXPECT_EQ(loaded->Attack, 42);
  EXPECT_EQ(loaded->LaserOn, 1) << "version 2 keeps the instance's LaserOn";
  EXPECT_EQ(loaded->ClassFlags3, 0x10u);
  // The same bytes now claim to be version 1. The load must again account for all of them, yet
  // leave the third flag word as the unit had it.
  version2[0] = 1;
  loaded->ClassFlags3 = 0x1;
  EXPECT_EQ(Load(*loaded, version2), int32_t(version2.size()));
  EXPECT_EQ(loaded->ClassFlags3, 0x1u) << "version 1 keeps the instance's third flag word";
  std::vector<uint8_t> future(bytes);
  // One above the newest version known here. Such a record is refused and not read as if it were
  // version 3.
  future[0] = 4;
  EXPECT_EQ(Load(*loaded, future), -1);

  // Every truncation moves fewer bytes than the record holds, and huge counts are bounded by what remains.
  for (size_t length = 0; length < bytes.size(); ++length) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(length));
    EXPECT_LT(Load(*loaded, cut), int32_t(bytes.size())) << length;
  }
  // The order count is at 32 here and not at 63 as in the filled record below, because this unit
  // has no part, and a part takes 31 bytes.
  const size_t ordersAt = 2 + 4 + 4 + 4 + 8 + 4 + 1 + 1 + 4;
  std::vector<uint8_t> huge(bytes);
  // Four bytes of 0x7F make a count of 2139062143. It is positive, so a check for negative counts
  // would let it through; only the bytes left in the record show that it cannot be true.
  std::memset(&huge[ordersAt], 0x7F, 4);
  EXPECT_EQ(Load(*loaded, huge), E_ARCHIVE_END);
  EXPECT_LE(loaded->Orders.Count(), int32_t(bytes.size() / kOrderRecordBytes));
  delete loaded;
  delete saved;
}

// Gives each field the next value.
template <typename Field, typename Next>
void Fill(Unit& unit, std::initializer_list<Field Unit::*> fields, Next next) {
  // Fields take their values in the order listed, so moving a name in a list changes the bytes
  // expected in kFilledUnitRecord. The generator is passed by copy, but it refers to a counter
  // outside, so the next call carries on where this one stopped. Callers name Field themselves
  // because a field inherited from Obj has another pointer type, from which it could not be
  // deduced.
  for (Field Unit::*field : fields) unit.*field = next();
}

// Identities the filled units share, so that two of them write the same reference bytes.
constexpr uint32_t kFilledUnitId = 0x0A0B0C01;
// Stored low byte first: this one appears in the record as 02 0c 0b 0a from offset 33.
constexpr uint32_t kFilledPartId = 0x0A0B0C02;
constexpr uint32_t kFilledTargetId = 0x0A0B0C03;

// Gives the object a fixed identity, entered in the registry of live objects as its own id was, so references to
// it read as it while it lives.
void GiveObjectId(Obj* object, uint32_t id) {
  ObjectRegistry& registry = CurrentObjectPools()->registry;
  // The object leaves the registry under its old id and enters it under the new one, so the id
  // must change between the two calls.
  registry.Remove(object);
  object->ObjectId = id;
  registry.Add(object);
}

// A unit whose record fields all hold values of their own (step tells two such units apart), with one part, two
// orders, one queued name and references to a target and an owner: a field read into the wrong place shows.
struct FilledUnit {
  // The objects come from the member initialisers at the end of the struct, so they exist before
  // this body runs. The ids are set first, ahead of any reference to the objects.
  explicit FilledUnit(int step) {
    owner.Number = 3;
    GiveObjectId(target, kFilledTargetId);
    GiveObjectId(unit, kFilledUnitId);
    GiveObjectId(part, kFilledPartId);
    part->Pos = {7.5f * float(step), 2};
    part->Rot = float(step);
    part->StateGroup = uint8_t(step);
    unit->Children.Add(part);
    unit->Link = target;
    unit->Target = target;
    unit->HitRollTarget = target;
    unit->Owner = &owner;

    // Step 1 runs from 101.25 up to 177.5 for the last order's Limit, and step 2 starts at 201.25,
    // so the two units share none of these values. Steps of 1.25 are exact in binary, which keeps
    // the stored bytes free of rounding.
    float value = 100.0f * float(step);
    auto nextFloat = [&value] { return value += 1.25f; };
    // Step 1 uses 51 to 79 and step 2 uses 101 to 129. Both ranges fit the byte fields, and 100
    // times the number still fits the 16-bit ones.
    int32_t number = 50 * step;
    auto nextNumber = [&number] { return ++number; };
    // A braced list is evaluated left to right, so x takes the smaller value.
    auto nextPoint = [&nextFloat] { return Vector2D{nextFloat(), nextFloat()}; };
    Fill<float>(*unit,
                {&Unit::Rot,          &Unit::StateTimer,   &Unit::CollisionRad, &Unit::PowerUsage, &Unit::PowerStorage,
                 &Unit::MetalStorage, &Unit::Cost,         &Unit::ViewRad,      &Unit::RadarRad,   &Unit::DisruptorRad,
                 &Unit::SearchTimer,  &Unit::DisabledTime, &Unit::Health,       &Unit::MaxHealth,  &Unit::RegenRate,
                 &Unit::Armor,        &Unit::ShieldRad,    &Unit::Speed,        &Unit::SpeedLimit, &Unit::RotVel},
                nextFloat);
    Fill<float>(*unit, {&Unit::Altitude,         &Unit::Variance,     &Unit::FlightTime,     &Unit::Range,
                        &Unit::MinRange,         &Unit::AmmoSpeed,    &Unit::RepeatRate,     &Unit::LaserOn,
                        &Unit::Reserved,         &Unit::Attack,       &Unit::FireTimer,      &Unit::LastHitTime,
                        &Unit::RetargetTimer,    &Unit::Conversion,   &Unit::ScavengeTime,   &Unit::ScavengeRange,
                        &Unit::CoolingPerSecond, &Unit::PowerReserve, &Unit::ProductionTime, &Unit::BuildTime},
                nextFloat);
    Fill<Vector2D>(*unit,
                   {&Unit::Pos, &Unit::ReturnPoint, &Unit::Velocity, &Unit::LastTrackPos, &Unit::LegStart,
                    &Unit::BuildOffset, &Unit::BuildRally},
                   nextPoint);
    Fill<uint8_t>(*unit,
                  {&Unit::DrawLayer, &Unit::StateGroup, &Unit::Width, &Unit::Height, &Unit::Occupy, &Unit::Level,
                   &Unit::Traversable, &Unit::Shootable, &Unit::Influence, &Unit::CutCorner, &Unit::RetryCount,
                   &Unit::BufferSize, &Unit::BufferSizeAI, &Unit::PathState, &Unit::TileX, &Unit::TileY},
                  [&] { return uint8_t(nextNumber()); });
    Fill<int16_t>(*unit, {&Unit::Debris, &Unit::Kills, &Unit::TilesMoved, &Unit::ScavengeAmount, &Unit::ScavengeLimit},
                  [&] { return int16_t(-100 * nextNumber()); });
    // The factor repeats the number in all four bytes: 72 gives 0x48484848 for ClassFlags, which
    // is easy to find in the record.
    Fill<uint32_t>(*unit,
                   {&Unit::ClassFlags, &Unit::ClassFlags2, &Unit::ClassFlags3, &Unit::AttackMask, &Unit::DamageDealt},
                   [&] { return 0x01010101u * uint32_t(nextNumber()); });
    // Negative values make sure the sign survives: State is -77000 for step 1, stored as 38 d3 fe
    // ff.
    Fill<int32_t>(*unit, {&Unit::State, &Unit::Stance, &Unit::OreCarried}, [&] { return -1000 * nextNumber(); });
    unit->UnitId = 5000 + uint32_t(step);

    for (uint8_t kind : {OrderMove, OrderAttack}) {
      Order order;
      order.Tag = uint16_t(kind * 1000 + step);
      order.Flags = uint8_t(step);
      order.Kind = kind;
      order.X = nextFloat();
      order.Y = nextFloat();
      order.Target = kind == OrderAttack ? target : nullptr;
      order.Elapsed = nextFloat();
      order.Limit = nextFloat();
      unit->Orders.Add(order);
    }
    // Both names have ten letters, so the two units' records are equally long and each field sits
    // at the same offset in both. The cut test joins the records at an offset and depends on this.
    unit->BuildQueue.Add(String(step == 1 ? "Rover Tank" : "Scout Boat"));
  }
  ~FilledUnit() {
    // The unit goes first, while the part in its Children and the target it refers to still exist.
    delete unit;
    delete part;
    delete target;
  }
  // A copy would delete the same three objects a second time, and its unit's Owner would still
  // point at the player inside the first struct.
  FilledUnit(const FilledUnit&) = delete;
  FilledUnit& operator=(const FilledUnit&) = delete;

  Player owner;
  Obj* target = new Obj();
  Obj* part = new Obj();
  Unit* unit = new Unit();
};

// FilledUnit(1)'s record as the game writes it: players' saved games hold these bytes, so they must load as they
// are. At 0 the unit's version, 2 the identity, 32 the part, 63 the order count, 67 and 91 the orders, 115 the
// target, 294 the version-3 reals, 338 the UnitId, 398 the queue count and 402 its name, 413 the last five bytes.
constexpr uint8_t kFilledUnitRecord[] = {
    0x03, 0x01, 0x01, 0x0c, 0x0b, 0x0a, 0x48, 0x48, 0x48, 0x48, 0x03, 0x0c, 0x0b, 0x0a, 0x00, 0x40, 0x17, 0x43, 0x00,
    0x80, 0x18, 0x43, 0x00, 0x80, 0xca, 0x42, 0x33, 0x34, 0x49, 0x49, 0x49, 0x49, 0x01, 0x02, 0x0c, 0x0b, 0x0a, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x40, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x3f,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x99, 0x3a, 0x01, 0x0f, 0x00, 0xc0, 0x28, 0x43, 0x00,
    0x00, 0x2a, 0x43, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x2b, 0x43, 0x00, 0x80, 0x2c, 0x43, 0x81, 0x3e, 0x01, 0x10,
    0x00, 0xc0, 0x2d, 0x43, 0x00, 0x00, 0x2f, 0x43, 0x03, 0x0c, 0x0b, 0x0a, 0x00, 0x40, 0x30, 0x43, 0x00, 0x80, 0x31,
    0x43, 0x03, 0x0c, 0x0b, 0x0a, 0x00, 0xc0, 0x19, 0x43, 0x00, 0x00, 0x1b, 0x43, 0x03, 0x0c, 0x0b, 0x0a, 0x4b, 0x4b,
    0x4b, 0x4b, 0x38, 0xd3, 0xfe, 0xff, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xcd, 0x42, 0xd4, 0xe5, 0x00, 0x80, 0xcf,
    0x42, 0x00, 0x00, 0xd2, 0x42, 0x00, 0x80, 0xd4, 0x42, 0x00, 0x00, 0xd7, 0x42, 0x00, 0x80, 0xd9, 0x42, 0x35, 0x36,
    0x37, 0x00, 0x00, 0xdc, 0x42, 0x00, 0x80, 0xde, 0x42, 0x00, 0x00, 0xe1, 0x42, 0x70, 0xe5, 0x4c, 0x4c, 0x4c, 0x4c,
    0x00, 0x80, 0xe3, 0x42, 0x00, 0x00, 0xe6, 0x42, 0x50, 0xcf, 0xfe, 0xff, 0x0c, 0xe5, 0x38, 0x39, 0x3a, 0x3b, 0x3c,
    0x00, 0x80, 0xe8, 0x42, 0x00, 0x00, 0xeb, 0x42, 0x00, 0x80, 0xed, 0x42, 0x00, 0x00, 0xf0, 0x42, 0x00, 0x80, 0xf2,
    0x42, 0x00, 0x00, 0xf5, 0x42, 0x00, 0x80, 0xf7, 0x42, 0x00, 0x40, 0x1c, 0x43, 0x00, 0x80, 0x1d, 0x43, 0x00, 0x00,
    0xfa, 0x42, 0x00, 0xc0, 0x1e, 0x43, 0x00, 0x00, 0x20, 0x43, 0x00, 0x40, 0x21, 0x43, 0x00, 0x80, 0x22, 0x43, 0x3d,
    0x00, 0x80, 0xfc, 0x42, 0x00, 0x00, 0xff, 0x42, 0x00, 0xc0, 0x00, 0x43, 0x00, 0x00, 0x02, 0x43, 0x00, 0x40, 0x03,
    0x43, 0x00, 0x80, 0x04, 0x43, 0x00, 0xc0, 0x05, 0x43, 0x00, 0x00, 0x07, 0x43, 0x00, 0x40, 0x08, 0x43, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x09, 0x43, 0x00, 0xc0, 0x0a, 0x43, 0x00,
    0x00, 0x0c, 0x43, 0x00, 0x40, 0x0d, 0x43, 0x4a, 0x4a, 0x4a, 0x4a, 0x00, 0x80, 0x0e, 0x43, 0x89, 0x13, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x0f, 0x43, 0xa8, 0xe4, 0x68, 0xcb, 0xfe, 0xff, 0x44, 0xe4, 0x00, 0x00, 0x11,
    0x43, 0x00, 0x40, 0x12, 0x43, 0x00, 0x80, 0x13, 0x43, 0x00, 0xc0, 0x23, 0x43, 0x00, 0x00, 0x25, 0x43, 0x00, 0x40,
    0x26, 0x43, 0x00, 0x80, 0x27, 0x43, 0x00, 0xc0, 0x14, 0x43, 0x00, 0x00, 0x16, 0x43, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x52, 0x6f, 0x76, 0x65, 0x72, 0x20, 0x54, 0x61, 0x6e, 0x6b, 0x00, 0x3e, 0x3f, 0x40, 0x41, 0x42,
};

// Points the references a load leaves as ids back at the target, as the saved-game loader would.
void Relink(Unit& unit, Obj& target) {
  // A load leaves Link null and its id in SavedLink, so the pointer has to be set back before the
  // unit is saved and compared.
  if (unit.SavedLink == target.ObjectId) unit.Link = &target;
  // The two lists can differ in length: after a cut ahead of the orders, the unit still has its
  // own two orders but no ids were read for them. Orders without a target have id 0 and match
  // nothing.
  for (int32_t i = 0; i < unit.Orders.Count() && i < unit.SavedOrderTargets.Count(); ++i) {
    if (unit.SavedOrderTargets[i] == target.ObjectId) unit.Orders[i].Target = &target;
  }
}

TEST_F(UnitRecordTest, TheSavedRecordKeepsItsBytesAndItsReferencesLoadAsIds) {
  const std::vector<uint8_t> record(std::begin(kFilledUnitRecord), std::end(kFilledUnitRecord));
  FilledUnit saved(1);
  // Saved before the second FilledUnit is built, while this is the only one holding the fixed ids.
  EXPECT_EQ(Save(*saved.unit), record);

  // Step 2 differs from the record in its own fields, so a value left over from before the load is
  // noticed: the UnitId would stay 5002 and not become 5001.
  FilledUnit loaded(2);
  ASSERT_EQ(Load(*loaded.unit, record), int32_t(record.size()));
  EXPECT_EQ(loaded.unit->SavedAddress, kFilledUnitId);
  EXPECT_EQ(loaded.unit->Link, nullptr);
  EXPECT_EQ(loaded.unit->SavedLink, kFilledTargetId);
  EXPECT_EQ(loaded.unit->SavedTarget, kFilledTargetId);
  EXPECT_EQ(loaded.unit->SavedHitRollTarget, kFilledTargetId);
  EXPECT_EQ(loaded.unit->SavedOwner, 3u);
  ASSERT_EQ(loaded.unit->SavedOrderTargets.Count(), 2);
  EXPECT_EQ(loaded.unit->SavedOrderTargets[0], 0u);
  EXPECT_EQ(loaded.unit->SavedOrderTargets[1], kFilledTargetId);
  EXPECT_EQ(loaded.unit->UnitId, 5001u);
}

// A record cut anywhere fails, and the unit then holds the fields before the cut from the record and every field
// from the cut on as it was: saved again, it gives the record's first `kept` bytes followed by its own bytes. The
// order list and the queue are taken whole or not at all.
TEST_F(UnitRecordTest, ACutRecordFailsAndLeavesEveryFieldFromTheCutOnAsItWas) {
  const std::vector<uint8_t> record(std::begin(kFilledUnitRecord), std::end(kFilledUnitRecord));
  struct Case {
    size_t length;
    // The field the cut falls into is not taken, so this is where that field starts. A length of
    // 182 leaves two of the four bytes of the real at 180, so 180 are kept. A length of 100 ends
    // in the second order, and since the list is taken whole or not at all, the result goes back
    // to the count at 63.
    size_t kept;
    const char* where;
  } cases[] = {
      {0, 0, "empty"},
      {1, 0, "after the unit's version"},
      {4, 2, "inside the identity"},
      {16, 14, "inside the position"},
      {40, 37, "inside the part"},
      {63, 63, "after the Obj part"},
      {65, 63, "inside the order count"},
      {100, 63, "inside the second order"},
      {115, 115, "after the orders"},
      {182, 180, "inside the radar radius"},
      {300, 298, "inside the version-3 reals"},
      {340, 338, "inside the UnitId"},
      {405, 402, "inside the queued name"},
      {417, 417, "without the last byte"},
      {record.size(), record.size(), "whole"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new unit, because a load that stops halfway has already changed the
    // fields before the cut.
    FilledUnit loaded(2);
    const std::vector<uint8_t> before = Save(*loaded.unit);
    // If the lengths differed, the two halves joined below would not meet at the same field.
    ASSERT_EQ(before.size(), record.size());
    const int32_t result = Load(*loaded.unit, std::vector<uint8_t>(record.begin(), record.begin() + long(c.length)));
    if (c.length == record.size()) {
      EXPECT_EQ(result, int32_t(record.size())) << c.where;
    } else {
      EXPECT_EQ(result, E_ARCHIVE_END) << c.where;
    }
    // Must come before the save: the record's references are back only as ids, and a null Link
    // would be written as no object.
    Relink(*loaded.unit, *loaded.target);
    // For the cut at 100 this takes bytes 0 to 62 from the record and everything from 63 on from
    // the unit's own earlier save. For the cut in the queued name, 402 lies behind the queue
    // count, but both units have one entry, so those four bytes agree in either source.
    std::vector<uint8_t> expected(record.begin(), record.begin() + long(c.kept));
    expected.insert(expected.end(), before.begin() + long(c.kept), before.end());
    EXPECT_EQ(Save(*loaded.unit), expected) << c.where;
  }
}

TEST_F(UnitRecordTest, HasClassLooksOnlyAtTheClassesList) {
  // Two classes stand in the classes list and a third under attack. A search through the whole
  // element would find Airborne as well, and the test expects that it is not found.
  Snippet snippet(R"(<unit><classes><class Name="Power Cell"/><class Name="Radar"/></classes>
                     <attack><class Name="Airborne"/></attack></unit>)");
  Unit* unit = new Unit();
  // A unit that has no element yet has no classes, and asking must give false, not fail.
  EXPECT_FALSE(unit->HasClass("Radar")) << "no element yet";
  unit->Element = snippet.Root();
  TiXmlElement* found = nullptr;
  EXPECT_TRUE(unit->HasClass("Radar", &found));
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->Attribute("Name"), "Radar");
  // Names are compared with case. The pointer still holds the Radar element from the call before,
  // so a miss must set it to null, or a caller would go on with the old result.
  EXPECT_FALSE(unit->HasClass("radar", &found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(unit->HasClass("Airborne"));
  EXPECT_FALSE(unit->HasClass(nullptr));
  delete unit;
}

}  // namespace
