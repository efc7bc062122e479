// The world's command entry point: a refused command changes nothing, each kind gives the orders and fields its
// rules name, the attack operation's own refusals, and the command log of a repeatable run.
#include "game/world/Commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "game/world/AIGroup.h"
#include "game/world/TransportJob.h"
#include "tests/game/world/PlacementTestSupport.h"

namespace {

// One queued order as a test compares it.
struct SeenOrder {
  // An order is reduced to these four parts for comparison; whatever else an Order holds, such as
  // the extra values given to InsertOrder, is left out and a test cannot notice a change in it.
  uint16_t tag;
  uint8_t kind;
  Vector2D point;
  // Compared and printed by address, never read through, so two equal-looking objects still count
  // as different targets.
  const Obj* target;
  bool operator==(const SeenOrder& other) const {
    return tag == other.tag && kind == other.kind && point == other.point && target == other.target;
  }
};
// gtest prints a failed comparison through this. The kind goes through int because a uint8_t would
// be streamed as a character.
std::ostream& operator<<(std::ostream& out, const SeenOrder& order) {
  return out << "{" << order.tag << " kind " << int(order.kind) << " at " << order.point.x << "," << order.point.y
             << " target " << order.target << "}";
}

// Copies the queue front to back, so comparing two results checks the number of orders and their
// sequence as well as their contents. An idle unit gives an empty vector.
std::vector<SeenOrder> OrdersOf(const Unit* unit) {
  std::vector<SeenOrder> orders;
  for (const Order& order : unit->Orders)
    orders.push_back({order.Tag, order.Kind, {order.X, order.Y}, order.Target.Get()});
  return orders;
}

// What a command may change outside the digest: the fields the order rules write, per object, and the placement.
struct Snapshot {
  uint64_t digest = 0;
  // This list, fields and targets get one entry per object in the order of world.objects, so an
  // added, removed or reordered object shows up as a difference too.
  std::vector<std::vector<SeenOrder>> orders;
  std::vector<std::vector<float>> fields;
  std::vector<const Obj*> targets;
  const Unit* placement = nullptr;
  // The waiting object is compared by address, which stays the same when it is moved, so its
  // position is kept beside it. With nothing waiting this stays at 0,0.
  Vector2D placementPos{0, 0};
  // Two entries per player, credits first and research points second, in the order of
  // world.players.
  std::vector<int32_t> purses;
  // Only the number of jobs is kept; a job that lost or gained a member without being removed
  // would not be noticed here.
  int32_t transportJobs = 0;

  // Everything is copied at construction, so the moment of construction decides what counts as the
  // state before. A new field that a command may write has to be added here and in ExpectSame, or
  // a change to it goes unseen.
  explicit Snapshot(const World& world) : digest(world.Digest()) {
    for (const Unit* object : world.objects) {
      orders.push_back(OrdersOf(object));
      fields.push_back({object->ReturnPoint.x, object->ReturnPoint.y, object->SpeedLimit, float(object->Stance),
                        object->BuildRally.x, object->BuildRally.y, object->SearchTimer, object->Velocity.x,
                        object->Velocity.y, object->Pos.x, object->Pos.y});
      targets.push_back(object->Target.Get());
    }
    placement = world.placementObject;
    if (placement) placementPos = placement->Pos;
    for (const Player* player : world.players) {
      purses.push_back(player->counts.Credits);
      purses.push_back(player->ResearchPoints);
    }
    transportJobs = world.transportJobs.Count();
  }
  // Uses EXPECT and not ASSERT, so one run reports each part that differs and not just the first.
  void ExpectSame(const Snapshot& before) const {
    EXPECT_EQ(digest, before.digest);
    EXPECT_EQ(orders, before.orders);
    EXPECT_EQ(fields, before.fields);
    EXPECT_EQ(targets, before.targets);
    EXPECT_EQ(placement, before.placement);
    EXPECT_EQ(placementPos, before.placementPos);
    EXPECT_EQ(purses, before.purses);
    EXPECT_EQ(transportJobs, before.transportJobs);
  }
};

// The fixture for the command tests. The base members are named again under public because the
// case lambdas reach them through a CommandsTest reference, and a class derived from the fixture
// may not use protected members that way. Both table tests share one world across their cases and
// call Clear between them.
class CommandsTest : public placementtest::PlacementTest {
 public:
  using PlacementTest::AddTank;
  using PlacementTest::AddUnit;
  using PlacementTest::computer;
  using PlacementTest::human;
  using PlacementTest::Make;
  using PlacementTest::world;

