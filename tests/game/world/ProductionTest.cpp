// Production: the build rules, the queues with their charges and refunds, the production step (population hold,
// deploy warning, a failed make refunded, acceleration), infinite builds, and the commands that queue.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/world/ProductionTestSupport.h"

namespace productiontest {
namespace {

// Searches all sounds recorded since the list was last cleared, at any position, so other sounds
// around it do not matter.
bool Heard(const ProductionHost& host, int32_t soundEvent) {
  return std::find(host.sounds.begin(), host.sounds.end(), soundEvent) != host.sounds.end();
}

// Each refused row breaks a single rule and has plenty of everything else, so the message shows
// which rule refused. A result of 0 means it may be built, 1 that it is refused.
TEST_F(ProductionTest, BuildRequirementsTestCreditsPointsPowerAndPopulationInOrder) {
  Unit* tank = world.definitions.FindUnitDef("Tank");
  Unit* radar = world.definitions.FindUnitDef("Radar Station");
  Unit* tech = world.definitions.FindUnitDef("Tech 2");
  ASSERT_TRUE(tank && radar && tech);
  struct Case {
    const char* what;
    Unit* item;
    int32_t credits;
    int32_t points;
    float powerUsed;
    float powerMade;
    int32_t population;
    int32_t editMode;
    int32_t expected;
    const char* message;  // told to the human with notify; null: nothing
  };
  const Case cases[] = {
      {"exactly the cost passes", tank, 300, 0, 0, 0, 0, 0, 0, nullptr},
      {"one credit short", tank, 299, 0, 0, 0, 0, 0, 1, "Tank requires 300 credits."},
      {"research points short", tech, 5000, 1, 0, 0, 0, 0, 1, "Tech 2 requires 2 research points."},
      {"power exactly the supply", radar, 5000, 0, 60, 100, 0, 0, 0, nullptr},
      {"power above the supply", radar, 5000, 0, 61, 100, 0, 0, 1, "Radar Station requires 40 power."},
      {"population at the limit", tank, 5000, 0, 0, 0, 750, 0, 1, "Population limit of 750 reached."},
      {"edit mode allows all", tank, 0, 0, 0, 0, 750, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every input is set again for each row, because the players and rules carry over from one row
    // to the next.
    human->counts.Credits = c.credits;
    human->ResearchPoints = c.points;
    // The item's own need is added to the current use: the radar takes 40, so 60 + 40 = 100 just
    // fits a supply of 100, and 61 + 40 = 101 does not.
    human->counts.PowerUsage = c.powerUsed;
    human->counts.PowerOutput = c.powerMade;
    human->counts.Population = c.population;
    world.rules.EditMode = c.editMode;
    host.messages.clear();
    host.sounds.clear();
    EXPECT_EQ(world.production.CheckBuildRequirements(c.item, human, true), c.expected);
    if (c.message) {
      // Exactly one message: the check stops at the first rule that fails instead of listing them
      // all.
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0], c.message);
      EXPECT_TRUE(Heard(host, 52));
    } else {
      EXPECT_TRUE(host.messages.empty());
    }
    // A computer player, and a human without notify, are refused in silence.
    host.messages.clear();
    host.sounds.clear();
    EXPECT_EQ(world.production.CheckBuildRequirements(c.item, human, false), c.expected);
    // The computer player gets the same figures, so the answer must match and the silence can come
    // only from the kind of player.
    computer->counts = human->counts;
    computer->ResearchPoints = human->ResearchPoints;
    EXPECT_EQ(world.production.CheckBuildRequirements(c.item, computer, true), c.expected);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.sounds.empty());
  }
  // The tank here is a bare definition without an owner, so there is nobody to check against. That
  // is an error, kept apart from the plain refusal of 1.
  EXPECT_EQ(world.production.CheckBuildRequirements(tank, nullptr, true), E_FAIL) << "neither player nor owner";
}

