// Production: technologies and research points, ore with extractors and cooling towers, repair and conversion,
// and the next orders of idle units (patrol, explore, mines, scavengers).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/world/ProductionTestSupport.h"

namespace productiontest {
namespace {

using OreTest = ProductionTest;

// The same rise has to reach an object in two ways: through the finished technology for a unit
// already in the world, and through ApplyOwnedTechnologies for one made later. Plating turns 100
// health into 110 and a ScavengeAmount of 15 into 17.
TEST_F(OreTest, TechnologiesApplyAlikeBeforeAndAfterTheObjectsTheyRaise) {
  Unit* before = Add("Tank", human, 5, 5);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(before->ScavengeAmount, 15);
  world.StartBuilding("Plating", human, false);
  world.UpdateObjectList();
  EXPECT_FLOAT_EQ(before->MaxHealth, 110.0f) << "10 per cent";
  EXPECT_EQ(before->ScavengeAmount, 17) << "16.5 rounded up";
  Unit* after = world.StartBuilding("Tank", human, false);
  world.production.ApplyOwnedTechnologies(after);
  // The later Tank is compared with the earlier one instead of with fixed numbers, so both ways
  // have to round alike.
  EXPECT_FLOAT_EQ(after->MaxHealth, before->MaxHealth);
  EXPECT_EQ(after->ScavengeAmount, before->ScavengeAmount);
  world.UnlinkObject(after);
  // Another player's objects are not touched.
  Unit* theirs = Add("Tank", computer, 9, 9);
  EXPECT_FLOAT_EQ(theirs->MaxHealth, 100.0f);

  // A robotic computer player's objects are 15 per cent stronger, a newbie's 15 per cent weaker.
  struct Case {
    int32_t type;
    float health;
  };
  for (const Case& c : {Case{PlayerRobotic, 115.0f}, Case{PlayerNewbie, 85.0f}, Case{PlayerNormal, 100.0f}}) {
    computer->Type = c.type;
    Unit* made = world.StartBuilding("Tank", computer, false);
    // The base is set back to 100 after StartBuilding, so the result shows a single application of
    // the player's factor: 100 x 1.15 = 115 or 100 x 0.85 = 85.
    made->MaxHealth = 100;
    world.production.ApplyOwnedTechnologies(made);
    EXPECT_NEAR(made->MaxHealth, c.health, 0.01f) << c.type;
    world.UnlinkObject(made);
  }
}

// The first Lab brings 3 points and a total of 13, so the player starts with 10. The second Lab
// adds nothing, and Tech 2 adds 4 more to reach 17.
TEST_F(OreTest, APointClassPaysOnceAndTheThirdLevelWinsTheScientistsGame) {
  Add("Lab", human, 5, 5);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "You earned 3 research points for building Lab.");
  EXPECT_EQ(human->ResearchPoints, 13);
  Add("Lab", human, 9, 9);
  EXPECT_EQ(human->ResearchPoints, 13) << "the class paid already";
  world.StartBuilding("Tech 2", human, false);
  // No UpdateObjectList runs in between, so level, points and message must be in place when
  // StartBuilding returns.
  EXPECT_EQ(human->TechLevel, 2);
  EXPECT_EQ(human->ResearchPoints, 17);
  EXPECT_EQ(host.messages.back(), "Tech 2 research complete.");
  // The victory type changes between the two technologies, so it has to be read when the third
  // level is reached, not when the game begins.
  world.rules.VictoryType = 6;
  world.StartBuilding("Tech 3", human, false);
  EXPECT_EQ(human->TechLevel, 3);
  EXPECT_NE(computer->ai.Defeated, 0);
  EXPECT_EQ(human->ai.Defeated, 0);
}

TEST_F(OreTest, OreStopsAtTheStorageAndTheWarningComesOnceAMinute) {
  human->MetalStorageTotal = 1000;
  struct Case {
    int32_t credits;
    int32_t amount;
    int32_t added;
    int32_t after;
  };
  // AddOre returns the change in credits, not the amount offered. 980 + 50 is cut to 1000, so 20
  // is returned; 1500 is already over the storage, so the total drops to 1000 and the result is
  // -500.
  for (const Case& c : {Case{100, 50, 50, 150}, Case{980, 50, 20, 1000}, Case{1500, 10, -500, 1000}}) {
    human->counts.Credits = c.credits;
    EXPECT_EQ(world.production.AddOre(human, c.amount, false), c.added) << c.credits;
    EXPECT_EQ(human->counts.Credits, c.after) << c.credits;
  }
  // The last case left the credits at exactly 1000, so the storage is full for the calls below.
  // Messages from the cases above must not be counted with theirs.
  host.messages.clear();
  world.gameTime = 1000;
  // The five calls fall at times 1000 to 1040, inside one minute, so one warning covers them all.
  for (int32_t i = 0; i < 5; ++i) {
    world.production.AddOre(human, 10, true);
    world.gameTime += 10;
  }
  EXPECT_EQ(host.messages.size(), 1u) << "once a minute however often ore comes";
  // The cases that did add ore passed false and are not counted as gathered; the five calls with
  // true added nothing.
  EXPECT_EQ(human->stats.CreditsGathered, 0) << "nothing fitted";
}

TEST_F(OreTest, AnExtractorMakesItsAmountPlusTheCoolingOfTowersThatTouchIt) {
  Add("Headquarters", human, 30, 30);
  // A 2 x 2 mine on tiles 10-11 x 10-11; a tower at a corner counts, one with a gap between does not.
  Unit* mine = Add("Mine", human, 11, 11);
  Unit* corner = Add("Cooling Tower", human, 12, 12);
  Unit* beside = Add("Cooling Tower", human, 9, 10);
  Unit* apart = Add("Cooling Tower", human, 13, 10);
  ASSERT_TRUE(mine && corner && beside && apart);
  Recount();
  world.production.ApplyCoolingTowers(human);
  // Two of the three towers touch the mine and bring 5 each. If the one with the gap counted too,
  // this would be 15.
  EXPECT_FLOAT_EQ(mine->CoolingPerSecond, 10.0f);
  human->counts.Credits = 0;
  Run(1.0f, 3);
  // Each second yields the mine's own 10 plus 10 from cooling, so three frames of one second make
  // 60.
  EXPECT_EQ(mine->OreCarried, 3 * 20);
  EXPECT_EQ(human->stats.CreditsExtracted, 3 * 20);
  // Frames of 0.6 s make ore every second frame: the excess is dropped.
  mine->SearchTimer = 0;
  mine->OreCarried = 0;
  Run(0.6f, 4);
  EXPECT_EQ(mine->OreCarried, 2 * 20);
}

TEST_F(OreTest, ARepairUnitMendsItsOwnSideOnlyAndNothingOnHold) {
  Unit* engineer = Add("Engineer", human, 10, 10);
  Unit* ours = Add("Tank", human, 11, 10);
  Unit* worse = Add("Tank", human, 10, 11);
  Player ally;
  human->Ally = &ally;
  Unit* allied = Add("Tank", computer, 11, 11);
  allied->Owner = &ally;
  // The allied tank gets the lowest health of the three, so it would be picked first if an ally's
  // units were candidates.
  ours->Health = 50;
  worse->Health = 40;
  allied->Health = 10;
  engineer->Stance = StanceHold;
  // The result is 0 on Hold as well as after a repair, so the empty order queue is what shows that
  // nothing was started.
  EXPECT_EQ(world.production.RepairOrConvert(engineer), 0);
  EXPECT_EQ(engineer->Orders.Count(), 0);
  engineer->Stance = StanceDefend;
  EXPECT_EQ(world.production.RepairOrConvert(engineer), 0);
  EXPECT_EQ(engineer->Target.Get(), worse) << "the most damaged of its own side";
  EXPECT_FLOAT_EQ(worse->Health, 60.0f);
  EXPECT_EQ(host.welds, 1);
  // The first call healed 20 and queued a Wait. While that order is there, a further call returns
  // 1, so a caller that wants another step at once must clear the orders first.
  EXPECT_EQ(world.production.RepairOrConvert(engineer), 1) << "it has its Wait";
  // The ally is a local variable that ends with this test, so the unit and the player must let go
  // of it before the fixture takes the world down.
  allied->Owner = computer;
  human->Ally = nullptr;
}

TEST_F(OreTest, AConvertedHeadquartersAndRadarLeaveNoReferenceOrCount) {
  Unit* engineer = Add("Engineer", human, 10, 10);
  Unit* headquarters = Add("Headquarters", computer, 12, 10);
  Unit* radar = Add("Radar Station", computer, 10, 13);
  Add("Headquarters", human, 30, 30);
  ASSERT_TRUE(engineer && headquarters && radar);
  Recount();
  // The headquarters is entered by hand as the player's main building and in its selection, so
  // that the conversion has references to clear.
  computer->Headquarters = headquarters;
  computer->Selection.Members.Add(headquarters);
  EXPECT_EQ(computer->ai.RadarCount, 1);
  computer->counts.Credits = 2000;
  human->counts.Credits = 0;
  // Both calls are asserted because the empty infinite build list checked below would prove
  // nothing if no entry had been made.
  ASSERT_EQ(world.production.QueueBuildItem(headquarters, "Tank", false), 0);
  ASSERT_TRUE(world.production.AddInfiniteBuilds(headquarters));

  world.production.ConvertObject(headquarters, engineer);
  world.production.ConvertObject(radar, engineer);
  EXPECT_EQ(headquarters->Owner, human);
  EXPECT_EQ(computer->Headquarters.Get(), nullptr);
  EXPECT_EQ(computer->Selection.Members.Count(), 0);
  EXPECT_EQ(world.production.infiniteBuilds.Count(), 0);
  // The radar counts are read before the next Recount, so ConvertObject itself has to move them
  // from one player to the other.
  EXPECT_EQ(computer->ai.RadarCount, 0);
  EXPECT_EQ(human->ai.RadarCount, 1);
  // The storage building brought its share of the old side's ore, at most its storage.
  EXPECT_EQ(human->counts.Credits, 1700);
  // Queueing the Tank took 300 of the 2000. The remaining 1700 goes over with the headquarters,
  // which leaves the old owner with 0.
  EXPECT_EQ(computer->counts.Credits, 2000 - 300 - 1700);
  Recount();
  EXPECT_EQ(computer->counts.NumUnits, 0);
}

// Each step adds 20 to Conversion. Against a health of 30 the first step is not enough, while the
// second reaches 40 and changes the owner, after which Conversion starts again from 0.
TEST_F(OreTest, ConversionTakesOverAForeignObjectOnceItExceedsItsHealth) {
  Unit* engineer = Add("Engineer", human, 10, 10);
  Unit* buggy = Add("Buggy", computer, 11, 10);
  Unit* watcher = Add("Tank", human, 15, 15);
  watcher->Target = buggy;
  buggy->Health = 30;
  engineer->Target = buggy;
  EXPECT_EQ(world.production.RepairOrConvert(engineer), 0);
  EXPECT_FLOAT_EQ(buggy->Conversion, 20.0f);
  EXPECT_EQ(buggy->Owner, computer);
  // The first step leaves the engineer with a Wait, which would make the second call return 1
  // without converting anything.
  engineer->Orders.Clear();
  EXPECT_EQ(world.production.RepairOrConvert(engineer), 0);
  EXPECT_EQ(buggy->Owner, human);
  EXPECT_EQ(buggy->Conversion, 0.0f);
  EXPECT_EQ(engineer->Target.Get(), nullptr);
  EXPECT_EQ(watcher->Target.Get(), nullptr) << "its own side no longer aims at it";
}

TEST_F(OreTest, IdleUnitsDecideByStanceAndKind) {
  Unit* tank = Add("Tank", human, 5, 5);
  // A unit with any order, even a Wait, gets nothing new.
  tank->InsertOrder(1, OrderWait, 5, Vector2D(0, 0), nullptr, -1, 0);
  const StepContext context{0.1f, 1};
  world.production.IssueOrders(context, tank);
  EXPECT_EQ(tank->Orders.Count(), 1);
  tank->Orders.Clear();
  // Patrol: A to B and back.
  const Vector2D a = tank->Pos, b(20 * 48, 5 * 48);
  tank->Stance = StancePatrol;
  tank->BuildRally = b;
  world.production.IssueOrders(context, tank);
  ASSERT_EQ(tank->Orders.Count(), 1);
  EXPECT_FLOAT_EQ(tank->Orders[0].X, b.x);
  tank->Orders.Clear();
  // The tank is put on B directly, and A is not given again: the way back has to come from what
  // the unit itself has kept.
  tank->Pos = b;
  world.production.IssueOrders(context, tank);
  ASSERT_EQ(tank->Orders.Count(), 1);
  EXPECT_FLOAT_EQ(tank->Orders[0].X, a.x);
  tank->Orders.Clear();
  tank->BuildRally = Vector2D(0, 100);
  world.production.IssueOrders(context, tank);
  EXPECT_EQ(tank->Orders.Count(), 0) << "a patrol point at x 0 is none";
  // Explore: a tile the owner has not explored; on a fully seen map nothing after 50 tries.
  tank->Stance = StanceExplore;
  EXPECT_EQ(world.production.Explore(context, tank), 0);
  EXPECT_EQ(tank->Orders.Count(), 1);
  tank->Orders.Clear();
  for (uint16_t& word : world.pathGrid.VisibilityArray) word = 0xFF;
  // Explore returns 0 when it has queued an order and 1 when it found no tile to go to.
  EXPECT_EQ(world.production.Explore(context, tank), 1);
}

TEST_F(OreTest, AScavengerCollectsDebrisAndUnloadsItAtARecycler) {
  Add("Headquarters", human, 30, 30);
  Unit* salvager = Add("Salvager", human, 10, 10);
  Unit* scrap = nullptr;
  ASSERT_EQ(world.CreateMapObject("Scrap", 10, 10, 0, &scrap), 0);
  world.UpdateObjectList();
  Recount();
  const StepContext context{0.1f, 1};
  // On Hold it stays idle even with ore to deliver.
  salvager->Stance = StanceHold;
  salvager->OreCarried = 300;
  world.production.IssueOrders(context, salvager);
  EXPECT_EQ(salvager->Orders.Count(), 0);
  salvager->Stance = StanceAttack;
  // A load of 290 leaves room for 10, so the unit goes for more scrap instead of a recycler. It
  // could take 15 in a step, but the limit of 300 cuts that to 10, and the scrap loses just those
  // 10.
  salvager->OreCarried = 290;
  world.production.IssueOrders(context, salvager);
  ASSERT_EQ(salvager->Orders.Count(), 1);
  EXPECT_EQ(salvager->Orders[0].Kind, OrderScavenge) << "the scrap is on its tile, found on a treeless map";
  world.production.CarryOutScavenge(salvager);
  EXPECT_EQ(salvager->OreCarried, 300) << "only 10 more fit";
  EXPECT_EQ(scrap->Debris, 590);
  // Full, without a recycler: it waits and keeps its load.
  salvager->Orders.Clear();
  world.production.IssueOrders(context, salvager);
  ASSERT_EQ(salvager->Orders[0].Kind, OrderDumpDebris);
  world.production.CarryOutDumpDebris(salvager);
  // The Wait goes in front of the DumpDebris order, which stays in the queue, so the unit tries
  // again once the Wait is over.
  ASSERT_EQ(salvager->Orders.Count(), 2);
  EXPECT_EQ(salvager->Orders[0].Kind, OrderWait);
  EXPECT_FLOAT_EQ(salvager->Orders[0].Limit, 5.0f);
  EXPECT_EQ(salvager->OreCarried, 300);
  // Beside a recycler it unloads ScavengeAmount a step.
  Add("Recycler", human, 11, 10);
  // Removing the Wait puts DumpDebris at the head again, as if the time had passed.
  salvager->Orders.RemoveRange(0, 1);
  human->counts.Credits = 0;
  world.production.CarryOutDumpDebris(salvager);
  EXPECT_EQ(salvager->OreCarried, 285);
  EXPECT_EQ(human->counts.Credits, 15);
  EXPECT_EQ(human->stats.CreditsGathered, 15);
  // A wreck of 15 goes in one step, without the mining sound.
  scrap->Debris = 15;
  // With no order to supply a target, the scrap is set by hand. Its 15 equals one step's
  // ScavengeAmount, so a single call empties it.
  salvager->Orders.Clear();
  salvager->OreCarried = 0;
  salvager->Target = scrap;
  host.sounds.clear();
  world.production.CarryOutScavenge(salvager);
  // The empty wreck is marked for removal, and with no UpdateObjectList after that its flags can
  // still be read here.
  EXPECT_NE(scrap->ClassFlags2 & ClassFlag2::Remove, 0u);
  EXPECT_TRUE(std::find(host.sounds.begin(), host.sounds.end(), 37) == host.sounds.end());
}

// A Buggy is turned into a mine through its own flags. Four tiles of 48 put the enemy 192 away
// against a range of 40; later it stands at 30, so only the Airborne flag decides between Wait and
// Explode.
TEST_F(OreTest, AMineExplodesOnlyForAnEnemyVehicleWithinItsRange) {
  Unit* mine = Add("Buggy", human, 10, 10);
  mine->ClassFlags2 |= ClassFlag2::Mine;
  mine->ClassFlags &= ~ClassFlag::Mobile;
  mine->Range = 40;
  Unit* enemy = Add("Buggy", computer, 14, 10);
  const StepContext context{0.1f, 1};
  world.production.IssueOrders(context, mine);
  ASSERT_EQ(mine->Orders.Count(), 1);
  EXPECT_EQ(mine->Orders[0].Kind, OrderWait) << "too far";
  mine->Orders.Clear();
  enemy->Pos = mine->Pos + Vector2D(30, 0);
  enemy->ClassFlags |= ClassFlag::Airborne;
  world.UpdateObjectList();
  world.production.IssueOrders(context, mine);
  EXPECT_EQ(mine->Orders[0].Kind, OrderWait) << "aircraft pass";
  // The Wait has to go before each new decision, since a unit that still has an order is given
  // nothing new.
  mine->Orders.Clear();
  enemy->ClassFlags &= ~ClassFlag::Airborne;
  world.production.IssueOrders(context, mine);
  EXPECT_EQ(mine->Orders[0].Kind, OrderExplode);
}

}  // namespace
}  // namespace productiontest
