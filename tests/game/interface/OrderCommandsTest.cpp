// The order and group commands and the GUI command ids: stances (a building takes at most Attack, Hold leaves no
// path search behind), the user's groups, salvage, converting, Dequeue All, the help topics shown once, and the
// commands carried out by id.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/gui/ButtonPanel.h"
#include "game/world/PathBudget.h"
#include "tests/game/interface/ClickTestSupport.h"

namespace {

// Issues orders by name through IssueOrderCommand and numbered commands through ExecuteCommand,
// then checks what they leave in the selection, the units, the player's groups and the settings.
// The fixture adds to ClickTest a direct way to fill the selection and to read a group. Pop-ups
// and sounds pile up in the frontEnd and roles objects, so a test clears them where earlier
// entries would confuse it. Make has to be public, since the table of commands calls it through an
// OrderCommandsTest reference, which protected access from a derived test class does not allow.
class OrderCommandsTest : public clicktest::ClickTest {
 public:
  using ClickTest::Make;
  using ClickTest::Place;
  // Writes the selection directly in the order given, with no check of the owner, so a test can
  // mix in a foreign unit; an empty list clears it.
  void Select(std::initializer_list<Unit*> units) {
    Selection().Clear();
    for (Unit* unit : units) Selection().Add(unit);
  }
  GameSettings& settings() { return roles.settingsRecord; }
  // Counts from zero, while the messages count from one: Group(2) is "group 3". Null stands for a
  // list that does not reach n yet; n must not be negative.
  const AIGroup* Group(int32_t n) const { return n < human->Groups.Count() ? human->Groups[n] : nullptr; }
};

TEST_F(OrderCommandsTest, StanceOrdersSetTheSelectionsStanceAndABuildingTakesAtMostAttack) {
  struct Case {
    const char* order;
    int32_t tankStance;
    int32_t hutStance;
  };
  const Case cases[] = {{"Hold", StanceHold, StanceHold},       {"Defend", StanceDefend, StanceDefend},
                        {"Attack", StanceAttack, StanceAttack}, {"Engage", StanceEngage, StanceAttack},
                        {"Patrol", StancePatrol, StanceAttack}, {"Explore", StanceExplore, StanceAttack}};
  Unit* tank = AddTank(400, 400, human);
  Unit* hut = Place("Hut", human, 12, 12);
  ASSERT_NE(hut, nullptr);
  Select({tank, hut});
  // The pop-up list is not cleared between cases, so the single entry expected after the loop also
  // shows that the other five orders raise no help topic.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    EXPECT_TRUE(gameInterface->IssueOrderCommand(c.order));
    EXPECT_EQ(tank->Stance, c.tankStance);
    EXPECT_EQ(hut->Stance, c.hutStance);
    EXPECT_EQ(LastMessage(), std::string("Changed orders to ") + c.order + ".");
  }
  // Engage shows its help topic once; a name that is no order is left to the build items.
  EXPECT_EQ(frontEnd.popups, std::vector<std::string>{"Unit Order Engage"});
  EXPECT_FALSE(gameInterface->IssueOrderCommand("Tank"));
  // The Change Orders step walks the selection from its end and takes the first unit's next stance for all.
  hut->Stance = StanceExplore;
  // Explore was written into the hut by hand, as an order would have left it at Attack. The stance
  // after Explore is Hold again, so the cycle wraps round and both units end on it.
  gameInterface->ChangeOrders(-1);
  EXPECT_EQ(tank->Stance, StanceHold);
  EXPECT_EQ(hut->Stance, StanceHold);
}

TEST_F(OrderCommandsTest, HoldWithdrawsTheQueuedPathSearchSoNothingMovesTheUnitLater) {
  Unit* tank = AddTank(200, 200, human);
  Select({tank});
  Command move;
  move.kind = CommandKind::Move;
  move.player = 1;
  move.units.Add(tank->ObjectId);
  move.point = Vector2D(1200, 1200);
  ASSERT_TRUE(world.commands.Execute(move).Applied());
  // One step with no search budget leaves the unit's path request waiting.
  ExpansionBudget none(0);
  world.Step(0.05f, false, none);
  ASSERT_NE(world.paths.pathRequests, nullptr);
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Hold"));
  EXPECT_EQ(world.paths.pathRequests, nullptr);
  EXPECT_EQ(tank->Orders.Count(), 0);
  const Vector2D kept = tank->Pos;
  ExpansionBudget plenty(100000);
  // Twenty steps of 0.05 are one second of game time, now with search budget to spare, so a
  // request left in the queue could be answered and give the tank a path.
  for (int32_t i = 0; i < 20; ++i) world.Step(0.05f, false, plenty);
  EXPECT_EQ(tank->Pos, kept);
}

