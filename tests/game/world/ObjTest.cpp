// Obj: attribute loading with scaling, the flag-name table, state groups, pools and the saved record.
#include "game/world/Obj.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Result.h"
#include "engine/files/Archive.h"
#include "game/world/Ani.h"
#include "game/world/AIGroup.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::PoolTest;
using worldtest::Snippet;

namespace {

using ObjTest = PoolTest;

TEST_F(ObjTest, LoadXmlReadsTheSchemaAttributes) {
  FrameContext low;
  low.SetResolution(true);
  FrameContext full;
  full.SetResolution(false);
  struct Case {
    const char* xml;
    FrameContext* context;
    Vector2D pos;
    float rot;
    uint32_t flags;
    uint8_t draw;
    uint8_t stateGroup;
  } cases[] = {
      {R"(<object Pos="10 20"/>)", &low, {7, 14}, 0, ClassFlag::Transform, 1, 0},
      {R"(<object Pos="10 20"/>)", &full, {10, 20}, 0, ClassFlag::Transform, 1, 0},
      {R"(<object Pos="10"/>)", &low, {10, 0}, 0, 0, 1, 0},
      {R"(<object Rot="45"/>)", &low, {0, 0}, 45, ClassFlag::Transform, 1, 0},
      {R"(<object Type="Barrel"/>)", &full, {0, 0}, 0, ClassFlag::Barrel | ClassFlag::Transform, 1, 0},
      {R"(<object Type="Muzzle"/>)", &full, {0, 0}, 0, ClassFlag::Muzzle, 1, 0},
      {R"(<object Type="Stat"/>)", &full, {0, 0}, 0, ClassFlag::Stat, 1, 0},
      {R"(<object Type="barrel"/>)", &full, {0, 0}, 0, 0, 1, 0},
      {R"(<object Draw="258"/>)", &full, {0, 0}, 0, 0, 2, 0},
      {R"(<object StateGroup="dead"/>)", &full, {0, 0}, 0, 0, 1, 0},
      {R"(<object StateGroup="Dead Water"/>)", &full, {0, 0}, 0, 0, 1, 22},
      {R"(<object><property name="StateGroup" value="Crash"/></object>)", &full, {0, 0}, 0, 0, 1, 12},
  };
  for (const Case& c : cases) {
    Snippet snippet(c.xml);
    Obj object;
    EXPECT_EQ(object.LoadXml(c.context, snippet.Root()), 0);
    // Loading the same element twice changes nothing more.
    EXPECT_EQ(object.LoadXml(c.context, snippet.Root()), 0);
    EXPECT_FLOAT_EQ(object.Pos.x, c.pos.x) << c.xml;
    EXPECT_FLOAT_EQ(object.Pos.y, c.pos.y) << c.xml;
    EXPECT_FLOAT_EQ(object.Rot, c.rot) << c.xml;
    EXPECT_EQ(object.ClassFlags, c.flags) << c.xml;
    EXPECT_EQ(object.DrawLayer, c.draw) << c.xml;
    EXPECT_EQ(object.StateGroup, c.stateGroup) << c.xml;
  }
}

TEST(FrameContextTest, LowResolutionLengthsRoundUpInDoublePrecision) {
  FrameContext context;
  context.SetResolution(true);
  EXPECT_EQ(context.TileWidth, 32);
  EXPECT_EQ(context.ScaleLength(48), 33);
  EXPECT_EQ(context.ScaleLength(30), 21);
  EXPECT_EQ(context.ScaleLength(0), 0);
  context.SetResolution(false);
  EXPECT_EQ(context.TileHeight, 48);
  EXPECT_EQ(context.ScaleLength(48), 48);
}

TEST(ClassFlagsTest, EveryNameRoundTripsThroughTheTableToItsBit) {
  struct Group {
    int32_t word;
    int32_t first;
    int32_t count;
  } groups[] = {{1, kFlagNamesClassFlags, 32}, {2, kFlagNamesClassFlags2, 32}, {3, kFlagNamesClassFlags3, 17}};
  for (const Group& group : groups) {
    for (int32_t bit = 0; bit < group.count; ++bit) {
      const char* name = FlagNameTable[group.first + bit];
      EXPECT_EQ(FlagMaskFromName(name, group.word), 1u << bit) << name;
    }
  }
  EXPECT_EQ(ClassFlag2::Params, 0x400u);
  EXPECT_EQ(ClassFlag2::Remove, 0x200000u);
  EXPECT_EQ(ClassFlag::Static, 0x08000000u);
  EXPECT_EQ(FlagMaskFromName("Params", 1), 0u);
  EXPECT_EQ(FlagMaskFromName("params", 2), 0u);
  // Names that are both a flag and an order or effect kind are found in the group asked for.
  EXPECT_EQ(FindFlagName("Repair", kFlagNamesClassFlags, kFlagNamesClassFlags2), 17);
  EXPECT_EQ(FindFlagName("Repair", kFlagNamesOrderKinds, kFlagNamesEffectKinds), kFlagNamesOrderKinds + 20);
  EXPECT_EQ(FindFlagName("Muzzle", kFlagNamesEffectKinds, kFlagNameCount), kFlagNamesEffectKinds + 4);
  EXPECT_STREQ(FlagNameTable[kFlagNamesOrderKinds], "None");
  EXPECT_STREQ(FlagNameTable[kFlagNamesEffectKinds - 1], "FutureTarget");
  EXPECT_STREQ(FlagNameTable[kFlagNameCount - 1], "Contrail");
  EXPECT_EQ(FindFlagName(nullptr, 0, kFlagNameCount), -1);
}

TEST(ClassFlagsTest, StateGroupNamesAreExact) {
  for (int32_t state = 0; state < 256; ++state) {
    const char* name = StateGroupName(static_cast<uint8_t>(state));
    if (name) {
      EXPECT_EQ(FindStateGroup(name), state) << name;
    }
  }
  EXPECT_EQ(FindStateGroup("Dead Water"), 22);
  EXPECT_EQ(FindStateGroup("DeadWater"), 0);
  EXPECT_EQ(FindStateGroup("idle"), 0);
  EXPECT_EQ(StateGroupName(15), nullptr);
}

TEST(ObjectPoolsTest, SlotCountsFollowTheSettingAndTheMapAndStayWithinAPool) {
  constexpr uint32_t most = ObjectPool::MaxCapacity;
  struct Case {
    int32_t setting;
    ObjectPoolSizes mapShare;
    ObjectPoolSizes sizes;
  } cases[] = {
      {4000, {}, {40000, 20000, 550, 28000, 2000, 2000}},
      {kMaxMemoryPoolSize, {}, {65530, 32765, 550, 45871, 3276, 3276}},
      {1, {}, {10, 5, 550, 7, 0, 0}},
      {-5, {}, {0, 0, 550, 0, 0, 0}},
      // The largest map full of trees on top of the smallest setting.
      {1000, {80000, 40000, 0, 80000, 0, 0}, {90000, 45000, 550, 87000, 500, 500}},
      {200000, {most, most, most, most, most, most}, {most, most, most, most, most, most}},
  };
  for (const Case& c : cases) {
    const ObjectPoolSizes sizes = ObjectPoolSizesFor(c.setting, c.mapShare);
    EXPECT_EQ(sizes.objSlots, c.sizes.objSlots) << c.setting;
    EXPECT_EQ(sizes.unitSlots, c.sizes.unitSlots) << c.setting;
    EXPECT_EQ(sizes.aniSlots, c.sizes.aniSlots) << c.setting;
    EXPECT_EQ(sizes.aniInstSlots, c.sizes.aniInstSlots) << c.setting;
    EXPECT_EQ(sizes.partSlots, c.sizes.partSlots) << c.setting;
    EXPECT_EQ(sizes.emitterSlots, c.sizes.emitterSlots) << c.setting;
  }
}

// An object made from a definition takes its own Unit and one slot a part, in the pool of the part's kind.
TEST(ObjectPoolsTest, ADefinitionTakesASlotForItselfAndEachPart) {
  TiXmlDocument document;
  document.Parse(
      "<unit Name='Turret'><classes><class Name='Building'/></classes><bounds><sphere/></bounds>"
      "<object><animation/><animation/></object><unit><object><animation/></object><params/><stat/></unit></unit>");
  const ObjectPoolSizes slots = DefinitionSlots(document.RootElement());
  EXPECT_EQ(slots.unitSlots, 3u);
  EXPECT_EQ(slots.objSlots, 3u);
  EXPECT_EQ(slots.aniInstSlots, 3u);
  EXPECT_EQ(slots.aniSlots + slots.partSlots + slots.emitterSlots, 0u);
  EXPECT_EQ(DefinitionSlots(nullptr).unitSlots, 0u);
}

// The pools are the world's: its objects live in them, a reset empties them for the next game, and a world that
// goes deletes its objects before its pools. The interface's animations never take a slot.
TEST(WorldPoolsTest, ObjectsLiveInTheirWorldsPoolsAndGoBeforeThem) {
  ASSERT_EQ(CurrentObjectPools(), nullptr);
  EXPECT_EQ(new Obj(), nullptr) << "no world, no pools";
  {
    World world;
    ASSERT_EQ(CurrentObjectPools(), &world.pools);
    ASSERT_EQ(world.pools.Size(2), 0);
    EXPECT_EQ(world.pools.obj.Capacity(), 20u);
    Obj* object = new Obj();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(world.pools.obj.Used(), 1u);
    delete object;
    ASSERT_TRUE(world.definitions.animations.Add(new Ani()));
    EXPECT_EQ(world.pools.ani.Used(), 1u);

    // A second world made meanwhile leaves the first one's pools current.
    World other;
    EXPECT_EQ(CurrentObjectPools(), &world.pools);

    Ani* interfacePicture = MakeInterfaceAni();
    ASSERT_NE(interfacePicture, nullptr);
    EXPECT_EQ(world.pools.ani.Used(), 1u);
    DestroyInterfaceAni(interfacePicture);

    // Each game starts with empty pools sized by the setting.
    ASSERT_EQ(world.ResetPools(3), 0);
    EXPECT_EQ(world.definitions.animations.Count(), 0);
    EXPECT_EQ(world.pools.ani.Used(), 0u);
    EXPECT_EQ(world.pools.obj.Capacity(), 30u);
    // Unit slots are a Unit's size; Part slots hold unit groups and plain objects, whichever is larger; Emitter
    // slots the view's emitters.
    EXPECT_EQ(world.pools.HeldBytes(), 30u * sizeof(Obj) + 15u * sizeof(Unit) + kAniPoolSlots * sizeof(Ani) +
                                           21u * sizeof(AniInst) + 1u * std::max(sizeof(Obj), sizeof(AIGroup)) +
                                           1u * kEmitterSlotBytes);
    // The world goes with a definition still in its pool: it is deleted into live pools (the sanitizer sees any
    // write into freed ones).
    ASSERT_TRUE(world.definitions.animations.Add(new Ani()));
  }
  EXPECT_EQ(CurrentObjectPools(), nullptr);
}

TEST_F(ObjTest, AFullPoolGivesNoObjectAndAFreedSlotIsReused) {
  ASSERT_EQ(world.pools.Size(1), 0);
  ASSERT_EQ(world.pools.obj.Capacity(), 10u);
  std::vector<Obj*> made;
  for (int i = 0; i < 10; ++i) {
    made.push_back(new Obj());
    ASSERT_NE(made.back(), nullptr);
  }
  EXPECT_TRUE(world.pools.Shortage().IsEmpty());
  EXPECT_EQ(new Obj(), nullptr);
  // The pool that ran out is named, for the message a failed game start gives.
  EXPECT_STREQ(world.pools.Shortage().Text(), "the Obj pool of 10 slots ran out");
  Obj* freed = made.back();
  made.pop_back();
  delete freed;
  Obj* again = new Obj();
  EXPECT_EQ(again, freed);
  made.push_back(again);
  // Every object keeps a distinct, non-zero identity.
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_NE(made[i]->ObjectId, 0u);
    for (size_t j = 0; j < i; ++j) EXPECT_NE(made[i]->ObjectId, made[j]->ObjectId);
  }
  for (Obj* object : made) delete object;
}

