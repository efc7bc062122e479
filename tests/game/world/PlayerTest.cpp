// Players: the saved record with its references, old and unknown versions, damaged records, the type names and
// the per-frame recount.
#include "game/world/Player.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/files/Archive.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;
using worldtest::RecordingHost;

namespace {

using PlayerTest = worldtest::PoolTest;

// Serialize runs twice: a counting pass gives the size of the buffer, then a second pass fills it.
// Both passes must visit the same fields, or the size check on the second one fails.
std::vector<uint8_t> Save(Player& player) {
  Archive counter;
  counter.BeginCount();
  EXPECT_GT(player.Serialize(counter), 0);
  std::vector<uint8_t> bytes(counter.Done());
  Archive archive;
  archive.Attach(bytes.data(), bytes.size(), false);
  EXPECT_EQ(player.Serialize(archive), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// A `size` below the vector's length presents a record that was cut short. The result is the
// number of bytes read, or a negative value on failure.
int32_t Load(Player& player, const std::vector<uint8_t>& bytes, size_t size) {
  Archive archive;
  archive.Attach(bytes.data(), size);
  return player.Serialize(archive);
}

// Where the history's count sits: the fixed part of the record before it, for a name of that length.
size_t HistoryCountOffset(size_t nameLength) {
  // The leading 1 is the version byte. A four-letter name gives 1 + 5 + 24 + 4 + 16 + 20 + 24 + 80
  // + 88 + 384 = 646. Any change to the fields saved before the history must be repeated in this
  // sum.
  return 1 + (nameLength + 1) + 24 + 4 + 16 + 20 + 24 + (64 + 4 + 12) + (72 + 16) + (368 + 16);
}

// Saves a player that points at another player, at units and at a group, loads the bytes into a
// fresh player, puts that one in the old one's place and relinks. Plain values are back right
// after loading; pointers need the world to resolve them.
TEST_F(PlayerTest, ASavedPlayerReloadsWithItsReferencesRelinked) {
  World world;
  world.SetMapSize(10, 10, 48, 48);
  // Numbers start at 1 while list positions start at 0, so the ally at position 1 is saved as
  // number 2.
  for (int i = 0; i < 2; ++i) {
    Player* player = new Player();
    player->Number = i + 1;
    world.players.Add(player);
  }
  Player& first = *world.players[0];
  Player& second = *world.players[1];
  Unit* wall = MakeUnit(100, 100, ClassFlag::Wall, 0, &first);
  Unit* tank = MakeUnit(200, 200, ClassFlag::Mobile, 0, &first);
  world.AddObject(wall);
  world.AddObject(tank);
  first.Name = "Avalon";
  first.Type = PlayerIdle;
  first.Ally = &second;
  first.VisibilityBit = 1;
  first.VisionMask = 3;
  first.Color = 0x123456;
  first.StartArea = Rect(1, 2, 3, 4);
  first.counts.Credits = 1500;
  first.counts.PowerOutput = 12.5f;
  first.stats.ShotsFired = 77;
  first.ai.WallUnderConstruction = wall;
  first.ai.MassAttack = 123;
  first.ai.Work344[5] = -9;
  first.History.Add(first.counts);
  first.BaseSites.Add({5, 6});
  first.DangerousLocations.Add({7, 8, 9});
  first.PointClasses.Add(String("Ore"));
  // The tank is referred to from the selection and from the group, so the relink has to resolve
  // the same unit in both lists.
  first.Selection.Members.Add(tank);
  AIGroup* group = new AIGroup();
  group->State = AIGroupGathered;
  group->GatherPt = {40, 50};
  group->Members.Add(tank);
  group->Members.Add(wall);
  first.Groups.Add(group);

  const std::vector<uint8_t> bytes = Save(first);
  Player* loaded = new Player();
  ASSERT_EQ(Load(*loaded, bytes, bytes.size()), static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(loaded->Ally, nullptr) << "references wait for the relink";
  EXPECT_EQ(loaded->SavedAlly, 2u);
  EXPECT_EQ(loaded->SourceLink, 1u);
  // A unit reference is held as an object id until the relink turns it back into a pointer.
  EXPECT_EQ(loaded->SavedWallUnderConstruction, wall->ObjectId);
  // Both units move to the loaded player before the old one is deleted, otherwise their Owner
  // would point at freed memory.
  wall->Owner = loaded;
  tank->Owner = loaded;
  delete world.players[0];
  // The slot holds a dangling pointer after the delete, so it must be refilled before
  // RelinkPlayers walks the list.
  world.players[0] = loaded;
  world.RelinkPlayers();

  EXPECT_STREQ(loaded->Name.Text(), "Avalon");
  EXPECT_EQ(loaded->Type, PlayerIdle);
  EXPECT_EQ(loaded->Ally, world.players[1]);
  EXPECT_EQ(loaded->VisionMask, 3u);
  EXPECT_EQ(loaded->Color, 0x123456u);
  EXPECT_EQ(loaded->StartArea.bottom, 4);
  EXPECT_EQ(loaded->counts.Credits, 1500);
  EXPECT_EQ(loaded->counts.PowerOutput, 12.5f);
  EXPECT_EQ(loaded->stats.ShotsFired, 77);
  EXPECT_EQ(loaded->ai.WallUnderConstruction, wall);
  EXPECT_EQ(loaded->ai.MassAttack, 123.0f);
  EXPECT_EQ(loaded->ai.Work344[5], -9);
  // The test did not set this field, so the -1 is the value a new player starts with, carried
  // through the record.
  EXPECT_EQ(loaded->ai.ResearchType, -1);
  ASSERT_EQ(loaded->History.Count(), 1);
  EXPECT_EQ(loaded->History[0].Credits, 1500);
  ASSERT_EQ(loaded->DangerousLocations.Count(), 1);
  EXPECT_EQ(loaded->DangerousLocations[0].time, 9.0f);
  EXPECT_EQ(loaded->BaseSites[0].y, 6.0f);
  EXPECT_STREQ(loaded->PointClasses[0].Text(), "Ore");
  ASSERT_EQ(loaded->Selection.Members.Count(), 1);
  EXPECT_EQ(loaded->Selection.Members[0], tank);
  ASSERT_EQ(loaded->Groups.Count(), 1);
  EXPECT_EQ(loaded->Groups[0]->State, AIGroupGathered);
  EXPECT_EQ(loaded->Groups[0]->GatherPt.y, 50.0f);
  ASSERT_EQ(loaded->Groups[0]->Members.Count(), 2);
  // Member order survives: the wall was added after the tank and is still second.
  EXPECT_EQ(loaded->Groups[0]->Members[1], wall);
  EXPECT_EQ(CurrentObjectPools()->part.Used(), 1u)
      << "the loaded group took a Part slot, the saved one gave its slot back";

  // Saving the reloaded player gives the same bytes.
  EXPECT_EQ(Save(*loaded), bytes);
}

TEST_F(PlayerTest, OldVersionsLoadAndNewerOnesAreRefused) {
  Player player;
  // The bit and the mask differ on purpose, so the loaded mask tells which of the two it came
  // from.
  player.VisibilityBit = 4;
  player.VisionMask = 12;
  std::vector<uint8_t> bytes = Save(player);
  ASSERT_EQ(bytes[0], 2);
  struct Case {
    uint8_t version;
    bool loads;
    uint32_t visionMask;
  } cases[] = {{1, true, 4}, {2, true, 12}, {3, false, 0}};
  // Just the version byte changes between rows; the rest of the record stays the same. Version 1
  // takes the mask from VisibilityBit and gives 4, version 2 takes the stored 12, and both still
  // read the record to its end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    bytes[0] = c.version;
    Player loaded;
    const int32_t result = Load(loaded, bytes, bytes.size());
    if (!c.loads) {
      // For a refused version the result alone matters, so the row's mask value is not compared.
      EXPECT_EQ(result, -1);
      continue;
    }
    EXPECT_EQ(result, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(loaded.VisionMask, c.visionMask);
  }
}

TEST_F(PlayerTest, DamagedRecordsFailWithoutLargeAllocations) {
  Player player;
  // Each list gets at least one entry, so that the cuts below also fall inside list data and not
  // just between empty lists. A null selection member is saved as well.
  player.Name = "Kess";
  player.History.Add(PlayerCounts{});
  player.History.Add(PlayerCounts{});
  player.BaseSites.Add({1, 2});
  player.PointClasses.Add(String("Gold"));
  player.Selection.Members.Add(nullptr);
  player.Groups.Add(new AIGroup());
  const std::vector<uint8_t> bytes = Save(player);
  // Tries each shorter length, from no bytes at all to one byte missing. Every one must give a
  // negative result, not a player that is partly filled yet reported as loaded.
  for (size_t size = 0; size < bytes.size(); ++size) {
    Player loaded;
    EXPECT_LT(Load(loaded, bytes, size), 0) << "cut at " << size;
  }

  // Counts that the bytes left cannot hold: the list keeps what it could read and stays small.
  const size_t offset = HistoryCountOffset(4);
  // The count is stored low byte first, so two history entries show as a 2 in its first byte. This
  // stops the test if the offset no longer points at the count.
  ASSERT_EQ(bytes[offset], 2) << "the record layout moved";
  // One count far beyond what the record can hold, and one below zero.
  for (int32_t count : {0x7FFFFFFF, -5}) {
    SCOPED_TRACE(count);
    std::vector<uint8_t> damaged = bytes;
    // Overwrites the four count bytes, low byte first: -5 becomes FB FF FF FF.
    for (int i = 0; i < 4; ++i) damaged[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
    Player loaded;
    const int32_t result = Load(loaded, damaged, damaged.size());
    if (count < 0) {
      // A negative count reads as an empty list. The two saved entries are then still in the
      // stream and get read as later fields, so the result must not claim the full record.
      EXPECT_LT(result, static_cast<int32_t>(damaged.size()));
      EXPECT_EQ(loaded.History.Count(), 0);
    } else {
      EXPECT_LT(result, 0);
      // The list may reserve at most one entry per 64 bytes of the record, although the count asks
      // for more than two billion.
      EXPECT_LE(loaded.History.Capacity(), static_cast<int32_t>(damaged.size() / 64));
    }
  }
}

TEST_F(PlayerTest, EveryPlayerTypeHasAName) {
  EXPECT_STREQ(PlayerTypeName(PlayerHuman), "Human");
  EXPECT_STREQ(PlayerTypeName(PlayerRobotic), "5 Robotic");
  EXPECT_STREQ(PlayerTypeName(PlayerIdle), "Idle");
  // Values past either end of the known types get the fallback name instead of reading outside a
  // table.
  EXPECT_STREQ(PlayerTypeName(8), "Unknown");
  EXPECT_STREQ(PlayerTypeName(-1), "Unknown");
}

TEST_F(PlayerTest, UpdatePlayerStatsRecountsEveryPlayer) {
  RecordingHost host;
  World world;
  world.SetHost(&host);
  world.SetMapSize(20, 20, 48, 48);
  Player* player = new Player();
  world.players.Add(player);
  // Stale figures: the debt must be raised to 0, and the 99 must be replaced, not added to.
  player->counts.Credits = -40;
  player->counts.NumUnits = 99;
  const uint32_t built = ClassFlag::Built;
  const uint32_t armedMobile = built | ClassFlag::Gun | ClassFlag::Mobile;
  struct Made {
    uint32_t flags;
    uint32_t flags2;
    float powerUsage;
    float powerReserve;
    float health;
    float maxHealth;
    float disabled;
  } made[] = {
      {armedMobile | ClassFlag::Airborne | ClassFlag::Ground, 0, 1, 0, 30, 30, 0},  // airborne only
      {armedMobile | ClassFlag::Sub, 0, 1, 0, 20, 20, 0},
      {built | ClassFlag::Gun | ClassFlag::Static | ClassFlag::Building, 0, 2, 0, 50, 50, 0},  // defensive
      {armedMobile | ClassFlag::Static, 0, 0, 0, 10, 10, 0},                      // offensive and defensive
      {built | ClassFlag::Building, ClassFlag2::BuildFirst, 0, 100, 25, 100, 0},  // power by health
      {built | ClassFlag::Building, 0, 5, 100, 100, 100, 3},                      // disabled: no power
      {ClassFlag::Mobile, 0, 4, 0, 0, 10, 0},                                     // under construction
      {built | ClassFlag::Wall, 0, 9, 9, 9, 9, 0},                                // walls count nowhere
      {armedMobile | ClassFlag::Dead, 0, 9, 9, 9, 9, 0},                          // nor do the dead
      {built | ClassFlag::Stat, 0, 9, 9, 9, 9, 0},                                // a technology
  };
  // All units stand on the same spot, as the recount goes by flags and values, not by place. Each
  // carries 1 metal storage, so the total shows how many units were counted for it.
  for (const Made& m : made) {
    Unit* unit = MakeUnit(100, 100, m.flags, m.flags2, player);
    unit->PowerUsage = m.powerUsage;
    unit->PowerReserve = m.powerReserve;
    unit->Health = m.health;
    unit->MaxHealth = m.maxHealth;
    unit->DisabledTime = m.disabled;
    unit->MetalStorage = 1;
    world.AddObject(unit);
  }
  // This unit is not added to the world; the recount reaches it through placementObject alone,
  // which is how its 0.5 power usage gets into the sum.
  Unit placing;
  placing.Owner = player;
  placing.ClassFlags |= ClassFlag::Gun;
  placing.PowerUsage = 0.5f;
  world.placementObject = &placing;
  world.UpdateObjectList();
  // With this rule on, output scales with health: 100 reserve at 25 of 100 health makes 25.
  world.rules.PowerOutputBasedOnHealth = 1;
  EXPECT_EQ(world.UpdatePlayerStats(1.0f, 1.0f), 0);

  const PlayerCounts& counts = player->counts;
  EXPECT_EQ(counts.Credits, 0);
  EXPECT_EQ(counts.NumUnits, 7);
  EXPECT_EQ(counts.Population, 5 + 1);
  EXPECT_EQ(counts.AirUnits, 1);
  EXPECT_EQ(counts.GroundUnits, 0);
  EXPECT_EQ(counts.SubUnits, 1);
  // The unit that is both armed, mobile and static counts on both sides, giving 3 offensive and 2
  // defensive.
  EXPECT_EQ(counts.Offensive, 3);
  EXPECT_EQ(counts.Defensive, 2);
  EXPECT_EQ(counts.Buildings, 3);
  // Strength adds up health: 30 + 20 + 10 for the offensive units. The defensive ones give 50 +
  // 10, with the unit of 10 in both sums.
  EXPECT_EQ(player->ai.OffensiveStrength, 60);
  EXPECT_EQ(player->ai.DefensiveStrength, 60);
  EXPECT_EQ(player->ai.UnderConstruction, 1);
  EXPECT_EQ(player->ai.BuildFirstCount, 1);
  EXPECT_EQ(player->stats.NumTechs, 1);
  // The disabled building's 5 is left out, but the unit under construction already draws its 4.
  EXPECT_EQ(counts.PowerUsage, 1 + 1 + 2 + 0 + 0 + 4 + 0.5f);
  EXPECT_EQ(counts.PowerOutput, 25.0f);
  // Six finished units count; the one under construction, the wall, the dead unit and the
  // technology add nothing.
  EXPECT_EQ(player->MetalStorageTotal, 6.0f);
  // `placing` is a local that ends before the world does, so the pointer is taken back.
  world.placementObject = nullptr;

  // Samples every 5 s of game time.
  EXPECT_EQ(player->History.Count(), 0);
  // The first call left 1 s on the timer, so 4 more reach the 5 s interval. The sample is stamped
  // with the game time, and the timer starts again from 0.
  world.UpdatePlayerStats(4.0f, 5.0f);
  ASSERT_EQ(player->History.Count(), 1);
  EXPECT_EQ(world.statsSampleTimes[0], 5.0f);
  EXPECT_EQ(world.statsTimer, 0.0f);
  world.UpdatePlayerStats(0.0f, 5.0f);
  EXPECT_EQ(player->History.Count(), 1) << "nothing while paused";

  // The named player is spared, and as no other player exists here, nobody is marked.
  world.SetOtherPlayersDefeated(player, 4);
  EXPECT_EQ(player->ai.Defeated, 0);
  world.DeleteAllObjects();
  world.SetHost(nullptr);
}

}  // namespace