TEST_F(OrderCommandsTest, GroupsAreSetAddedToRemovedFromAndSelectedWithADoublePressCentringTheView) {
  Unit* a = AddTank(300, 300, human);
  Unit* b = AddTank(600, 400, human);
  Unit* foreign = AddTank(800, 800, computer);
  Select({a, b, foreign});
  // A group id acts by pendingGroupMode: with the set mode pending it stores the selection in the
  // group and puts the mode back to 0, so the next press of the same id selects.
  gameInterface->pendingGroupMode = Interface::kGroupModeSet;
  EXPECT_EQ(gameInterface->ExecuteCommand(Interface::kCommandFirstGroup + 2), Interface::kCommandFirstGroup + 2);
  ASSERT_NE(Group(2), nullptr);
  EXPECT_EQ(human->Groups.Count(), kPlayerGroupCount);
  EXPECT_EQ(Group(2)->Members.Count(), 2) << "only the player's own units join";
  EXPECT_NE(a->ClassFlags3 & ClassFlag3::Grouped, 0u);
  EXPECT_EQ(gameInterface->pendingGroupMode, 0);

  // The first press selects the group; a second within half a second centres the view on it.
  Select({});
  view.cameraOffset = Vector2D(0, 0);
  gameInterface->ExecuteCommand(Interface::kCommandFirstGroup + 2);
  EXPECT_EQ(Selected(), (std::vector<Unit*>{a, b}));
  EXPECT_EQ(view.cameraOffset, Vector2D(0, 0));
  // The time since the last press is written by hand instead of running the clock: 0.3 lies within
  // the half second, 0.6 further down lies beyond it. The tanks at (300, 300) and (600, 400) have
  // their middle at (450, 350), and taking off 320 and 240 puts the offset at (130, 110).
  gameInterface->groupPressTime = 0.3f;
  gameInterface->ExecuteCommand(Interface::kCommandFirstGroup + 2);
  EXPECT_EQ(view.cameraOffset, Vector2D(450 - 320, 350 - 240));
  // Later than that it only selects again.
  view.cameraOffset = Vector2D(0, 0);
  gameInterface->groupPressTime = 0.6f;
  gameInterface->ExecuteCommand(Interface::kCommandFirstGroup + 2);
  EXPECT_EQ(view.cameraOffset, Vector2D(0, 0));

  // Removing and adding through the order names, with their messages.
  Select({b});
  // The name carries no group number; the group set and pressed above is taken, index 2, which the
  // message calls group 3.
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Remove From Group"));
  EXPECT_EQ(Group(2)->Members.Count(), 1);
  EXPECT_EQ(b->ClassFlags3 & ClassFlag3::Grouped, 0u);
  EXPECT_EQ(LastMessage(), "Units removed from group 3.");
  Select({b});
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Add To Group"));
  EXPECT_EQ(Group(2)->Members.Count(), 2);
  EXPECT_EQ(LastMessage(), "Units added to group 3.");

  // A killed unit leaves every group.
  a->Kill(world.frameContext, world.random);
  world.OnObjectDestroyed(a, 0);
  EXPECT_EQ(Group(2)->Members.Find(a), -1);

  // Set on an empty selection empties the group.
  Select({});
  // The mode constant doubles as a command id, so executing it makes the set mode pending just as
  // writing pendingGroupMode did at the start.
  gameInterface->ExecuteCommand(Interface::kGroupModeSet);
  gameInterface->ExecuteCommand(Interface::kCommandFirstGroup + 2);
  EXPECT_EQ(Group(2)->Members.Count(), 0);
  EXPECT_EQ(b->ClassFlags3 & ClassFlag3::Grouped, 0u);
}

