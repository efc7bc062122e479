// Destruction: what follows a death, once: walls re-shape, effects and sounds, carried units, unowned objects drawn
// into the ground, defeats, the headquarters warning, lost abilities, refunds, statistics and messages.
#include <gtest/gtest.h>

#include <functional>

#include "game/services/SoundEvents.h"
#include "tests/game/world/DamageTestSupport.h"

namespace {

using damagetest::DamageTest;

// Kills objects of many sorts and checks what the world does about each death: wall neighbours
// change shape, effects and sounds reach the recorder, and losses, credits and defeats reach the
// owner. The cases are lambdas in one table and run on the same fixture, so they share world,
// players and recorder. A case builds its objects, usually calls Destroy, which kills first and
// then runs the world's destruction step, and reads the results. The loop at the end wipes the
// objects, the recorder and most player state; a case that changes rules or definitions puts them
// back itself.
class DestructionTest : public DamageTest {
 public:
  // The object dies and is destroyed, with its effects unless skipped.
  void Destroy(Unit* object, uint8_t skipEffects = 0) {
    // The kill has to come first, because the destruction step deals with the consequences of a
    // death and does not stand in for it.
    object->Kill(&context, world.random);
    world.OnObjectDestroyed(object, skipEffects);
  }
  // A built wall piece of the player on the tile.
  Unit* AddWall(int32_t column, int32_t row, Player* owner) {
    // A tile is 48 units wide, so column 5, row 4 gives the position 240, 192.
    Unit* piece = AddTarget(float(column * 48), float(row * 48), owner, ClassFlag::Connectable | ClassFlag::Wall);
    // A rotation other than 0 lets the cases tell a piece that kept its rotation (a corner) from
    // one that was set back to 0 (a span).
    piece->Rot = 45;
    return piece;
  }
  // A unit type the definitions know, of that name, cost and research points.
  Unit* AddType(const char* name, float cost, uint8_t techPoints) {
    Unit* type = new Unit();
    type->Name = name;
    type->Cost = cost;
    type->TechPoints = techPoints;
    // The definitions find the type by its name from here on. The case that adds a type must also
    // remove and delete it, since the clean-up between cases leaves the definitions alone.
    world.definitions.unitTypes.Add(type);
    return type;
  }
};

TEST_F(DestructionTest, WhatADestructionDoes) {
  struct Case {
    const char* what;
    std::function<void(DestructionTest&)> run;
  };
  const Case cases[] = {
      {"a projectile changes nothing",
       [](DestructionTest& t) {
         Unit* shot = t.AddShot(100, 100, t.AddTank(50, 50, t.user), 5);
         // Called directly, without a kill before it: a projectile must be turned away at once, so
         // even its Destroyed mark stays 0.
         t.world.OnObjectDestroyed(shot, 0);
         EXPECT_EQ(shot->Destroyed, 0);
         EXPECT_TRUE(t.recorder.sounds.empty());
         EXPECT_EQ(t.user->stats.NumDeaths, 0);
       }},
      {"the middle of a straight wall of three falls: both ends turn corners with their rotation",
       [](DestructionTest& t) {
         Unit* left = t.AddWall(4, 4, t.user);
         Unit* middle = t.AddWall(5, 4, t.user);
         Unit* right = t.AddWall(6, 4, t.user);
         // All three pieces stand before the refresh, so the fall of the middle one finds both
         // neighbours in place.
         t.Refresh();
         t.Destroy(middle);
         // Each end has now lost its only neighbour. Without a piece on both left and right it
         // becomes a corner, and a corner keeps the 45 it had.
         EXPECT_EQ(left->State, StateCorner);
         EXPECT_EQ(right->State, StateCorner);
         EXPECT_EQ(left->Rot, 45);
         EXPECT_EQ(right->Rot, 45);
       }},
      {"the end of a wall falls: the piece beside it turns a corner; a piece left with left and right spans",
       [](DestructionTest& t) {
         t.AddWall(4, 4, t.user);
         Unit* second = t.AddWall(5, 4, t.user);
         Unit* third = t.AddWall(6, 4, t.user);
         Unit* end = t.AddWall(7, 4, t.user);
         t.Refresh();
         // This piece still has neighbours at columns 4 and 6, so a fresh look at it would make it
         // a span. Setting it to a corner by hand shows whether the fall at column 7 reaches
         // further than the piece directly beside it.
         second->State = StateCorner;
         t.Destroy(end);
         EXPECT_EQ(third->State, StateCorner);
         EXPECT_EQ(second->State, StateCorner) << "not beside the fallen piece: as it was";
         // A row with a piece above its middle: once that falls, the middle has left and right only and spans.
         t.AddWall(8, 8, t.user);
         Unit* centre = t.AddWall(9, 8, t.user);
         t.AddWall(10, 8, t.user);
         Unit* above = t.AddWall(9, 7, t.user);
         t.Refresh();
         // Starts from the wrong shape on purpose, so that the span expected below can only come
         // from the re-shaping.
         centre->State = StateCorner;
         t.Destroy(above);
         EXPECT_EQ(centre->State, StateSpan);
         // Unlike a corner, a span has its rotation set, here from 45 to 0.
         EXPECT_EQ(centre->Rot, 0);
       }},
      {"skipping effects still sparks a ground unit, smokes an aircraft, plays the sounds and books the loss",
       [](DestructionTest& t) {
         Unit* tank = t.AddTank(100, 100, t.user);
         // Both flags ask for effects that skipping must hold back; without them the empty flashes
         // and the unhurt neighbour below would prove nothing.
         tank->ClassFlags3 |= ClassFlag3::DestroyAreaOnDeath | ClassFlag3::ScreenWhiteout;
         Unit* near = t.AddTarget(120, 100, t.enemy);
         Unit* aircraft = t.AddTarget(300, 100, t.user, ClassFlag::Airborne | ClassFlag::Mobile);
         t.Destroy(tank, 1);
         t.Destroy(aircraft, 1);
         EXPECT_EQ(t.recorder.Effects(EffectSparks), 1);
         EXPECT_EQ(t.recorder.Effects(EffectSmoke), 1);
         // Skipping swaps the explosion for one small effect per object, chosen by domain: sparks
         // for the tank, smoke for the aircraft.
         EXPECT_EQ(t.recorder.Effects(EffectExplosion), 0);
         EXPECT_TRUE(t.recorder.scorched.empty());
         EXPECT_TRUE(t.recorder.flashes.empty());
         EXPECT_EQ(near->Health, 100) << "no area explosion";
         EXPECT_EQ(t.recorder.Count(kSoundExplode), 2);
         EXPECT_EQ(t.recorder.Count(kSoundUnitDied), 1) << "the user's armed vehicle; the aircraft is unarmed";
         EXPECT_EQ(t.user->stats.NumDeaths, 2);
       }},
      {"with effects: explosion, smoke, scorch, the area blast and the white flash",
       [](DestructionTest& t) {
         Unit* mega = t.AddTank(100, 100, t.user);
         mega->ClassFlags3 |= ClassFlag3::DestroyAreaOnDeath | ClassFlag3::ScreenWhiteout;
         // The area blast takes its damage from Attack: the neighbour 50 away falls from 100 to
         // 100 - 40 = 60.
         mega->Attack = 40;
         Unit* near = t.AddTarget(150, 100, t.enemy);
         t.Destroy(mega);
         EXPECT_EQ(t.recorder.Effects(EffectExplosion), 1);
         EXPECT_EQ(t.recorder.scorched.size(), 1u);
         EXPECT_EQ(near->Health, 60);
         ASSERT_EQ(t.recorder.flashes.size(), 1u);
         EXPECT_FLOAT_EQ(t.recorder.flashes[0], 0.7f);
       }},
      {"a destroyed transport takes its carried unit with it",
       [](DestructionTest& t) {
         Unit* transport = t.AddTarget(100, 100, t.user, ClassFlag::Mobile, ClassFlag2::Transport);
         Unit* carried = t.AddTank(100, 100, t.user);
         // Link is how the transport holds its unit; the destruction follows it and clears it, so
         // the transport keeps no reference to an object about to be removed.
         transport->Link = carried;
         t.Destroy(transport);
         EXPECT_TRUE(carried->HasClassFlags(ClassFlag::Dead));
         EXPECT_TRUE(carried->HasClassFlags2(ClassFlag2::Remove));
         // The carried unit goes through a destruction of its own and is not merely removed, which
         // is why the owner books two deaths.
         EXPECT_EQ(carried->Destroyed, 1);
         EXPECT_EQ(transport->Link.Get(), nullptr);
         EXPECT_EQ(t.user->stats.NumDeaths, 2);
       }},
      {"a tree leaves its picture on the ground, goes, and touches no statistics",
       [](DestructionTest& t) {
         Unit* tree = t.AddTarget(100, 100, nullptr, 0, ClassFlag2::Tree);
         t.Destroy(tree);
         ASSERT_EQ(t.recorder.drawnIntoTerrain.size(), 1u);
         EXPECT_EQ(t.recorder.drawnIntoTerrain[0], tree);
         EXPECT_TRUE(tree->HasClassFlags2(ClassFlag2::Remove));
         EXPECT_EQ(t.recorder.Count(kSoundTreeDestroyed), 1);
         EXPECT_EQ(t.recorder.Count(kSoundExplode), 0);
         // The tree has no owner to book a loss with, so the check goes over all players to show
         // that none was charged in its place.
         for (const Player* player : t.world.players) EXPECT_EQ(player->stats.NumDeaths, 0);
       }},
      {"All Your Base: a destroyed headquarters defeats its owner and tells everybody",
       [](DestructionTest& t) {
         t.world.rules.VictoryType = 4;
         t.enemy->Name = "Kestria";
         Unit* hq = t.AddTarget(400, 400, t.enemy, ClassFlag::Building);
         hq->Name = "Headquarters";
         t.enemy->Headquarters = hq;
         t.Destroy(hq);
         EXPECT_EQ(t.enemy->ai.Defeated, DefeatedHeadquartersLost);
         EXPECT_EQ(t.enemy->Headquarters.Get(), nullptr);
         ASSERT_FALSE(t.recorder.messages.empty());
         EXPECT_EQ(t.recorder.messages[0], "Kestria has been defeated.");
         EXPECT_EQ(t.recorder.Count(kSoundPlayerDefeated), 1);
         EXPECT_EQ(t.recorder.Count(kSoundNotifyBaseDestroyed), 0) << "not the user's";
         // The loop does not restore the rules. Left at 4, the next case would lose its
         // headquarters under this victory type and could not expect its owner to play on.
         t.world.rules.VictoryType = 0;
       }},
      {"in other victory types the user's headquarters brings the warning, the voice and the help topic",
       [](DestructionTest& t) {
         Unit* hq = t.AddTarget(400, 400, t.user, ClassFlag::Building);
         hq->Name = "Headquarters";
         t.user->Headquarters = hq;
         t.Destroy(hq);
         // The reference to the headquarters is cleared as in the case above, but under victory
         // type 0 the owner stays in the game and only gets the warning.
         EXPECT_EQ(t.user->ai.Defeated, DefeatedPlaying);
         EXPECT_EQ(t.user->Headquarters.Get(), nullptr);
         EXPECT_EQ(t.recorder.warningResets, 1);
         EXPECT_EQ(t.recorder.Count(kSoundNotifyBaseDestroyed), 1);
         ASSERT_FALSE(t.recorder.messages.empty());
         EXPECT_EQ(t.recorder.messages[0], "CRITICAL WARNING:  Headquarters destroyed.");
         ASSERT_FALSE(t.recorder.helpTopics.empty());
         EXPECT_EQ(t.recorder.helpTopics[0], "HQ Destroyed");
       }},
      {"Assassination: a destroyed leader defeats its owner, whatever else it is",
       [](DestructionTest& t) {
         t.world.rules.VictoryType = 1;
         Unit* leader = t.AddTank(400, 400, t.enemy);
         // The flag alone makes the leader; the object is otherwise an ordinary tank, so the
         // defeat cannot depend on it being a building or a headquarters.
         leader->ClassFlags3 |= ClassFlag3::LeaderUnit;
         t.Destroy(leader);
         EXPECT_EQ(t.enemy->ai.Defeated, DefeatedLeaderLost);
         t.world.rules.VictoryType = 0;
       }},
      {"a factory's three queued items are refunded in full and its production stops",
       [](DestructionTest& t) {
         Unit* tankType = t.AddType("Tank Type", 300, 1);
         Unit* boatType = t.AddType("Boat Type", 500, 2);
         Unit* factory = t.AddTarget(400, 400, t.enemy, ClassFlag::Building, ClassFlag2::Factory);
         factory->BuildQueue.Add(String("Tank Type"));
         factory->BuildQueue.Add(String("Boat Type"));
         factory->BuildQueue.Add(String("Tank Type"));
         // No definition has this name, so there is no cost to refund and the entry must survive
         // the emptying of the queue.
         factory->BuildQueue.Add(String("Unknown Type"));
         factory->ProducedType = tankType;
         factory->ProductionTime = 3;
         t.enemy->counts.Credits = 100;
         t.enemy->stats.CreditsSpent = 2000;
         // Room well above the refund, so that the storage limit does not cut the credits checked
         // below.
         t.enemy->MetalStorageTotal = 10000;
         t.Destroy(factory);
         // The three known items cost 300 + 500 + 300 = 1100: credits rise from 100 to 1200 and
         // the spent total falls from 2000 to 900. Their research points come back too, 1 + 2 + 1
         // = 4.
         EXPECT_EQ(t.enemy->counts.Credits, 1200);
         EXPECT_EQ(t.enemy->stats.CreditsSpent, 900);
         EXPECT_EQ(t.enemy->ResearchPoints, 4);
         ASSERT_EQ(factory->BuildQueue.Count(), 1) << "an unknown item stays";
         EXPECT_EQ(factory->ProductionTime, 0);
         EXPECT_EQ(factory->ProducedType, nullptr);
         ASSERT_EQ(t.enemy->DangerousLocations.Count(), 1);
         EXPECT_EQ(t.enemy->DangerousLocations[0].time, 100);
         // Taken out of the definitions before the delete, so the list never holds a dangling
         // pointer. The factory's ProducedType is already null by now.
         for (Unit* type : {tankType, boatType}) {
           t.world.definitions.unitTypes.Remove(type);
           delete type;
         }
       }},
      {"a destroyed storage lowers the total and cuts the credits above it",
       [](DestructionTest& t) {
         Unit* silo = t.AddTarget(400, 400, t.enemy, ClassFlag::Building);
         silo->MetalStorage = 2000;
         t.enemy->MetalStorageTotal = 3000;
         // More than the storage that will remain: 3000 - 2000 leaves room for 1000, so 1500 of
         // these credits are lost.
         t.enemy->counts.Credits = 2500;
         t.Destroy(silo);
         EXPECT_EQ(t.enemy->MetalStorageTotal, 1000);
         EXPECT_EQ(t.enemy->counts.Credits, 1000);
       }},
      {"the help topic comes with the user's first lost building only; losses are counted",
       [](DestructionTest& t) {
         // Start values high enough to show two different falls: both buildings leave the unit
         // count, 5 to 3, but only the turret leaves the population, 5 to 4.
         t.user->counts.NumUnits = 5;
         t.user->counts.Population = 5;
         Unit* first = t.AddTarget(400, 400, t.user, ClassFlag::Building);
         Unit* turret = t.AddTarget(500, 400, t.user, ClassFlag::Building | ClassFlag::Gun);
         t.Destroy(first);
         t.Destroy(turret);
         ASSERT_EQ(t.recorder.helpTopics.size(), 1u);
         EXPECT_EQ(t.recorder.helpTopics[0], "Building Destroyed");
         EXPECT_EQ(t.user->stats.BuildingsLost, 2);
         EXPECT_EQ(t.user->stats.NumDeaths, 2);
         EXPECT_EQ(t.user->counts.NumUnits, 3);
         EXPECT_EQ(t.user->counts.Population, 4) << "only the armed building counts in the population";
         EXPECT_EQ(t.recorder.Count(kSoundExplodeBuilding), 2);
       }},
      {"two radars destroyed while the count is 1 leave it at 0; a shaker shakes the screen",
       [](DestructionTest& t) {
         // One less than the radars about to fall, so the second loss would give -1 if the count
         // were not held at 0.
         t.user->ai.RadarCount = 1;
         for (int32_t i = 0; i < 2; ++i) {
           Unit* radar = t.AddTarget(float(400 + 100 * i), 400, t.user, ClassFlag::Building);
           // Radar and shake are read from the classes of the type's element, not from the class
           // flags, so the object needs an element of its own.
           t.GiveElement(radar, "<unit><classes><class Name=\"Radar\"/><class Name=\"CameraShake\"/></classes></unit>");
           t.Destroy(radar);
         }
         EXPECT_EQ(t.user->ai.RadarCount, 0);
         EXPECT_EQ(t.recorder.shakes.size(), 2u);
       }},
      {"a second destruction of the same object changes nothing more",
       [](DestructionTest& t) {
         Unit* mine = t.AddTarget(100, 100, t.user, 0, ClassFlag2::Mine);
         mine->Range = 100;
         mine->Attack = 30;
         Unit* enemy = t.AddTarget(150, 100, t.enemy);
         t.Destroy(mine);
         // Goes straight to the destruction step, past the kill, to show that this step itself
         // notices an object it has already dealt with.
         t.world.OnObjectDestroyed(mine, 0);
         // The blast costs 30, so 100 becomes 70; a second one would leave 40.
         EXPECT_EQ(enemy->Health, 70) << "one blast";
         EXPECT_EQ(t.user->stats.NumDeaths, 1);
         EXPECT_EQ(t.recorder.Count(kSoundBulletHit), 1);
       }},
      {"the destroyed object's sounds stop, its orders go and its tile is free",
       [](DestructionTest& t) {
         Unit* tank = t.AddTank(240, 240, t.user);
         tank->InsertOrder(1, OrderWait, 5, Vector2D(0, 0), nullptr, -1, 0);
         tank->DisabledTime = 3;
         // Position 240, 240 lies in tile 5, 5 (240 / 48 = 5). The tile is marked by hand so that
         // there is an occupied flag for the destruction to clear.
         t.world.MarkObjectTileFlags(tank, 5, 5, 1, false);
         t.user->Selection.Members.Add(tank);
         t.Destroy(tank);
         EXPECT_EQ(tank->Orders.Count(), 0);
         EXPECT_EQ(tank->DisabledTime, 0);
         // Only the ground bit is looked at; other flags of the tile do not matter here.
         EXPECT_EQ(t.TileFlags(5, 5) & TileFlag::GroundOccupied, 0u);
         EXPECT_EQ(t.user->Selection.Members.Count(), 0);
         ASSERT_EQ(t.recorder.silenced.size(), 1u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run(*this);
    // Objects go before the recorder is replaced, so whatever their deletion may record is dropped
    // with the old recorder, as are its pointers to them.
    world.DeleteAllObjects();
    // Assigned in place, so the recorder keeps its address and pointers to it stay valid.
    recorder = damagetest::DamageHost();
    // This marks the building loss as already announced. Without the reset, an earlier case's lost
    // building would swallow the help topic expected for a first loss.
    world.buildingLossAnnounced = 0;
    // Fields not listed here, such as MetalStorageTotal, carry over, so a case that depends on one
    // sets it itself.
    for (Player* player : world.players) {
      player->stats = PlayerStatistics();
      player->counts = PlayerCounts();
      player->ai = PlayerAIState();
      player->ResearchPoints = 0;
      player->DangerousLocations.Clear();
    }
  }
}

}  // namespace