TEST_F(ProductionTest, PrecedencesAndTheAllowedListsOfMutatorAndMission) {
  Unit* tech3 = world.definitions.FindUnitDef("Tech 3");
  Unit* tank = world.definitions.FindUnitDef("Tank");
  ASSERT_TRUE(tech3 && tank);
  Definitions& lists = world.definitions;
  // CheckPrecedences answers 0 when the item is open to the player and 1 when it is refused.
  EXPECT_EQ(world.production.CheckPrecedences(human, tech3), 1) << "Tech 2 is not owned";
  // Owning Tech 2 opens Tech 3 and also raises the player's TechLevel to 2.
  world.StartBuilding("Tech 2", human, false);
  world.UpdateObjectList();
  EXPECT_EQ(world.production.CheckPrecedences(human, tech3), 0);
  EXPECT_EQ(human->TechLevel, 2);

  // A CantHave without a value refuses as soon as the player has any living unit; Power asks for the output.
  TiXmlDocument other;
  other.Parse(R"(<unit Name="Loner"><precedences><precedence Name="CantHave"/><precedence Name="Power" Value="50"/>
                 </precedences></unit>)");
  Unit* loner = worldtest::MakeUnit(0, 0);
  loner->Name = "Loner";
  // The element belongs to the local document `other`, which must outlive each check made with
  // this unit.
  loner->Element = other.RootElement();
  // The human's output is raised first to show that the computer player's own output is what
  // counts.
  human->counts.PowerOutput = 50;
  EXPECT_EQ(world.production.CheckPrecedences(computer, loner), 1) << "no power made";
  // Exactly the value asked for is enough.
  computer->counts.PowerOutput = 50;
  EXPECT_EQ(world.production.CheckPrecedences(computer, loner), 0);
  Add("Buggy", computer, 5, 5);
  EXPECT_EQ(world.production.CheckPrecedences(computer, loner), 1) << "it has a living unit";
  // The document behind this unit's Element ends with the test body, before the fixture's world,
  // so the unit is taken out here.
  world.UnlinkObject(loner);

  struct Case {
    const char* what;
    bool mutatorBans;
    bool missionRunning;
    bool allowedLists;
    bool notAllowedLists;
    bool notAllowedAll;
    bool expected;
  };
  const Case cases[] = {
      {"no lists", false, false, false, false, false, true},
      {"the mutator's ban holds without a mission", true, false, false, false, false, false},
      {"the mission's lists count only while it runs", false, false, false, true, true, true},
      {"a mission forbids by name", false, true, false, true, false, false},
      {"a mission forbidding all", false, true, false, false, true, false},
      {"what its allowed list names passes all", false, true, true, true, true, true},
      {"the mutator's ban is asked first", true, true, true, false, false, false},
  };
  // The lists belong to the shared definitions, so each row clears them before filling in its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lists.mutatorNotAllowed.Clear();
    lists.missionAllowed.Clear();
    lists.missionNotAllowed.Clear();
    if (c.mutatorBans) lists.mutatorNotAllowed.Add(String("Tank"));
    if (c.allowedLists) lists.missionAllowed.Add(String("Tank"));
    if (c.notAllowedLists) lists.missionNotAllowed.Add(String("Tank"));
    lists.missionRunning = c.missionRunning ? 1 : 0;
    lists.missionNotAllowedAll = c.notAllowedAll ? 1 : 0;
    // The rows fix the order of the questions: a mutator ban refuses; without a running mission
    // everything else passes; the mission's allowed list then wins over its bans; last come the
    // named ban and the ban on all. CheckPrecedences must agree, with the sense turned round.
    EXPECT_EQ(world.production.IsUnitAllowed(tank), c.expected);
    EXPECT_EQ(world.production.CheckPrecedences(human, tank), c.expected ? 0 : 1);
  }
  // The last row's mutator ban is still in force, so the 0 shows that this rule skips the allowed
  // lists as well.
  world.rules.IgnorePrecedences = 1;
  EXPECT_EQ(world.production.CheckPrecedences(human, tank), 0) << "nothing is asked";
}

TEST_F(ProductionTest, AComputerPlayerKeepsItsSavingsBackUnlessItSavesForTheItem) {
  computer->counts.Credits = 400;
  computer->ai.CreditsSave = 200;
  EXPECT_EQ(world.production.CheckPlayerCanBuild(computer, "Tank", false), 1) << "400 < 200 savings + 300";
  // 500 less the 200 held back leaves exactly 300, which is enough.
  computer->counts.Credits = 500;
  EXPECT_EQ(world.production.CheckPlayerCanBuild(computer, "Tank", false), 0);
  // With 100 credits the tank is out of reach even without the savings. The call still refuses,
  // but the last argument makes it note the price as the sum to save for.
  computer->counts.Credits = 100;
  EXPECT_EQ(world.production.CheckPlayerCanBuild(computer, "Tank", true), 1);
  EXPECT_EQ(computer->ai.CreditsSaveFor, 300) << "it saves for the tank";
  // An unknown name is an error, not a refusal, even when asked to save for it.
  EXPECT_EQ(world.production.CheckPlayerCanBuild(computer, "Nothing", true), E_FAIL);
}