// The outcome depends on the number of selected units: two raise just the question, which nobody
// answers here, so both must still live; one is salvaged at once.
TEST_F(OrderCommandsTest, SalvageOfSeveralUnitsOnlyAsksAndOfOneSalvagesIt) {
  Unit* a = AddTank(300, 300, human);
  Unit* b = AddTank(400, 300, human);
  a->Cost = b->Cost = 400;
  Select({a, b});
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Salvage"));
  EXPECT_EQ(frontEnd.popups, std::vector<std::string>{"Kill Units"});
  EXPECT_FALSE(a->HasClassFlags(ClassFlag::Dead));
  EXPECT_FALSE(b->HasClassFlags(ClassFlag::Dead));

  human->MetalStorageTotal = 100000;
  const int32_t credits = human->counts.Credits;
  Select({a});
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Salvage"));
  EXPECT_TRUE(a->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(human->counts.Credits, credits + 200) << "a built unit at full health pays back half its cost";
  EXPECT_EQ(LastMessage(), "Salvaged 200 ore from units.");
}

TEST_F(OrderCommandsTest, ConvertTestsTheSiteFirstAndARefusedConvertKeepsTheUnit) {
  // The hovered item of the selected tab names the type to convert to.
  gameInterface->commandMenu.AddTab(String("Orders"), String(), nullptr);
  CommandMenuItem* item = new CommandMenuItem();
  item->UnitName = "Convert";
  gameInterface->commandMenu.Tabs[0]->Children.Add(item);
  gameInterface->commandMenu.SelectTab(0);
  // The order name says nothing about the target type, so this sets ConvertTo on the tab's one
  // item and hovers it again before each convert.
  const auto hover = [this, item](const char* type) {
    item->ConvertTo = type;
    gameInterface->commandMenu.SetHoveredItem(0);
  };

  // A site with room only where the old hut stands takes the new shed: the hut's own tile counts as free.
  Unit* hut = Place("Hut", human, 10, 10);
  ASSERT_NE(hut, nullptr);
  Select({hut});
  hover("Shed");
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Convert"));
  EXPECT_TRUE(hut->HasClassFlags(ClassFlag::Dead));
  ASSERT_EQ(Selection().Count(), 1);
  EXPECT_EQ(Selection()[0]->Name, "Shed");

  // A fort needs 3 x 3 tiles; a rock beside the second hut refuses it, and the hut stays as it was.
  Unit* second = Place("Hut", human, 20, 20);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(Place("Rock", nullptr, 21, 20), nullptr);
  Select({second});
  hover("Fort");
  const int32_t credits = human->counts.Credits;
  // True means the name was taken as an order, not that it succeeded: the refused convert returns
  // true as well, and the refusal shows in the living hut, the unchanged selection and the
  // unchanged credits.
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Convert"));
  EXPECT_FALSE(second->HasClassFlags(ClassFlag::Dead));
  EXPECT_EQ(Selected(), std::vector<Unit*>{second});
  EXPECT_EQ(human->counts.Credits, credits);
}

TEST_F(OrderCommandsTest, DequeueAllTakesBackAtMostAHundredEntries) {
  Unit* factory = Place("Headquarters", human, 15, 15);
  ASSERT_NE(factory, nullptr);
  // The entries go straight into the queue without a build order; 105 less the hundred taken back
  // leaves 5.
  for (int32_t i = 0; i < 105; ++i) factory->BuildQueue.Add(String("Hut"));
  Select({factory});
  EXPECT_TRUE(gameInterface->IssueOrderCommand("Dequeue All"));
  EXPECT_EQ(factory->BuildQueue.Count(), 5);
}

TEST_F(OrderCommandsTest, AHelpTopicIsShownOnceAndRememberedOnlyWhenItsPopUpWasQueued) {
  struct Case {
    const char* name;
    int32_t showTutorial;
    GameScreen screen;
    bool queued;
    bool shown;
  };
  const Case cases[] = {
      {"shown and remembered", 1, GameScreen::Playing, true, true},
      {"tutorial off", 0, GameScreen::Playing, true, false},
      {"behind the title", 1, GameScreen::TitleDemo, true, false},
      {"no pop-up for it", 1, GameScreen::Playing, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A topic remembered from the first case would make the later ones return false for the wrong
    // reason.
    settings().AutoHelpDone.Clear();
    settings().ShowTutorial = c.showTutorial;
    roles.shownState = c.screen;
    frontEnd.popupQueued = c.queued;
    frontEnd.popups.clear();
    EXPECT_EQ(gameInterface->ShowHelpTopicOnce("Grouping Units"), c.shown);
    EXPECT_EQ(settings().AutoHelpDone.Count(), c.shown ? 1 : 0) << "nothing is remembered that was not shown";
    // Raised again, a topic once shown queues nothing more.
    EXPECT_FALSE(gameInterface->ShowHelpTopicOnce("Grouping Units") && c.shown);
    // Two entries are allowed for the case whose pop-up is not queued: the topic is not remembered
    // there, so both calls may ask the front end. With the tutorial off or behind the title
    // nothing may be asked.
    EXPECT_LE(frontEnd.popups.size(), c.screen == GameScreen::TitleDemo || c.showTutorial == 0 ? 0u : 2u);
  }
}

TEST_F(OrderCommandsTest, CommandsByIdCarryOutTheirEffectsAndPlayMenuChange) {
  struct Case {
    const char* name;
    int32_t id;
    void (*setUp)(OrderCommandsTest& t);
    bool (*check)(OrderCommandsTest& t);
    bool carriedOut;
  };
  // Command 55 cycles the speed and starts again at 0.4 past 5.0, while 96 stays at 5.0. The
  // results 0.4 and 0.8 are compared with a tolerance because neither is exact in binary. The
  // statistics page wraps too, from 1 back to 100.
  const Case cases[] = {
      {"speed from 1.0 to 2.0", 55, [](OrderCommandsTest& t) { t.settings().UpdateScale = 1.0f; },
       [](OrderCommandsTest& t) { return t.settings().UpdateScale == 2.0f && t.LastMessage() == "Game speed 2.0 X"; },
       true},
      {"speed past 5 back to 0.4", 55, [](OrderCommandsTest& t) { t.settings().UpdateScale = 5.0f; },
       [](OrderCommandsTest& t) { return std::abs(t.settings().UpdateScale - 0.4f) < 1e-4f; }, true},
      {"speed past 5 with GodMode", 55,
       [](OrderCommandsTest& t) {
         t.settings().UpdateScale = 5.0f;
         t.settings().GodMode = 1;
       },
       [](OrderCommandsTest& t) { return t.settings().UpdateScale == 6.0f; }, true},
      {"slower from 1.0", 95, [](OrderCommandsTest& t) { t.settings().UpdateScale = 1.0f; },
       [](OrderCommandsTest& t) { return std::abs(t.settings().UpdateScale - 0.8f) < 1e-4f; }, true},
      {"faster at 5.0", 96, [](OrderCommandsTest& t) { t.settings().UpdateScale = 5.0f; },
       [](OrderCommandsTest& t) { return t.settings().UpdateScale == 5.0f; }, true},
      {"previous chart from the first", 31, [](OrderCommandsTest& t) { t.gameInterface->statisticsPage = 1; },
       [](OrderCommandsTest& t) { return t.gameInterface->statisticsPage == 100; }, true},
      {"exit while placing only cancels", 35,
       [](OrderCommandsTest& t) { t.world.placementObject = t.Make("Hut", t.human); },
       [](OrderCommandsTest& t) { return !t.world.placementObject && t.frontEnd.inGameMenuShown == 0; }, true},
      {"exit opens the menu paused", 35, [](OrderCommandsTest&) {},
       [](OrderCommandsTest& t) { return t.frontEnd.inGameMenuShown == 1 && t.roles.IsPaused(); }, true},
      {"clear selection", 47,
       [](OrderCommandsTest& t) {
         t.Select({t.AddTank(100, 100, t.human)});
         // One command must drop both the selection and the pending placement. UnselectCount can
         // be expected to be exactly 1 because the settings were renewed after the case before.
         t.world.placementObject = t.Make("Hut", t.human);
       },
       [](OrderCommandsTest& t) {
         return t.Selection().Count() == 0 && t.settings().UnselectCount == 1 && !t.world.placementObject;
       },
       true},
      {"health steps by tenths in the editor", 82,
       [](OrderCommandsTest& t) {
         // A new tank has 100 health, as the next case shows, so the step from full wraps round to
         // the first tenth, 10. Without EditMode the same id returns 0 and changes nothing.
         t.settings().EditMode = 1;
         Unit* tank = t.AddTank(100, 100, t.human);
         t.Select({tank});
       },
       [](OrderCommandsTest& t) { return std::abs(t.Selection()[0]->Health - 10.0f) < 1e-3f; }, true},
      {"health needs the editor", 82, [](OrderCommandsTest& t) { t.Select({t.AddTank(100, 100, t.human)}); },
       [](OrderCommandsTest& t) { return t.Selection()[0]->Health == 100.0f; }, false},
      {"stop everything", 83,
       [](OrderCommandsTest& t) {
         Unit* tank = t.AddTank(100, 100, t.human);
         tank->InsertOrder(1, OrderMove, 1.0f, Vector2D(500, 500), nullptr, -1, 1);
         t.Select({tank});
       },
       [](OrderCommandsTest& t) { return t.Selection()[0]->Orders.Count() == 0; }, true},
      {"no technologies", 84,
       [](OrderCommandsTest& t) {
         Unit* tech = t.AddUnit("Armor", 50, 50, t.human, ClassFlag::Stat);
         t.Select({tech});
       },
       [](OrderCommandsTest& t) {
         // Both outcomes count: the technology has left the selection, or it is still there but
         // marked dead. The count is tested first so that an empty selection is not indexed.
         return t.Selection().Count() == 0 || t.Selection()[0]->HasClassFlags(ClassFlag::Dead);
       },
       true},
      {"no second level", 85,
       [](OrderCommandsTest& t) {
         t.human->TechLevel = 2;
         t.AddUnit("Tech 2", 50, 50, t.human, ClassFlag::Stat);
       },
       [](OrderCommandsTest& t) { return t.human->TechLevel == 1; }, true},
      {"no credits", 87, [](OrderCommandsTest&) {}, [](OrderCommandsTest& t) { return t.human->counts.Credits == 0; },
       true},
      {"a country not in the list", 74, [](OrderCommandsTest&) {},
       [](OrderCommandsTest& t) { return t.human->Name == "Ann"; }, false},
      {"select all land", 98,
       [](OrderCommandsTest& t) {
         t.AddTank(100, 100, t.human);
         t.AddTank(200, 100, t.computer);
       },
       [](OrderCommandsTest& t) { return t.Selection().Count() == 1; }, true},
      {"an id without effect", 52, [](OrderCommandsTest&) {}, [](OrderCommandsTest&) { return true; }, false},
      {"an id out of the table", 125, [](OrderCommandsTest&) {}, [](OrderCommandsTest&) { return true; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    roles.sounds.clear();
    frontEnd.inGameMenuShown = 0;
    c.setUp(*this);
    const int32_t result = gameInterface->ExecuteCommand(c.id);
    // The id comes back when the command was carried out and 0 otherwise, for 52, which has no
    // effect, as well as for 125, outside the table.
    EXPECT_EQ(result, c.carriedOut ? c.id : 0);
    EXPECT_TRUE(c.check(*this));
    // Giving up a placement is all that Exit does then: no menu sound either.
    const bool menuSound = c.carriedOut && std::string(c.name) != "exit while placing only cancels";
    EXPECT_EQ(!roles.sounds.empty() && roles.sounds.back() == "MenuChange", menuSound);
    // Each case starts from a plain game.
    settings() = GameSettings();
    roles.pausedFlag = false;
    world.CancelUnit(false);
    Selection().Clear();
    for (Unit* object : world.objects) object->ClassFlags2 |= ClassFlag2::Remove;
    // The objects are marked first and taken out together here, since later cases, such as the one
    // that expects a single selected tank, rely on an empty world. The selection is cleared before
    // that, so it holds none of them.
    world.UpdateObjectList();
    human->counts.Credits = 10000;
  }
}

TEST_F(OrderCommandsTest, ClassFlagNamesAreTheFirstFlagWordsOnly) {
  uint32_t mask = 0;
  EXPECT_TRUE(Interface::AddClassFlagByName("Unit", mask));
  EXPECT_TRUE(Interface::AddClassFlagByName("MegaUnit", mask));
  EXPECT_EQ(mask, ClassFlag::Unit | ClassFlag::MegaUnit);
  EXPECT_FALSE(Interface::AddClassFlagByName("Factory", mask)) << "a name of the second word";
  // Names are matched with their case, and a refused name leaves the mask as it was.
  EXPECT_FALSE(Interface::AddClassFlagByName("unit", mask));
  EXPECT_EQ(mask, ClassFlag::Unit | ClassFlag::MegaUnit);
}

}  // namespace