// Builds a unit-like tree: a root with two parts, the second with a part of its own.
struct Tree {
  Obj root;
  Obj first;
  Obj second;
  Obj nested;
  Tree() {
    root.Children.Add(&first);
    root.Children.Add(&second);
    second.Children.Add(&nested);
  }
};

TEST_F(ObjTest, SavedRecordsLoadIntoARecreatedTreeWithIdsNotAddresses) {
  Tree saved;
  Obj target;
  saved.root.ClassFlags = ClassFlag::Unit | ClassFlag::Mobile;
  saved.root.ClassFlags2 = ClassFlag2::Remove;
  saved.root.Pos = Vector2D(120.5f, -3.25f);
  saved.root.Rot = 270;
  saved.root.DrawLayer = 100;
  saved.root.Link = &target;
  saved.first.StateGroup = StateDead;
  saved.first.DrawLayer = 0;
  saved.nested.Pos = Vector2D(4, 5);
  saved.nested.ClassFlags = ClassFlag::Animation;

  // Each object's record is 31 bytes; the four of the tree follow one another.
  Archive counter;
  counter.BeginCount();
  const int32_t size = saved.root.Serialize(counter);
  ASSERT_EQ(size, 4 * 31);
  std::vector<uint8_t> bytes(size);
  Archive writer;
  writer.Attach(bytes.data(), bytes.size(), false);
  ASSERT_EQ(saved.root.Serialize(writer), size);
  EXPECT_EQ(saved.root.SavedAddress, saved.root.ObjectId);

  Tree loaded;
  Obj stale;
  loaded.root.Link = &stale;
  Archive reader;
  reader.Attach(bytes.data(), bytes.size());
  ASSERT_EQ(loaded.root.Serialize(reader), size);
  const Obj* pairs[][2] = {{&saved.root, &loaded.root},
                           {&saved.first, &loaded.first},
                           {&saved.second, &loaded.second},
                           {&saved.nested, &loaded.nested}};
  for (const auto& pair : pairs) {
    EXPECT_EQ(pair[1]->ClassFlags, pair[0]->ClassFlags);
    EXPECT_EQ(pair[1]->ClassFlags2, pair[0]->ClassFlags2);
    EXPECT_FLOAT_EQ(pair[1]->Pos.x, pair[0]->Pos.x);
    EXPECT_FLOAT_EQ(pair[1]->Pos.y, pair[0]->Pos.y);
    EXPECT_FLOAT_EQ(pair[1]->Rot, pair[0]->Rot);
    EXPECT_EQ(pair[1]->DrawLayer, pair[0]->DrawLayer);
    EXPECT_EQ(pair[1]->StateGroup, pair[0]->StateGroup);
    // The saved identity is the saving object's id; the loaded object keeps its own.
    EXPECT_EQ(pair[1]->SavedAddress, pair[0]->ObjectId);
    EXPECT_NE(pair[1]->ObjectId, pair[0]->ObjectId);
  }
  // The link is stored as the linked object's id and waits for the loader to relink it.
  EXPECT_EQ(loaded.root.Link, nullptr);
  EXPECT_EQ(loaded.root.SavedLink, target.ObjectId);
  EXPECT_EQ(loaded.first.SavedLink, 0u);

  // An unknown version, in the object or in one of its parts, fails the load.
  for (size_t versionAt : {size_t{0}, size_t{31}, size_t{93}}) {
    std::vector<uint8_t> damaged = bytes;
    damaged[versionAt] = 2;
    Tree again;
    reader.Attach(damaged.data(), damaged.size());
    EXPECT_EQ(again.root.Serialize(reader), -1) << versionAt;
  }
  // A record cut anywhere fails instead of reading past its end.
  for (int32_t cut = 0; cut < size; ++cut) {
    Tree again;
    reader.Attach(bytes.data(), static_cast<size_t>(cut));
    EXPECT_LT(again.root.Serialize(reader), 0) << cut;
  }
}

TEST_F(ObjTest, StateAnimationIsTheFirstAnimationPartOfTheStatesGroups) {
  Obj unit, idle, dead, plain, firstAnimation, secondAnimation;
  idle.StateGroup = StateIdle;
  dead.StateGroup = StateDead;
  firstAnimation.ClassFlags = ClassFlag::Animation;
  secondAnimation.ClassFlags = ClassFlag::Animation | ClassFlag::Transform;
  unit.Children.Add(&idle);
  unit.Children.Add(&dead);
  idle.Children.Add(&plain);
  dead.Children.Add(&plain);
  dead.Children.Add(&secondAnimation);
  dead.Children.Add(&firstAnimation);
  EXPECT_EQ(unit.FindStateAnimation(StateDead), &secondAnimation);
  EXPECT_EQ(unit.FindStateAnimation(StateIdle), nullptr);
  EXPECT_EQ(unit.FindStateAnimation(StateRun), nullptr);
  EXPECT_TRUE(secondAnimation.HasClassFlags(ClassFlag::Animation | ClassFlag::Transform));
  EXPECT_FALSE(firstAnimation.HasClassFlags(ClassFlag::Animation | ClassFlag::Transform));
}

}  // namespace