TEST_F(ProductionTest, QueueingChargesAtOnceAndDequeueingRefundsTheLastEntryOfThatName) {
  Unit* works = Add("Works", human, 10, 10);
  ASSERT_NE(works, nullptr);
  // 900 credits pay for Tank 300, Buggy 100 and Tank 300, which leaves 200, too little for a third
  // tank. The failed calls that follow must charge nothing.
  human->counts.Credits = 900;
  EXPECT_EQ(world.production.QueueBuildItem(works, "Tank", true), 0);
  EXPECT_EQ(world.production.QueueBuildItem(works, "Buggy", true), 0);
  EXPECT_EQ(world.production.QueueBuildItem(works, "Tank", true), 0);
  EXPECT_EQ(human->counts.Credits, 200);
  EXPECT_EQ(human->stats.CreditsSpent, 700);
  EXPECT_EQ(world.production.QueueBuildItem(works, "Tank", true), 1) << "not enough credits";
  EXPECT_EQ(world.production.QueueBuildItem(works, "Nothing", true), E_FAIL);
  Run(1.0f, 1);
  EXPECT_FLOAT_EQ(works->ProductionTime, 1.0f);
  // The last Tank goes; the first keeps its progress.
  EXPECT_EQ(world.production.DequeueItem(works, "Tank"), 0);
  ASSERT_EQ(works->BuildQueue.Count(), 2);
  EXPECT_EQ(works->BuildQueue[1], "Buggy");
  EXPECT_FLOAT_EQ(works->ProductionTime, 1.0f);
  EXPECT_EQ(human->counts.Credits, 500);
  // Taking back the entry in production refunds it all and starts the next one afresh.
  EXPECT_EQ(world.production.DequeueItem(works, "Tank"), 0);
  EXPECT_EQ(works->ProductionTime, 0.0f);
  EXPECT_EQ(works->ProducedType, world.definitions.FindUnitDef("Buggy"));
  EXPECT_EQ(human->counts.Credits, 800);
  EXPECT_EQ(world.production.DequeueItem(works, "Tank"), 1) << "no such entry";

  // "Cancel" on the user's empty queue only refreshes; on a computer player's factory it is no item at all.
  EXPECT_EQ(world.production.QueueBuildItem(works, "Cancel", true), 0);
  EXPECT_EQ(works->BuildQueue.Count(), 0);
  EXPECT_EQ(human->counts.Credits, 900);
  EXPECT_EQ(world.production.QueueBuildItem(works, "Cancel", true), 0);
  EXPECT_EQ(host.panelRefreshes, 1);
  // "Research" is another name that acts on the user's screen and puts nothing in the queue.
  EXPECT_EQ(world.production.QueueBuildItem(works, "Research", true), 0);
  EXPECT_EQ(host.researchScreens, 1);
  Unit* theirs = Add("Works", computer, 20, 20);
  EXPECT_EQ(world.production.QueueBuildItem(theirs, "Cancel", true), E_FAIL);
  EXPECT_EQ(world.production.QueueBuildItem(nullptr, "Tank", true), E_FAIL);
}

TEST_F(ProductionTest, ASubIsNotBuiltOnMarsh) {
  Unit* works = Add("Works", human, 10, 10);
  int32_t tileX = 0, tileY = 0;
  world.GetObjectTile(works, tileX, tileY);
  // A reference into the grid, so the assignment that follows changes the map itself. The tile is
  // the one the factory stands on, since that is where the sub would come out.
  uint32_t& flags = world.pathGrid.TileCells[world.pathGrid.TileIndex(tileX, tileY)].flags;
  flags = WithTileTerrain(flags, TerrainKind::Marsh);
  EXPECT_EQ(world.production.QueueBuildItem(works, "Sub", true), E_FAIL);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "Can't build sub in marsh.");
  // 10000 is the starting balance; the terrain is tested before any money moves.
  EXPECT_EQ(human->counts.Credits, 10000) << "nothing charged";
}