  // The airborne counterpart of AddTank: the attack cases use it as an enemy that a tank may not
  // engage.
  Unit* AddJet(float x, float y, Player* owner) {
    return AddUnit("Jet", x, y, owner, ClassFlag::Mobile | ClassFlag::Airborne);
  }
  // A command of the player for the units.
  static Command For(CommandKind kind, const Player* player, std::initializer_list<const Unit*> units,
                     Vector2D point = Vector2D(400, 300)) {
    Command command;
    command.kind = kind;
    command.player = uint32_t(player->Number);
    // Units go into the command as ids, not pointers. That lets a test append a number such as
    // 999999 that belongs to no object.
    for (const Unit* unit : units) command.units.Add(unit->ObjectId);
    command.point = point;
    return command;
  }
  // Every tile seen by the human player.
  void SeeEverything() {
    // Seeing a tile takes both halves: a bit in the player's mask and the same bit in the tile's
    // word. Clear sets the mask back to 0, so a placement case that wants to get past the
    // visibility check must call this itself.
    human->VisionMask = 1;
    for (uint16_t& word : world.pathGrid.VisibilityArray) word = 1;
  }
  // The object the build menu would hand over for placing, its cost already taken.
  Unit* Pending(const char* name) {
    Unit* object = Make(name, human);
    if (!object) return nullptr;
    // The price is taken before the object is handed over, so a placement that charged again or a
    // cancel that gave nothing back would show in the credits.
    Production::Charge(human, object);
    world.placementObject = object;
    return object;
  }
  int32_t CountNamed(const char* name) const {
    int32_t count = 0;
    for (const Unit* object : world.objects) count += object->Name == name ? 1 : 0;
    return count;
  }
  // Empties the world for the next case: no objects, nothing waiting, fresh tiles that nobody sees.
  void Clear() {
    // The waiting object goes first, then the objects, then the grid, so the new tiles carry no
    // marks from the old case. The purse is set last, which overwrites whatever the case or the
    // cancel did to it.
    world.CancelUnit(false);
    world.DeleteAllObjects();
    // A failed ASSERT leaves only this function, not the test that called it: the purse and mask
    // would keep their old values and the caller's loop would go on.
    ASSERT_TRUE(world.pathGrid.InitPathGrid(kMapTiles, kMapTiles));
    human->VisionMask = 0;
    // The placement checks count from this number, for example 10000 - 100 after one Hut.
    human->counts.Credits = 10000;
    human->ResearchPoints = 0;
  }
};

// Each case builds a command with one thing wrong and names the refusal it must get. The world is
// captured just before and just after Execute, and the two captures must agree.
TEST_F(CommandsTest, ARefusedCommandChangesNothing) {
  struct Case {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop names its case.
    const char* what;
    // Sets up the world around the two tanks and gives the command to refuse.
    std::function<Command(CommandsTest&, Unit* mine, Unit* theirs)> make;
    CommandRefusal refusal;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"an unknown kind",
       [](CommandsTest& t, Unit* mine, Unit*) {
         Command command = For(CommandKind::Move, t.human, {mine});
         // The rest of the command is a valid Move, so the kind alone can be the reason for the
         // refusal.
         command.kind = CommandKind(99);
         return command;
       },
       CommandRefusal::UnknownKind},
      {"an unknown player",
       [](CommandsTest& t, Unit* mine, Unit*) {
         Command command = For(CommandKind::Move, t.human, {mine});
         command.player = 3;
         return command;
       },
       CommandRefusal::UnknownPlayer},
      {"no units", [](CommandsTest& t, Unit*, Unit*) { return For(CommandKind::Move, t.human, {}); },
       CommandRefusal::NoUnits},
      {"an unknown unit after a good one",
       [](CommandsTest& t, Unit* mine, Unit*) {
         Command command = For(CommandKind::Move, t.human, {mine});
         // The good unit stands first on purpose. If units were checked and ordered one by one, it
         // would already have its path when the unknown id is met; the comparison afterwards
         // demands that the whole list is checked before anything is ordered.
         command.units.Add(999999);
         return command;
       },
       CommandRefusal::UnknownUnit},
      {"a unit being removed",
       [](CommandsTest& t, Unit* mine, Unit*) {
         Unit* leaving = t.AddTank(150, 100, t.human);
         // The object is still in the world and its id still belongs to it, yet a unit marked for
         // removal must be answered as if it did not exist.
         leaving->ClassFlags2 |= ClassFlag2::Remove;
         return For(CommandKind::Move, t.human, {mine, leaving});
       },
       CommandRefusal::UnknownUnit},
      {"another player's unit",
       [](CommandsTest& t, Unit* mine, Unit* theirs) {
         // Own unit first, foreign unit second: one foreign unit refuses the command for both, and
         // the own one must stay untouched.
         return For(CommandKind::Move, t.human, {mine, theirs});
       },
       CommandRefusal::ForeignUnit},
      {"a point off the map",
       [](CommandsTest& t, Unit* mine, Unit*) { return For(CommandKind::Move, t.human, {mine}, Vector2D(-1, 300)); },
       CommandRefusal::PointOffMap},
      {"a point that is not a number",
       [nan](CommandsTest& t, Unit* mine, Unit*) {
         // NaN compares false with any bound, so a test of the form "x < 0 or x > width" would let
         // it through. The map check has to catch it in another way.
         return For(CommandKind::SetRally, t.human, {mine}, Vector2D(nan, 300));
       },
       CommandRefusal::PointOffMap},
      {"a dead target",
       [](CommandsTest& t, Unit* mine, Unit* theirs) {
         // The object still exists and can be found by its id, so the answer is DeadTarget and not
         // UnknownTarget.
         theirs->ClassFlags |= ClassFlag::Dead;
         Command command = For(CommandKind::Attack, t.human, {mine});
         command.target = theirs->ObjectId;
         return command;
       },
       CommandRefusal::DeadTarget},
      {"no target", [](CommandsTest& t, Unit* mine, Unit*) { return For(CommandKind::Attack, t.human, {mine}); },
       CommandRefusal::UnknownTarget},
      {"an attack on an own unit",
       [](CommandsTest& t, Unit* mine, Unit*) {
         Command command = For(CommandKind::Attack, t.human, {mine});
         command.target = t.AddTank(200, 100, t.human)->ObjectId;
         return command;
       },
       CommandRefusal::NotAllowed},
      {"a repair of another player's unit",
       [](CommandsTest& t, Unit*, Unit* theirs) {
         // The damage matters: a repair of an undamaged target is applied without orders, so a
         // healthy unit would leave open whether the owner was checked at all.
         theirs->Health = 10;
         Command command = For(CommandKind::Repair, t.human,
                               {t.AddUnit("Fixer", 200, 100, t.human, ClassFlag::Mobile | ClassFlag::Repair)});
         command.target = theirs->ObjectId;
         return command;
       },
       CommandRefusal::NotAllowed},
      {"a launch of a unit that is no missile",
       [](CommandsTest& t, Unit* mine, Unit*) { return For(CommandKind::LaunchMissile, t.human, {mine}); },
       CommandRefusal::NotAllowed},
      {"a launch of a missile that is busy",
       [](CommandsTest& t, Unit*, Unit*) {
         Unit* rocket = t.AddUnit("Rocket", 200, 200, t.human, ClassFlag::Mobile | ClassFlag::Missile);
         // A single queued order makes the missile busy. The same missile with an empty queue is
         // launched in the test of the applied commands.
         rocket->InsertOrder(1, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
         return For(CommandKind::LaunchMissile, t.human, {rocket});
       },
       CommandRefusal::Busy},
      {"a placement with nothing waiting",
       [](CommandsTest& t, Unit*, Unit*) { return For(CommandKind::PlaceBuilding, t.human, {}); },
       CommandRefusal::NothingToPlace},
      {"a placement of another type than the one waiting",
       [](CommandsTest& t, Unit*, Unit*) {
         // With the tiles seen and a Hut waiting, only the type name is left to disagree: Depot is
         // asked for, Hut is waiting.
         t.SeeEverything();
         t.Pending("Hut");
         Command command = For(CommandKind::PlaceBuilding, t.human, {});
         command.typeName = "Depot";
         return command;
       },
       CommandRefusal::NotAllowed},
      {"a placement of another player's object",
       [](CommandsTest& t, Unit*, Unit*) {
         t.SeeEverything();
         // Set directly because Pending makes objects for the human player. The command is a
         // cancel, so the owner of the waiting object is checked for that kind too.
         t.world.placementObject = t.Make("Hut", t.computer);
         return For(CommandKind::CancelPlacement, t.human, {});
       },
       CommandRefusal::ForeignUnit},
      {"a placement on a tile the player does not see",
       [](CommandsTest& t, Unit*, Unit*) {
         // SeeEverything is left out here, and the mask is 0 since the last Clear, so the player
         // sees no tile.
         t.Pending("Hut");
         return For(CommandKind::PlaceBuilding, t.human, {});
       },
       CommandRefusal::NotVisible},
      {"a placement the ground refuses",
       [](CommandsTest& t, Unit*, Unit*) {
         // The tiles must be seen, or the case would end at NotVisible before the ground is looked
         // at.
         t.SeeEverything();
         t.Pending("Dock");
         return For(CommandKind::PlaceBuilding, t.human, {});
       },
       CommandRefusal::SiteWrongGround},
      {"a line of an object that is not dragged",
       [](CommandsTest& t, Unit*, Unit*) {
         t.SeeEverything();
         // The Wall is used without the Draggable flag; with the flag set, a line of the same
         // object is accepted in the other table.
         t.Pending("Wall");
         Command command = For(CommandKind::PlaceLine, t.human, {});
         command.origin = Vector2D(96, 96);
         return command;
       },
       CommandRefusal::NotAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* mine = AddTank(100, 100, human);
    // The waiting order and the speed limit are there to be lost: a Move that slipped through
    // would drop such an order and set the limit to 0, and both are part of the snapshot.
    mine->InsertOrder(7, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
    mine->SpeedLimit = 5;
    Unit* theirs = AddTank(400, 100, computer);
    const Command command = c.make(*this, mine, theirs);
    // Has to come after make, which itself adds objects, kills targets and charges the player.
    // Taken earlier, the snapshot would blame those changes on the command.
    const Snapshot before(world);
    const CommandResult result = world.commands.Execute(command);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_FALSE(result.Applied());
    EXPECT_STRNE(result.reason, "");
    Snapshot(world).ExpectSame(before);
    Clear();
  }
}

// Each case sets up its units and returns a command that must be applied; its check then reads the
// counters in the result and the exact queue of each unit. The order tags are compared as numbers,
// so renumbering an order in the rules breaks these cases.
TEST_F(CommandsTest, EachKindGivesTheOrdersOfItsRules) {
  struct Case {
    const char* what;
    // Sets up the units and gives the command; the check reads the result and the units.
    std::function<Command(CommandsTest&)> make;
    std::function<void(CommandsTest&, const CommandResult&)> check;
  };
  // Shared between make and check of one case. Being static, they can be used in the lambdas
  // without a capture. Clear deletes the objects behind them, so a make must set whichever of the
  // two its check reads.
  static Unit* unit;
  static Unit* other;
  // The velocity expected of a unit sent towards an enemy it may not engage, and of a unit sent to
  // repair.
  const Vector2D nudge(0.001f, 0);
  const Case cases[] = {
      {"a move: travel orders replaced by a path to the point, the unit ready to look for targets",
       [](CommandsTest& t) {
         unit = t.AddTank(100, 100, t.human);
         unit->SpeedLimit = 5;
         unit->Target = t.AddTank(900, 900, t.computer);
         // The two orders are told apart by the move: the Wait with tag 7 is dropped, while the
         // Still with tag 8 stays and the new path is queued behind it.
         unit->InsertOrder(7, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
         unit->InsertOrder(8, OrderStill, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
         Command command = For(CommandKind::Move, t.human, {unit});
         command.flags = CommandFlag::MoveAttack;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.moved, 1);
         EXPECT_EQ(OrdersOf(unit), (std::vector<SeenOrder>{{8, OrderStill, {0, 0}, nullptr},
                                                           {50015, OrderFindPath, {400, 300}, nullptr}}));
         EXPECT_EQ(unit->ReturnPoint, Vector2D(400, 300));
         EXPECT_EQ(unit->SearchTimer, 10.0f);
         EXPECT_EQ(unit->Target, nullptr);
         EXPECT_EQ(unit->SpeedLimit, 0.0f);
         EXPECT_EQ(unit->Stance, StanceEngage);
       }},
      {"a move of a user's group keeps the group's speed",
       [](CommandsTest& t) {
         unit = t.AddTank(100, 100, t.human);
         unit->SpeedLimit = 5;
         // Membership in one of the player's groups is the only difference from a plain move,
         // which would set the limit from 5 to 0.
         AIGroup* group = new AIGroup();
         group->Members.Add(unit);
         t.human->Groups.Add(group);
         return For(CommandKind::Move, t.human, {unit});
       },
       [](CommandsTest& t, const CommandResult&) {
         EXPECT_EQ(unit->SpeedLimit, 5.0f);
         // Clear has no step of its own for groups, so the case removes its group itself, before
         // the unit named in it is deleted.
         t.human->DeleteGroups();
       }},
      {"an attack on an enemy it may engage: its target, approached",
       [](CommandsTest& t) {
         unit = t.AddTank(100, 100, t.human);
         other = t.AddTank(700, 100, t.computer);
         Command command = For(CommandKind::Attack, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.attacks, 1);
         EXPECT_EQ(unit->Target, other);
         EXPECT_EQ(unit->Stance, StanceAttack);
         // The approach carries the enemy as the order's target, besides its present position as
         // the point.
         EXPECT_EQ(OrdersOf(unit), (std::vector<SeenOrder>{{18547, OrderFindPath, other->Pos, other}}));
       }},
      {"an attack on an enemy it may not engage, out of reach: it goes there",
       [](CommandsTest& t) {
         unit = t.AddTank(100, 100, t.human);
         // The jet is 600 away, too far to answer at once, so the tank is sent to its position.
         other = t.AddJet(700, 100, t.computer);
         Command command = For(CommandKind::Attack, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [nudge](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.attacks, 1);
         EXPECT_EQ(unit->Target, nullptr);
         EXPECT_EQ(unit->Velocity, nudge);
         // Unlike the approach to an enemy it may engage, this order has no target and a tag of
         // its own: it leads to the place where the jet was, and the unit's own Target stays
         // empty.
         EXPECT_EQ(OrdersOf(unit), (std::vector<SeenOrder>{{50096, OrderFindPath, other->Pos, nullptr}}));
       }},
      {"an attack on an enemy it may not engage, within reach: unable",
       [](CommandsTest& t) {
         unit = t.AddTank(100, 100, t.human);
         // About 71 away, 50 along each axis. Going closer would not help, so the unit is counted
         // as unable and gets no order, while the command as a whole still counts as applied.
         other = t.AddJet(150, 150, t.computer);
         Command command = For(CommandKind::Attack, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.attacks, 0);
         EXPECT_EQ(result.unableToAttack, 1);
         EXPECT_TRUE(OrdersOf(unit).empty());
       }},
      {"a gun emplacement takes an enemy in range as its target",
       [](CommandsTest& t) {
         unit = t.AddUnit("Turret", 100, 100, t.human, ClassFlag::Gun | ClassFlag::Static);
         // The enemy is 150 away and the range is 200, so the gun can take its target without an
         // order to move.
         unit->Range = 200;
         other = t.AddTank(250, 100, t.computer);
         Command command = For(CommandKind::Attack, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.attacks, 1);
         EXPECT_EQ(unit->Target, other);
         EXPECT_TRUE(OrdersOf(unit).empty());
       }},
      {"manual fire at the point aimed at, once the weapon is ready",
       [](CommandsTest& t) {
         unit = t.AddUnit("Howitzer", 100, 100, t.human, ClassFlag::Gun, ClassFlag2::ManualFire);
         unit->RepeatRate = 2;
         // With the timer at 3 against a repeat rate of 2 the weapon counts as ready.
         unit->FireTimer = 3;
         other = t.AddTank(700, 100, t.computer);
         Command command = For(CommandKind::Attack, t.human, {unit}, Vector2D(690, 110));
         command.target = other->ObjectId;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.attacks, 1);
         EXPECT_EQ(result.firing, 1);
         // The shot goes to the command's point, 690,110, and not to the enemy's position at
         // 700,100, and the order names no target. The unit is counted under both attacks and
         // firing.
         EXPECT_EQ(OrdersOf(unit), (std::vector<SeenOrder>{{50064, OrderTarget, {690, 110}, nullptr}}));
       }},
      {"a lone missile waits for its launch to be confirmed",
       [](CommandsTest& t) {
         unit = t.AddUnit("Rocket", 100, 100, t.human, ClassFlag::Mobile | ClassFlag::Missile);
         other = t.AddTank(700, 100, t.computer);
         Command command = For(CommandKind::Attack, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         // An Attack only reports that a launch is waiting and queues nothing; the orders come
         // with a separate LaunchMissile command.
         EXPECT_EQ(result.launchWaiting, 1);
         EXPECT_EQ(result.attacks, 1);
         EXPECT_TRUE(OrdersOf(unit).empty());
       }},
      {"a repair of a damaged own building",
       [](CommandsTest& t) {
         unit = t.AddUnit("Fixer", 100, 100, t.human, ClassFlag::Mobile | ClassFlag::Repair);
         other = t.AddUnit("Hut", 300, 300, t.human, ClassFlag::Static | ClassFlag::Building);
         other->Health = 40;
         Command command = For(CommandKind::Repair, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [nudge](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.attacks, 1);
         EXPECT_EQ(unit->Target, other);
         EXPECT_EQ(unit->Velocity, nudge);
         EXPECT_EQ(OrdersOf(unit), (std::vector<SeenOrder>{{50155, OrderFindPath, other->Pos, other}}));
       }},
      {"a repair of an undamaged building orders nothing",
       [](CommandsTest& t) {
         unit = t.AddUnit("Fixer", 100, 100, t.human, ClassFlag::Mobile | ClassFlag::Repair);
         other = t.AddUnit("Hut", 300, 300, t.human, ClassFlag::Static | ClassFlag::Building);
         Command command = For(CommandKind::Repair, t.human, {unit});
         command.target = other->ObjectId;
         return command;
       },
       [](CommandsTest&, const CommandResult& result) {
         // Having nothing to mend is no refusal: the command is applied with zero attacks.
         EXPECT_TRUE(result.Applied());
         EXPECT_EQ(result.attacks, 0);
         EXPECT_EQ(unit->Target, nullptr);
         EXPECT_TRUE(OrdersOf(unit).empty());
       }},
      {"a rally point for the factories among the units",
       [](CommandsTest& t) {
         unit = t.AddUnit("Yard", 300, 100, t.human, ClassFlag::Static, ClassFlag2::Factory);
         other = t.AddUnit("Truck", 100, 100, t.human, ClassFlag::Mobile);
         // The unit that is no factory stands first, so it must be skipped without ending the
         // loop. It is not counted and keeps its rally point of 0,0.
         return For(CommandKind::SetRally, t.human, {other, unit});
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_EQ(result.rallied, 1);
         EXPECT_EQ(unit->BuildRally, Vector2D(400, 300));
         EXPECT_EQ(other->BuildRally, Vector2D(0, 0));
       }},
      {"a launch: the flight to the point, then the launch",
       [](CommandsTest& t) {
         unit = t.AddUnit("Rocket", 100, 100, t.human, ClassFlag::Mobile | ClassFlag::Missile);
         return For(CommandKind::LaunchMissile, t.human, {unit});
       },
       [](CommandsTest&, const CommandResult& result) {
         EXPECT_TRUE(result.Applied());
         EXPECT_EQ(OrdersOf(unit), (std::vector<SeenOrder>{{19692, OrderFindPath, {400, 300}, nullptr},
                                                           {19693, OrderLaunchMissile, {0, 0}, nullptr}}));
       }},
      {"a placement on the tile under the point, paid once",
       [](CommandsTest& t) {
         t.SeeEverything();
         unit = t.Pending("Hut");
         // The point is 308,268 and tile centres lie at multiples of 48. 308 / 48 is about 6.4 and
         // 268 / 48 about 5.6, so both round to 6 and the Hut lands at 288,288; cutting off the
         // fraction would give row 5.
         Command command = For(CommandKind::PlaceBuilding, t.human, {}, Vector2D(6 * 48 + 20, 6 * 48 - 20));
         command.typeName = "Hut";
         return command;
       },
       [](CommandsTest& t, const CommandResult& result) {
         EXPECT_TRUE(result.Applied());
         EXPECT_EQ(t.world.placementObject, nullptr);
         EXPECT_EQ(unit->Pos, Vector2D(6 * 48, 6 * 48));
         EXPECT_NE(t.world.objects.Find(unit), -1);
         // Pending already took the 100, so the placement must not charge again, which would leave
         // 9800.
         EXPECT_EQ(t.human->counts.Credits, 10000 - 100);
       }},
      {"a cancelled placement gives the cost back",
       [](CommandsTest& t) {
         // No tile is seen here: a cancel, unlike a placement, does not depend on visibility.
         t.Pending("Hut");
         return For(CommandKind::CancelPlacement, t.human, {});
       },
       [](CommandsTest& t, const CommandResult& result) {
         EXPECT_TRUE(result.Applied());
         EXPECT_EQ(t.world.placementObject, nullptr);
         EXPECT_EQ(t.human->counts.Credits, 10000);
       }},
      {"a line of walls on the tiles seen, the dragged wall given back",
       [](CommandsTest& t) {
         t.SeeEverything();
         t.Pending("Wall")->ClassFlags2 |= ClassFlag2::Draggable;
         // The line runs from column 2 to column 6, both ends included, which makes five walls.
         // The end's y of 106 rounds to row 2, the row of the origin, so the line stays straight.
         Command command = For(CommandKind::PlaceLine, t.human, {}, Vector2D(6 * 48, 2 * 48 + 10));
         command.origin = Vector2D(2 * 48, 2 * 48);
         return command;
       },
       [](CommandsTest& t, const CommandResult& result) {
         EXPECT_TRUE(result.Applied());
         EXPECT_EQ(t.world.placementObject, nullptr);
         EXPECT_EQ(t.CountNamed("Wall"), 5);
         // The dragged Wall cost 30 when it was made and that is given back, so only the five
         // placed walls are paid: 10000 - 150 = 9850.
         EXPECT_EQ(t.human->counts.Credits, 10000 - 5 * 30);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Command command = c.make(*this);
    const CommandResult result = world.commands.Execute(command);
    EXPECT_TRUE(result.Applied()) << result.reason;
    // Must run before Clear, because the check reads the objects that Clear deletes.
    c.check(*this, result);
    Clear();
  }
}

TEST_F(CommandsTest, AMovedLoadedTransportLeavesItsJobsAndTakesThePointAsItsRallyPoint) {
  Unit* carrier = AddUnit("Ferry", 100, 100, human, ClassFlag::Mobile, ClassFlag2::Transport);
  Unit* cargo = AddUnit("Truck", 100, 100, human, ClassFlag::Mobile);
  // The link in both directions is what makes the transport count as loaded.
  carrier->Link = cargo;
  cargo->Link = carrier;
  carrier->Velocity = Vector2D(3, 4);
  TransportJob* job = new TransportJob();
  job->transports.Add(carrier);
  // The job still has a unit to carry, so an empty unit list cannot be the reason why it ends.
  job->units.Add(AddUnit("Walker", 150, 100, human, ClassFlag::Mobile));
  world.transportJobs.Add(job);
  const CommandResult result = world.commands.Execute(For(CommandKind::Move, human, {carrier}));
  EXPECT_EQ(result.moved, 1);
  // An unloaded tank stores the point in ReturnPoint; here it goes to BuildRally, though the path
  // order queued is the same.
  EXPECT_EQ(carrier->BuildRally, Vector2D(400, 300));
  EXPECT_EQ(carrier->ReturnPoint, Vector2D(0, 0)) << "a loaded transport keeps no destination of its own";
  EXPECT_EQ(world.transportJobs.Count(), 0) << "the job lost its only transport";
  EXPECT_EQ(OrdersOf(carrier), (std::vector<SeenOrder>{{50015, OrderFindPath, {400, 300}, nullptr}}));
}

// Calls OrderAttackTarget directly, so the checks of Execute play no part; 0 means accepted and 1
// refused. The last case changes nothing and is accepted, which shows that in the others the
// single change causes the refusal.
TEST_F(CommandsTest, OrderAttackTargetRefusesWhatTheAttackerCannotFight) {
  struct Case {
    const char* what;
    std::function<void(Unit* attacker, Unit* target)> change;
    int32_t result;
  };
  const Case cases[] = {
      {"unarmed", [](Unit* a, Unit*) { a->ClassFlags &= ~ClassFlag::Gun; }, 1},
      {"not commandable", [](Unit* a, Unit*) { a->ClassFlags &= ~ClassFlag::Commandable; }, 1},
      {"a dead target", [](Unit*, Unit* t) { t->ClassFlags |= ClassFlag::Dead; }, 1},
      {"its own side", [](Unit* a, Unit* t) { t->Owner = a->Owner; }, 1},
      {"torpedoes at a land vehicle",
       [](Unit* a, Unit* t) {
         a->ClassFlags2 |= ClassFlag2::ShootsTorpedo;
         t->ClassFlags |= ClassFlag::Surface;
       },
       1},
      {"a domain it cannot hit", [](Unit* a, Unit*) { a->AttackMask = ClassFlag::Airborne; }, 1},
      {"a boat at a soldier on land",
       [](Unit* a, Unit* t) {
         a->AttackMask = ClassFlag::Surface | ClassFlag::Sub;
         // The mask includes Surface and so does the soldier, so a comparison of masks alone would
         // allow the attack. The refusal has to come from the ground he stands on; the swimmer
         // below, on a water tile, is accepted.
         t->ClassFlags = (t->ClassFlags & ~ClassFlag::Ground) | ClassFlag::Infantry | ClassFlag::Surface;
       },
       1},
      {"a target it can fight", [](Unit*, Unit*) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* attacker = AddTank(100, 100, human);
    Unit* target = AddTank(700, 100, computer);
    // A refusal must leave this Move in place. An accepted attack replaces it, which also leaves
    // one order, so the count alone proves nothing there and the tag is checked too.
    attacker->InsertOrder(1, OrderMove, 0, Vector2D(50, 50), nullptr, -1, 0);
    c.change(attacker, target);
    EXPECT_EQ(world.commands.OrderAttackTarget(attacker, target, false), c.result);
    if (c.result == 0) {
      EXPECT_EQ(attacker->Target, target);
      EXPECT_EQ(attacker->Stance, StanceAttack);
      // ASSERT, because the next lines read element 0 of the queue.
      ASSERT_EQ(attacker->Orders.Count(), 1) << "the Move gave way to the approach";
      EXPECT_EQ(attacker->Orders[0].Tag, 18547);
      EXPECT_EQ(attacker->Orders[0].Target, target);
    } else {
      EXPECT_EQ(attacker->Target, nullptr);
      EXPECT_EQ(attacker->Orders.Count(), 1);
    }
    // The cases change nothing but the two tanks, so deleting the objects is enough and the tiles
    // are kept.
    world.DeleteAllObjects();
  }
  EXPECT_EQ(world.commands.OrderAttackTarget(AddTank(100, 100, human), nullptr, false), 1);
  // Within range plus the target's radius nothing more is queued; a boat reaches a soldier in water.
  Unit* boat = AddTank(100, 100, human);
  boat->AttackMask = ClassFlag::Surface | ClassFlag::Sub;
  Unit* swimmer = AddUnit("Swimmer", 200, 100, computer, ClassFlag::Mobile | ClassFlag::Infantry | ClassFlag::Surface);
  int32_t column = 0, row = 0;
  world.PointToTile(swimmer->Pos, column, row);
  // Turns just the one tile under the swimmer to water, found from his position so that the test
  // does not depend on how points are rounded.
  SetTerrain(column, row, column, row, TerrainKind::Water);
  EXPECT_EQ(world.commands.OrderAttackTarget(boat, swimmer, true), 0);
  EXPECT_EQ(boat->Target, swimmer);
  EXPECT_EQ(boat->Stance, StanceEngage) << "engaging on the way when the player moves to attack";
  EXPECT_EQ(boat->Orders.Count(), 0);
}

// The lines the command log wrote while the sink was installed.
std::string capturedLog;

TEST_F(CommandsTest, ARepeatableRunLogsEveryCommandWithItsStep) {
  Unit* tank = AddTank(100, 100, human);
  Command move = For(CommandKind::Move, human, {tank});
  Command stray = For(CommandKind::Move, human, {tank});
  stray.units.Add(999999);
  // The string outlives the test, so text from an earlier run in the same process has to go first.
  capturedLog.clear();
  // The lambda captures nothing and writes to a string at namespace scope. The sink stays
  // installed until it is replaced, which is why it is set to null before the comparison.
  SetEngineLogSink([](const char* text) { capturedLog += text; });
  world.commands.Execute(move);
  EXPECT_EQ(capturedLog, "") << "a run that does not repeat logs no command";

  world.commands.repeatable = 1;
  world.passFrames = 42;
  world.commands.Execute(move);
  world.passFrames = 43;
  // A refused command is logged as well, with the unknown id in its list and the reason at the
  // end, so the log shows what was asked and not just what took effect.
  world.commands.Execute(stray);
  SetEngineLogSink(nullptr);
  // Read from the tank, because the id depends on how many objects were made before.
  const std::string id = std::to_string(tank->ObjectId);
  EXPECT_EQ(capturedLog, "Command Move player=1 step=42 units=" + id +
                             " point=400,300 origin=0,0 target=0 type=\"\" flags=0x0: applied\n"
                             "Command Move player=1 step=43 units=" +
                             id +
                             ",999999 point=400,300 origin=0,0 target=0 type=\"\" flags=0x0: refused, unknown unit\n");
}

}  // namespace