TEST_F(ProductionTest, AFinishedUnitComesOutAfterItsBuildTimeAndHeadsForTheRallyPoint) {
  Unit* works = Add("Works", human, 10, 10);
  // Set before the tank is finished, because the new unit gets its first order as it comes out.
  works->BuildRally = Vector2D(900, 900);
  ASSERT_EQ(world.production.QueueBuildItem(works, "Tank", true), 0);
  const int32_t before = world.objects.Count();
  // Four steps of one second bring the tank to 4 of its 5 seconds; the fifth step completes it.
  Run(1.0f, 4);
  EXPECT_EQ(world.objects.Count(), before) << "not done after 4 of 5 seconds";
  Run(1.0f, 1);
  ASSERT_EQ(world.objects.Count(), before + 1);
  // A new object goes to the end of the world's list, so the last one is the tank.
  Unit* tank = world.objects[world.objects.Count() - 1];
  EXPECT_EQ(tank->Name, "Tank");
  EXPECT_TRUE(tank->HasClassFlags(ClassFlag::Built));
  EXPECT_EQ(works->BuildQueue.Count(), 0);
  EXPECT_EQ(works->ProducedType, nullptr);
  EXPECT_EQ(world.production.itemsMade, 1);
  ASSERT_GE(tank->Orders.Count(), 1);
  EXPECT_EQ(tank->Orders[0].Kind, OrderFindPath);
  EXPECT_FLOAT_EQ(tank->Orders[0].X, 900.0f);
}

TEST_F(ProductionTest, AtThePopulationLimitTheUnitWaitsAtFullProgress) {
  Unit* works = Add("Works", human, 10, 10);
  ASSERT_EQ(world.production.QueueBuildItem(works, "Buggy", true), 0);
  // Lowered after queueing, because at the limit the build check would have refused the item
  // outright. Here the hold in the production step is wanted.
  world.rules.Population = 0;
  const int32_t before = world.objects.Count();
  Run(1.0f, 4);
  EXPECT_EQ(world.objects.Count(), before);
  // Four seconds have run, but progress stops at the Buggy's 2 instead of growing on.
  EXPECT_FLOAT_EQ(works->ProductionTime, 2.0f) << "held at its BuildTime";
  world.rules.Population = 750;
  // Since the progress was kept, one short step after the limit rises is enough to bring the unit
  // out.
  Run(0.1f, 1);
  EXPECT_EQ(world.objects.Count(), before + 1);
}

TEST_F(ProductionTest, AFactoryOnGroundItsItemCannotTakeWarnsOnceIn30Seconds) {
  Unit* works = Add("Works", human, 10, 10);
  world.gameTime = 100;
  // Unlike on marsh, the sub is accepted and charged here; the terrain stops it only when it
  // should come out.
  ASSERT_EQ(world.production.QueueBuildItem(works, "Sub", true), 0);
  Run(1.0f, 10);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "WARNING:  Works can't deploy Sub, move to a valid terrain location.");
  EXPECT_EQ(works->BuildQueue.Count(), 1) << "the sub waits";
  // 35 seconds in all leave room for two warnings 30 seconds apart, although the blocked step is
  // tried again and again.
  Run(1.0f, 25);
  EXPECT_EQ(host.messages.size(), 2u);
}

TEST_F(ProductionTest, AnItemThatCannotBeMadeIsRefundedAndLogged) {
  Unit* works = Add("Works", human, 10, 10);
  ASSERT_EQ(world.production.QueueBuildItem(works, "Buggy", true), 0);
  EXPECT_EQ(human->counts.Credits, 9900);
  // The schema no longer knows the type: nothing can be made of it.
  TiXmlElement* element = ObjBase::FindChildWithAttribute(&schema, "schema", "unit", "Name", "Buggy");
  ASSERT_NE(element, nullptr);
  element->SetAttribute("Name", "Gone");
  const int32_t before = world.objects.Count();
  Run(1.0f, 3);
  EXPECT_EQ(world.objects.Count(), before);
  EXPECT_EQ(works->BuildQueue.Count(), 0);
  EXPECT_EQ(human->counts.Credits, 10000) << "refunded";
  // The refund also takes the 100 back out of the spending statistics, as if the order had not
  // been placed.
  EXPECT_EQ(human->stats.CreditsSpent, 0);
}

TEST_F(ProductionTest, AcceleratedWorkPaysASecondCostOnlyWhenItCanBeAfforded) {
  Unit* works = Add("Fast Works", human, 10, 10);
  ASSERT_EQ(world.production.QueueBuildItem(works, "Tank", true), 0);
  // Set after queueing, so the tank's own price is not part of the balance compared below.
  human->counts.Credits = 5000;
  // Two half-second steps at double rate make 2 seconds of progress.
  Run(0.5f, 2);
  EXPECT_FLOAT_EQ(works->ProductionTime, 2.0f) << "twice the rate";
  // One second at rate 2 of a 300-credit, 5-second item costs 300 / 5 x 2 = 120 credits.
  EXPECT_NEAR(human->counts.Credits, 5000 - 120, 1);
  // The next half second at double rate would cost 300 / 5 x 1 = 60 credits. With 10 left the step
  // is not speeded up in part: it falls back to 0.5 seconds of plain progress.
  human->counts.Credits = 10;
  Run(0.5f, 1);
  EXPECT_FLOAT_EQ(works->ProductionTime, 2.5f) << "too few credits: the plain rate";
  EXPECT_EQ(human->counts.Credits, 10) << "and nothing paid";

  // Construction of an accelerated building runs through the same rate.
  human->counts.Credits = 100000;
  Unit* site = world.StartBuilding("Fast Works", human, false);
  // The position must be set before AddObject places the site. Tile 20, 20 keeps it clear of the
  // works at 10, 10.
  site->Pos = Vector2D(20 * 48, 20 * 48);
  ASSERT_EQ(world.AddObject(site), 0);
  world.UpdateObjectList();
  Run(1.0f, 1);
  EXPECT_FLOAT_EQ(site->ProductionTime, 2.0f);
  EXPECT_LT(human->counts.Credits, 100000);
}

TEST_F(ProductionTest, InfiniteBuildsAlternateAndWaitForTheQueueToEmpty) {
  Unit* works = Add("Works", human, 10, 10);
  ASSERT_EQ(world.production.QueueBuildItem(works, "Tank", true), 0);
  ASSERT_EQ(world.production.QueueBuildItem(works, "Buggy", true), 0);
  // The current queue is taken as the list of items to repeat, so Tank and Buggy give two entries.
  ASSERT_TRUE(world.production.AddInfiniteBuilds(works));
  EXPECT_NE(works->ClassFlags3 & ClassFlag3::InfiniteBuild, 0u);
  EXPECT_FALSE(world.production.AddInfiniteBuilds(works)) << "already repeating";
  // Still two: the refused second call has not doubled the entries.
  ASSERT_EQ(world.production.infiniteBuilds.Count(), 2);
  world.production.ProcessInfiniteBuilds();
  EXPECT_EQ(works->BuildQueue.Count(), 2) << "a busy factory is not served";
  // Emptying the queue and the produced type by hand makes the factory idle without running
  // production, so that just the repeat logic is under test.
  works->BuildQueue.Clear();
  works->ProducedType = nullptr;
  world.production.ProcessInfiniteBuilds();
  ASSERT_EQ(works->BuildQueue.Count(), 1);
  EXPECT_EQ(works->BuildQueue[0], "Tank");
  works->BuildQueue.Clear();
  works->ProducedType = nullptr;
  // Each call queues one item for an idle factory. Tank had its turn before, so Buggy follows.
  world.production.ProcessInfiniteBuilds();
  ASSERT_EQ(works->BuildQueue.Count(), 1);
  EXPECT_EQ(works->BuildQueue[0], "Buggy") << "the entries take turns";
  // Dequeueing an item drops its entry; the flag goes with the last one.
  EXPECT_EQ(world.production.DequeueItem(works, "Buggy"), 0);
  EXPECT_EQ(world.production.infiniteBuilds.Count(), 1);
  world.production.RemoveInfiniteBuilds(works);
  EXPECT_EQ(world.production.infiniteBuilds.Count(), 0);
  EXPECT_EQ(works->ClassFlags3 & ClassFlag3::InfiniteBuild, 0u);
  // A destroyed factory leaves no entry behind.
  ASSERT_EQ(world.production.QueueBuildItem(works, "Tank", true), 0);
  ASSERT_TRUE(world.production.AddInfiniteBuilds(works));
  // The Remove mark takes effect in UpdateObjectList, which must also drop the repeat entry, since
  // it would otherwise refer to a unit that is gone.
  works->ClassFlags2 |= ClassFlag2::Remove;
  world.UpdateObjectList();
  EXPECT_EQ(world.production.infiniteBuilds.Count(), 0);
}

TEST_F(ProductionTest, FactoryBuildStepPicksTheShortestQueueAndStampsTheTime) {
  Unit* busy = Add("Works", computer, 10, 10);
  Unit* less = Add("Works", computer, 20, 10);
  ASSERT_EQ(world.production.QueueBuildItem(busy, "Tank", false), 0);
  ASSERT_EQ(world.production.QueueBuildItem(busy, "Tank", false), 0);
  ASSERT_EQ(world.production.QueueBuildItem(less, "Tank", false), 0);
  world.gameTime = 50;
  // Both start at -1 so that the zeros checked below are known to be written by the call.
  int32_t allBusy = -1, unbuilt = -1;
  Unit* tank = world.definitions.FindUnitDef("Tank");
  // The queues hold two and one, so the new tank goes to the second factory and evens them out.
  EXPECT_EQ(world.production.FactoryBuildStep(computer, tank, &allBusy, &unbuilt), 0);
  EXPECT_EQ(less->BuildQueue.Count(), 2) << "none idle: the shortest queue";
  EXPECT_EQ(busy->BuildQueue.Count(), 2);
  EXPECT_EQ(allBusy, 0);
  EXPECT_EQ(unbuilt, 0);
  EXPECT_FLOAT_EQ(computer->ai.LastBuiltUnit, 50.0f);
  // The game time is still 50, so no time has passed since the last build and the 10-second delay
  // refuses.
  computer->ai.BuildDelayUnit = 10;
  EXPECT_EQ(world.production.FactoryBuildStep(computer, tank, &allBusy, &unbuilt), 1) << "too soon";
  EXPECT_TRUE(Production::MenuHasItem(busy, "Sub"));
  EXPECT_FALSE(Production::MenuHasItem(busy, "Lab"));
}

TEST_F(ProductionTest, QueueingThroughCommandsIsCheckedAndLogged) {
  Unit* works = Add("Works", human, 10, 10);
  Unit* lab = Add("Lab", human, 20, 20);
  // A command names its player by number, its units by object id and its type by name, so nothing
  // in it points at a live object.
  Command queue;
  queue.kind = CommandKind::QueueItem;
  queue.player = 1;
  queue.units.Add(works->ObjectId);
  queue.typeName = "Tank";
  EXPECT_TRUE(world.commands.Execute(queue).Applied());
  EXPECT_EQ(works->BuildQueue.Count(), 1);
  Command infinite = queue;
  infinite.kind = CommandKind::InfiniteBuild;
  EXPECT_TRUE(world.commands.Execute(infinite).Applied());
  EXPECT_EQ(world.production.infiniteBuilds.Count(), 1);
  // Stopping the repetition leaves the queued tank alone, which is why the first dequeue below
  // still finds one.
  EXPECT_TRUE(world.commands.Execute(infinite).Applied()) << "a second toggle stops it";
  EXPECT_EQ(world.production.infiniteBuilds.Count(), 0);
  Command dequeue = queue;
  dequeue.kind = CommandKind::DequeueItem;
  EXPECT_TRUE(world.commands.Execute(dequeue).Applied());
  EXPECT_FALSE(world.commands.Execute(dequeue).Applied()) << "nothing left to take back";
  // Research: an open technology once; a locked one never.
  Command research;
  research.kind = CommandKind::Research;
  research.player = 1;
  research.units.Add(lab->ObjectId);
  research.typeName = "Tech 3";
  EXPECT_EQ(world.commands.Execute(research).refusal, CommandRefusal::NotAllowed) << "Tech 2 first";
  research.typeName = "Plating";
  // The second request for the same technology is refused while the first still waits in the lab's
  // queue.
  EXPECT_TRUE(world.commands.Execute(research).Applied());
  EXPECT_EQ(world.commands.Execute(research).refusal, CommandRefusal::NotAllowed) << "already queued";
  research.units[0] = works->ObjectId;
  EXPECT_EQ(world.commands.Execute(research).refusal, CommandRefusal::NotAllowed) << "no lab";
  // The command is the one accepted at the start with just the player changed, so ownership of the
  // factory decides.
  queue.player = 2;
  EXPECT_FALSE(world.commands.Execute(queue).Applied()) << "not the player's factory";
}

}  // namespace
}  // namespace productiontest
