// The world's command system: the common checks, each command kind's rules and orders, the placement of the
// waiting object and its lines, and the command log of repeatable runs.
#include "game/world/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "game/services/GameSettings.h"
#include "game/world/AIGroup.h"
#include "game/world/TransportJob.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/services/SoundEvents.h"

namespace {

// Order tags: which rule gave an order, shown by the debug overlay.
constexpr uint16_t kTagLoadedTransportMove = 49900;
constexpr uint16_t kTagMove = 50015;
constexpr uint16_t kTagManualFire = 50064;
constexpr uint16_t kTagApproachTarget = 50096;
constexpr uint16_t kTagRepairerToTarget = 50121;
constexpr uint16_t kTagRepair = 50155;
// The number equals OrderTag::HelpAgainstAttacker, so the tag alone does not tell a commanded
// attack from a friend sent to help against an attacker.
constexpr uint16_t kTagAttackTarget = 18547;
constexpr uint16_t kTagMissileCountdown = 19684;
constexpr uint16_t kTagMissileFlight = 19692;
constexpr uint16_t kTagMissileLaunch = 19693;
constexpr uint16_t kTagSeekRepair = 44006;

// The developer tools, by the number of their button (the range step up is its own number).
constexpr int32_t kDeveloperRangeDown = 81;
constexpr int32_t kDeveloperHealth = 82;
constexpr int32_t kDeveloperStopAll = 83;
constexpr int32_t kDeveloperNoTechnologies = 84;
constexpr int32_t kDeveloperNoTech2 = 85;
constexpr int32_t kDeveloperNoTech3 = 86;
constexpr int32_t kDeveloperNoCredits = 87;
constexpr int32_t kDeveloperRangeUp = 181;

// The search of a damaged unit for the repair site that serves it best.
constexpr uint32_t kRepairSiteSearch = 0x803;

// Units farther than this many tiles from the group's centre close in to within the spread of the point.
constexpr float kFormationTiles = 4.0f;
// From this many movers on the formation widens with the square root of their number.
constexpr int32_t kCompactFormation = 9;
// A stopped unit keeps a sliver of speed so that it still faces its way.
const Vector2D kNudge(0.001f, 0.0f);
// Seconds, given to the OrderWait of a missile of the class Countdown; other missiles get no wait
// order.
constexpr float kCountdownSeconds = 10.0f;
// A straight wall line longer than this many tiles gets a gate in its middle.
constexpr int32_t kGateLineTiles = 5;

// The short text of each refusal, in CommandRefusal order.
constexpr const char* kRefusalTexts[] = {
    "",
    "unknown command",
    "unknown player",
    "no units",
    "unknown unit",
    "unit of another player",
    "unknown target",
    "dead target",
    "point off the map",
    "not allowed",
    "nothing to place",
    "tile not seen",
    "site needs a resource",
    "wrong ground for the site",
    "site taken",
    "out of memory",
    "unit busy",
};
// Busy is taken as the last refusal. One added after it needs its text in the table and this line
// moved on to the new last name, or the size no longer matches.
static_assert(sizeof(kRefusalTexts) / sizeof(kRefusalTexts[0]) == size_t(CommandRefusal::Busy) + 1,
              "every refusal has its text");

// Units the command methods pass over without refusing the command: those not under a player's
// control and those falling.
bool Skipped(const Unit* unit) {
  return (unit->ClassFlags3 & ClassFlag3::NotPlayerControlled) != 0 || unit->State == StateFall;
}

// Takes null as "no", which InsideTransport relies on when it hands over a Link that names
// nothing.
bool IsTransport(const Obj* object) { return object && object->HasClassFlags2(ClassFlag2::Transport); }

// A transport carries the unit its Link names; a passenger's Link is its transport.
bool CarriesSomething(const Unit* unit) { return IsTransport(unit) && unit->Link != nullptr; }
// A Link to something other than a transport does not count, and a transport is not a passenger
// even when its own Link is set, because for it the Link names the load.
bool InsideTransport(const Unit* unit) { return !IsTransport(unit) && IsTransport(unit->Link.Get()); }

// A carrier that may load or be loaded: mobile and not under water.
bool IsCarrier(const Unit* unit) {
  return unit->HasClassFlags(ClassFlag::Mobile) && !unit->HasClassFlags(ClassFlag::Sub);
}

}  // namespace

// Each row ties a kind to its log name, the checks CheckCommand runs and the method that applies
// it. CheckUnits demands at least one unit, while CheckSomeUnits resolves the ids but lets an
// empty list through. The order of the rows does not matter, since FindHandler searches by kind. A
// kind without a row is refused as unknown, and the three group kinds share one method that looks
// at the kind again.
const Commands::Handler Commands::kHandlers[] = {
    {CommandKind::Move, "Move", CheckUnits | CheckPoint, &Commands::ApplyMove},
    {CommandKind::Attack, "Attack", CheckUnits | CheckTarget | CheckPoint, &Commands::ApplyAttack},
    {CommandKind::Repair, "Repair", CheckUnits | CheckTarget, &Commands::ApplyRepair},
    {CommandKind::SetRally, "SetRally", CheckUnits | CheckPoint, &Commands::ApplySetRally},
    {CommandKind::LaunchMissile, "LaunchMissile", CheckUnits | CheckPoint, &Commands::ApplyLaunchMissile},
    {CommandKind::PlaceBuilding, "PlaceBuilding", CheckNearPoint, &Commands::ApplyPlaceBuilding},
    {CommandKind::PlaceLine, "PlaceLine", CheckNearPoint, &Commands::ApplyPlaceLine},
    {CommandKind::CancelPlacement, "CancelPlacement", 0, &Commands::ApplyCancelPlacement},
    {CommandKind::QueueItem, "QueueItem", CheckUnits, &Commands::ApplyQueueItem},
    {CommandKind::DequeueItem, "DequeueItem", CheckUnits, &Commands::ApplyDequeueItem},
    {CommandKind::InfiniteBuild, "InfiniteBuild", CheckUnits, &Commands::ApplyInfiniteBuild},
    {CommandKind::Research, "Research", CheckUnits, &Commands::ApplyResearch},
    {CommandKind::ChangeStance, "ChangeStance", CheckUnits, &Commands::ApplyChangeStance},
    {CommandKind::SetGroup, "SetGroup", CheckSomeUnits, &Commands::ApplyGroup},
    {CommandKind::AddToGroup, "AddToGroup", CheckSomeUnits, &Commands::ApplyGroup},
    {CommandKind::RemoveFromGroup, "RemoveFromGroup", CheckSomeUnits, &Commands::ApplyGroup},
    {CommandKind::Convert, "Convert", CheckUnits, &Commands::ApplyConvert},
    {CommandKind::Salvage, "Salvage", 0, &Commands::ApplySalvage},
    {CommandKind::DequeueAll, "DequeueAll", CheckUnits, &Commands::ApplyDequeueAll},
    {CommandKind::Fire, "Fire", CheckUnits, &Commands::ApplyFire},
    {CommandKind::SeekRepair, "SeekRepair", CheckUnits, &Commands::ApplySeekRepair},
    {CommandKind::Defeat, "Defeat", 0, &Commands::ApplyDefeat},
    {CommandKind::Developer, "Developer", CheckSomeUnits, &Commands::ApplyDeveloper},
    {CommandKind::EndAlliance, "EndAlliance", 0, &Commands::ApplyEndAlliance},
    {CommandKind::StartPlacement, "StartPlacement", 0, &Commands::ApplyStartPlacement},
    {CommandKind::AccelerateBuild, "AccelerateBuild", CheckUnits, &Commands::ApplyAccelerateBuild},
    {CommandKind::ConvertToGate, "ConvertToGate", CheckUnits, &Commands::ApplyConvertToGate},
};

Commands::Commands(World& world) : world(world) { units.SetGrowBy(32); }

// Gives a pointer into the static table, or null for a kind without a row; both callers handle the
// null.
const Commands::Handler* Commands::FindHandler(CommandKind kind) {
  for (const Handler& handler : kHandlers)
    if (handler.kind == kind) return &handler;
  return nullptr;
}

const char* Commands::KindName(CommandKind kind) {
  const Handler* handler = FindHandler(kind);
  return handler ? handler->name : "Unknown";
}

// Builds the refusal with its short text. An index beyond the table gets the general word
// "refused" instead of reading past the end.
CommandResult Commands::Refused(CommandRefusal refusal) {
  CommandResult result;
  result.refusal = refusal;
  const size_t index = size_t(refusal);
  result.reason = index < sizeof(kRefusalTexts) / sizeof(kRefusalTexts[0]) ? kRefusalTexts[index] : "refused";
  return result;
}

// The path of a command: find its row, check it, apply it, log it. The check fills player, target
// and units, and the apply methods read these members instead of looking the ids up again, so they
// hold good for the length of one call. An apply method must not call Execute again, since that
// would empty the list it is walking.
CommandResult Commands::Execute(const Command& command) {
  player = nullptr;
  target = nullptr;
  units.Clear();
  const Handler* handler = FindHandler(command.kind);
  CommandResult result = handler ? CheckCommand(command, *handler) : Refused(CommandRefusal::UnknownKind);
  if (handler && result.Applied()) result = (this->*handler->apply)(command);
  // Written after the command was applied, so the line carries its outcome; refused and unknown
  // commands are logged as well.
  if (repeatable) LogCommand(command, result);
  // Nothing keeps a pointer to a unit after the command, since a unit marked Remove goes away at
  // the end of the step.
  player = nullptr;
  target = nullptr;
  units.Clear();
  return result;
}

// Runs the checks the table names and stops at the first failure, before the world has been
// changed. On the way it fills player, units and target for the apply method. Ownership of the
// target is left to that method: an attack wants another side's object, a repair one's own.
CommandResult Commands::CheckCommand(const Command& command, const Handler& handler) {
  // Player numbers start at 1 and 0 names nobody. With four players 1 to 4 pass, and number 4
  // reads players[3].
  if (command.player == 0 || command.player > uint32_t(world.players.Count()))
    return Refused(CommandRefusal::UnknownPlayer);
  player = world.players[int32_t(command.player - 1)];
  if (!player) return Refused(CommandRefusal::UnknownPlayer);

  if (handler.checks & (CheckUnits | CheckSomeUnits)) {
    if ((handler.checks & CheckUnits) && command.units.Count() == 0) return Refused(CommandRefusal::NoUnits);
    // One bad id refuses the whole command, so a selection is not carried out in part because of a
    // unit that is gone or belongs to another side.
    for (const uint32_t id : command.units) {
      Unit* unit = world.FindUnit(id);
      // A unit the world removes at the end of this step takes no more orders.
      if (!unit || unit->HasClassFlags2(ClassFlag2::Remove)) return Refused(CommandRefusal::UnknownUnit);
      if (unit->Owner != player && !(command.flags & CommandFlag::AnyOwner))
        return Refused(CommandRefusal::ForeignUnit);
      if (!units.Add(unit)) return Refused(CommandRefusal::OutOfMemory);
    }
  }
  if (handler.checks & CheckTarget) {
    target = world.FindUnit(command.target);
    if (!target) return Refused(CommandRefusal::UnknownTarget);
    if (target->HasClassFlags(ClassFlag::Dead)) return Refused(CommandRefusal::DeadTarget);
  }
  // The map's pixels run from 0 to the world's largest x and y, where the world holds every object.
  const Vector2D point = command.point;
  // Written as "not inside" rather than "outside" on purpose of NaN: a NaN coordinate fails each
  // comparison and is therefore refused too.
  if ((handler.checks & CheckPoint) &&
      !(point.x >= 0 && point.x <= world.worldWidth && point.y >= 0 && point.y <= world.worldHeight))
    return Refused(CommandRefusal::PointOffMap);
  if (handler.checks & CheckNearPoint) {
    // A placement may aim a little past the edge and still name an edge tile; farther than one map's size from
    // it no tile could take anything, and the line between two such points is bounded by it.
    const float spanX = float(world.mapWidth) * float(world.tileWidth);
    // With 100 tiles of 32 pixels the span is 3200, so coordinates from -3200 to 6400 pass. The
    // limit also keeps the later conversion to whole tiles and the length of a line within bounds.
    const float spanY = float(world.mapHeight) * float(world.tileHeight);
    // The origin is tested for a single building as well, although only a line uses it, so both
    // points must be in reach for either kind.
    for (const Vector2D at : {command.point, command.origin}) {
      if (!(at.x >= -spanX && at.x <= 2 * spanX && at.y >= -spanY && at.y <= 2 * spanY))
        return Refused(CommandRefusal::PointOffMap);
    }
  }
  return CommandResult();
}

// Takes away what moves a unit or makes it wait, and leaves its other orders, such as one to fire.
// Callers use it before they add a new path order, so that an old route or pause does not compete
// with the new one.
void Commands::ClearTravelOrders(Unit* unit) {
  world.RemoveOrders(unit, OrderMove);
  world.RemoveOrders(unit, OrderFindPath);
  world.RemoveOrders(unit, OrderWait);
}

// Sends the unit to where the goal stands now. orderTarget is the object the order itself carries:
// null when just the place matters, as for a unit approaching something it cannot engage, and the
// goal for a repairer. The return point and the search timer start afresh.
void Commands::SendTowards(Unit* unit, const Unit* goal, uint16_t tag, Unit* orderTarget) {
  unit->ReturnPoint = Vector2D(0.0f, 0.0f);
  unit->SearchTimer = 0.0f;
  unit->Velocity = kNudge;
  ClearTravelOrders(unit);
  unit->InsertOrder(tag, OrderFindPath, 1.0f, goal->Pos, orderTarget, -1, 1);
}

// Compares whole lists, so part of a group, or a group plus one more unit, does not count. The
// move and attack commands use the answer to leave SpeedLimit alone for a complete group and to
// reset it for a loose selection.
bool Commands::IsPlayerGroup() const {
  for (const AIGroup* group : player->Groups)
    if (group && group->Members == units) return true;
  return false;
}

bool Commands::IsTransportable(const Unit*) const { return false; }

bool Commands::MissionKeepsUnitsDefending() const { return false; }

// Works in stages: sort the selection, give loaded transports their way, measure the group, then
// order each mover. The sorting comes first because running out of memory there can still refuse
// the command with no unit touched. Each mover gets its own goal, taken from its place around the
// centre of the selection.
CommandResult Commands::ApplyMove(const Command& command) {
  CommandResult result;
  const Vector2D point = command.point;
  // Carriers, units to be carried and the rest are told apart, and the transport job made, before anything
  // changes, so a job that cannot be made refuses the whole command.
  Array<Unit*> transports;
  Array<Unit*> passengers;
  Array<Unit*> movers;
  for (Unit* member : units) {
    // A skipped unit goes into none of the three lists.
    if (Skipped(member)) continue;
    bool listed = false;
    if (IsCarrier(member) && IsTransport(member)) {
      listed = transports.Add(member);
    } else if (IsCarrier(member) && !InsideTransport(member) && IsTransportable(member)) {
      listed = passengers.Add(member);
    } else {
      listed = movers.Add(member);
    }
    if (!listed) return Refused(CommandRefusal::OutOfMemory);
  }
  TransportJob* job = nullptr;
  // A job needs both sides. Without the pair, movers is overwritten with the whole selection, so
  // transports are moved like other units; skipped and immobile ones are then in the list too,
  // which is why takesOrder tests again below.
  if (transports.Count() > 0 && passengers.Count() > 0) {
    job = new (std::nothrow) TransportJob();
    // The job keeps its own copies of the lists. Deleting null does nothing, so one branch serves
    // a failed allocation and a failed copy.
    if (!job || !job->transports.Copy(transports) || !job->units.Copy(passengers)) {
      delete job;
      return Refused(CommandRefusal::OutOfMemory);
    }
    job->destination = point;
  } else if (!movers.Copy(units)) {
    return Refused(CommandRefusal::OutOfMemory);
  }

  for (Unit* member : units) {
    if (Skipped(member) || !IsCarrier(member)) continue;
    if (IsTransport(member)) {
      // A loaded transport gets the bare point here. When no job was made it is in movers as well,
      // and the loop below clears this order and gives one to its place in the formation.
      if (CarriesSomething(member)) {
        member->Velocity = Vector2D(0.0f, 0.0f);
        world.RemoveOrders(member, OrderMove);
        world.RemoveOrders(member, OrderFindPath);
        member->BuildRally = point;
        member->InsertOrder(kTagLoadedTransportMove, OrderFindPath, 1.0f, point, nullptr, -1, 1);
      }
      world.RemoveFromTransports(member);
    } else if (!InsideTransport(member) && IsTransportable(member)) {
      world.RemoveFromTransports(member);
    }
  }
  // The list owns the job from here; one it cannot take is dropped.
  if (job && !world.transportJobs.Add(job)) delete job;

  // An immobile unit still takes the order when it is a transport with a load.
  const auto takesOrder = [](const Unit* unit) {
    return (unit->HasClassFlags(ClassFlag::Mobile) || CarriesSomething(unit)) && !Skipped(unit);
  };
  // The centre of the units that move, from which each keeps its place in a formation.
  Vector2D centre(0.0f, 0.0f);
  int32_t mobile = 0;
  // The centre covers the mobile units of the whole selection, while moving, counted below, leaves
  // out missiles and units that take no order. The two numbers can therefore differ: mobile sets
  // the spread, moving decides whether there is a formation.
  for (const Unit* unit : units) {
    if (!unit->HasClassFlags(ClassFlag::Mobile)) continue;
    centre += unit->Pos;
    ++mobile;
  }
  // Without a mobile unit the centre stays at zero and nothing is divided by zero.
  if (mobile > 0) centre *= 1.0f / float(mobile);
  int32_t moving = 0;
  for (const Unit* unit : movers) {
    if (takesOrder(unit) && !unit->HasClassFlags(ClassFlag::Missile)) ++moving;
  }
  const bool keepSpeeds = IsPlayerGroup();
  const float tileWidth = float(world.tileWidth);
  const float tileHeight = float(world.tileHeight);
  Vector2D spread(tileWidth, tileHeight);
  // Up to nine mobile units spread by one tile. Beyond that the factor is half the square root: 16
  // units give 0.5 * 4 = 2 tiles, 36 give 3, so the room grows about as the number of units does.
  if (mobile > kCompactFormation) spread *= 0.5f * std::sqrt(float(mobile));
  // A squared distance, to match LengthSquared without a root. With tiles of 32 by 32 pixels it is
  // 16 * 1024 = 16384, which is 128 pixels or four tiles.
  const float formationReach = kFormationTiles * kFormationTiles * tileWidth * tileHeight;

  for (Unit* unit : movers) {
    if (!takesOrder(unit)) continue;
    // A missile asks for confirmation when it is the sole mover; in a larger selection it gets a
    // path order like the others. Here it gets no order, and the launch comes later as a
    // LaunchMissile command.
    if (unit->HasClassFlags(ClassFlag::Missile) && movers.Count() == 1) {
      // A missile waits for its launch at that point to be confirmed.
      result.launchWaiting = 1;
      ++result.moved;
      continue;
    }
    if (!keepSpeeds) unit->SpeedLimit = 0.0f;
    Vector2D goal = point;
    if (moving > 0) {
      // A unit near the centre keeps its offset, a far one is drawn in. With 32-pixel tiles and a
      // spread of one tile, a unit 100 pixels to the right goes 100 pixels right of the point,
      // while one 300 pixels to the right (90000 > 16384) is cut to a direction of length 1 and
      // goes 32 pixels right.
      Vector2D offset = unit->Pos - centre;
      if (offset.LengthSquared() > formationReach) {
        // Guards the division by the length. It matters when the tile size is zero, because the
        // reach is then zero and even a unit almost on the centre gets here.
        if (std::fabs(offset.x) > 0.01f || std::fabs(offset.y) > 0.01f) offset.Normalize();
        offset *= spread;
      }
      goal += offset;
      // Where this unit could not stand at its own place, it takes the commanded point itself. The
      // size test comes first so that the tile division cannot be by zero.
      if (tileWidth > 0 && tileHeight > 0 &&
          !world.placement.CheckPlaceRequirementsAt(unit, int32_t(goal.x / tileWidth), int32_t(goal.y / tileHeight)))
        goal = point;
    }
    // Patrol comes first, so a patrolling unit keeps its stance even under MoveAttack, and
    // BuildRally records where it stood when the order came.
    if (unit->Stance == StancePatrol)
      unit->BuildRally = unit->Pos;
    else if (MissionKeepsUnitsDefending())
      unit->Stance = StanceDefend;
    else if (command.flags & CommandFlag::MoveAttack)
      unit->Stance = StanceEngage;
    unit->SearchTimer = 10.0f;
    unit->Target = nullptr;
    unit->ReturnPoint = Vector2D(0.0f, 0.0f);
    ClearTravelOrders(unit);
    // A loaded transport keeps its goal in BuildRally, a unit travelling by itself in ReturnPoint,
    // which was cleared just above.
    if (CarriesSomething(unit)) {
      unit->BuildRally = goal;
    } else if (IsTransport(unit) || !InsideTransport(unit)) {
      unit->ReturnPoint = goal;
    } else {
      // A passenger inside a transport gets no path of its own and is not counted as moved, though
      // its target and old travel orders are already gone.
      continue;
    }
    unit->InsertOrder(kTagMove, OrderFindPath, 1.0f, goal, nullptr, -1, 1);
    int32_t column = 0;
    int32_t row = 0;
    // The tiles marked are those the unit stands on now, not those of its goal.
    world.GetObjectTile(unit, column, row);
    world.MarkObjectTiles(unit, column, row);
    ++result.moved;
  }
  // Done once after the loop, when the tiles of each ordered unit are marked, rather than per
  // unit.
  if (moving > 0) world.pathGrid.CopyVisibilityToTiles();
  return result;
}

// Each unit takes the first branch that fits, so the order of the tests decides: a lone missile,
// manual fire, a fixed gun, a mobile gun, then a repairer. Units that fit none are passed over,
// and the result counts what the others did. The command counts as applied even if these counts
// stay zero.
CommandResult Commands::ApplyAttack(const Command& command) {
  if (target->Owner == player || !target->HasClassFlags(ClassFlag::Attackable))
    return Refused(CommandRefusal::NotAllowed);
  CommandResult result;
  const bool keepSpeeds = IsPlayerGroup();
  const bool moveAttack = (command.flags & CommandFlag::MoveAttack) != 0;
  for (Unit* unit : units) {
    if (Skipped(unit)) continue;
    if (unit->HasClassFlags(ClassFlag::Mobile) && !keepSpeeds) unit->SpeedLimit = 0.0f;
    const bool insideTransport = InsideTransport(unit);
    if (unit->HasClassFlags(ClassFlag::Missile) && units.Count() == 1) {
      result.launchWaiting = 1;
      ++result.attacks;
    } else if (unit->HasClassFlags2(ClassFlag2::ManualFire) && !unit->HasClassFlags2(ClassFlag2::Stun)) {
      // Needs an empty order list and a finished reload, so repeated clicks do not stack shots.
      // The order aims at the commanded point, not at the target object. Stun weapons do not come
      // here and go on to the branches below.
      if (unit->Orders.Count() == 0 && unit->FireTimer >= unit->RepeatRate) {
        ++result.firing;
        unit->InsertOrder(kTagManualFire, OrderTarget, 0.0f, command.point, nullptr, -1, 0);
        ++result.attacks;
      }
    } else if (unit->HasClassFlags(ClassFlag::Gun | ClassFlag::Built | ClassFlag::Static)) {
      // A fixed gun cannot close in, so a target out of reach or of the wrong kind leaves its
      // present target as it is.
      if (Combat::IsInRange(unit, target) && world.combat.CanEngage(unit, target)) {
        unit->Target = target;
        ++result.attacks;
      }
    } else if (unit->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun | ClassFlag::Built) && !insideTransport) {
      // Three outcomes: a unit that can engage gets the attack order, one that cannot but is
      // already in range is reported as unable, and one that cannot and is far away is sent closer
      // without a target.
      if (world.combat.CanEngage(unit, target)) {
        // The old target and route go first. OrderAttackTarget then sets the new target and adds a
        // path if the goal is out of range; a unit already in range keeps the nudge, so that it
        // has a heading.
        unit->Target = nullptr;
        unit->ReturnPoint = Vector2D(0.0f, 0.0f);
        ClearTravelOrders(unit);
        unit->Velocity = kNudge;
        OrderAttackTarget(unit, target, moveAttack);
        ++result.attacks;
      } else if (Combat::IsInRange(unit, target)) {
        ++result.unableToAttack;
      } else {
        SendTowards(unit, target, kTagApproachTarget, nullptr);
        ++result.attacks;
      }
    } else if (unit->HasClassFlags(ClassFlag::Repair | ClassFlag::Mobile) && !insideTransport) {
      unit->Target = target;
      SendTowards(unit, target, kTagRepairerToTarget, target);
      ++result.attacks;
    }
  }
  return result;
}

// Sends mobile repairers to one of the player's own objects, with the object as both their Target
// and the target of the path order. Repairers inside a transport stay there.
CommandResult Commands::ApplyRepair(const Command&) {
  if (target->Owner != player || !target->HasClassFlags(ClassFlag::Attackable))
    return Refused(CommandRefusal::NotAllowed);
  CommandResult result;
  for (Unit* unit : units) {
    // A target at full health ends the loop before the first unit, so nobody is sent and the
    // command still counts as applied.
    if (target->Health >= target->MaxHealth) break;
    if (Skipped(unit) || InsideTransport(unit)) continue;
    if (!unit->HasClassFlags(ClassFlag::Repair | ClassFlag::Mobile)) continue;
    unit->Target = target;
    SendTowards(unit, target, kTagRepair, target);
    ++result.attacks;
  }
  return result;
}

// Units that are not factories are passed over. A selection without a factory is no refusal; it
// reports rallied as 0.
CommandResult Commands::ApplySetRally(const Command& command) {
  CommandResult result;
  for (Unit* unit : units) {
    if (!unit->HasClassFlags2(ClassFlag2::Factory)) continue;
    unit->BuildRally = command.point;
    ++result.rallied;
  }
  return result;
}

// Tries each factory and lab on its own, and one success is enough for the command to count as
// applied. If none took the item, a refusal by the build rules (1) is reported before the plain
// lack of a suitable unit.
CommandResult Commands::ApplyQueueItem(const Command& command) {
  CommandResult result;
  // A missing name becomes an empty string, so the production calls below get no null pointer.
  const char* name = command.typeName.Text() ? command.typeName.Text() : "";
  bool refusedByRules = false;
  for (Unit* unit : units) {
    if (!unit->HasClassFlags2(ClassFlag2::Factory) && !unit->HasClassFlags(ClassFlag::Lab)) continue;
    const int32_t queued = world.production.QueueBuildItem(unit, name, true);
    if (queued == 0) {
      ++result.queued;
    } else if (queued == 1) {
      refusedByRules = true;
    }
  }
  if (result.queued == 0) return Refused(refusedByRules ? CommandRefusal::NotAllowed : CommandRefusal::NoUnits);
  return result;
}

// Takes at most one entry of the type from each unit. The count of entries removed is reported in
// queued, and none at all is a refusal.
CommandResult Commands::ApplyDequeueItem(const Command& command) {
  CommandResult result;
  const char* name = command.typeName.Text() ? command.typeName.Text() : "";
  for (Unit* unit : units) {
    if (world.production.DequeueItem(unit, name) == 0) ++result.queued;
  }
  if (result.queued == 0) return Refused(CommandRefusal::NotAllowed);
  return result;
}

// Switches each factory by itself, so a mixed selection ends mixed the other way round.
// ApplyAccelerateBuild differs: there one unit decides for the rest.
CommandResult Commands::ApplyInfiniteBuild(const Command&) {
  CommandResult result;
  for (Unit* unit : units) {
    if (!unit->HasClassFlags2(ClassFlag2::Factory)) continue;
    if ((unit->ClassFlags3 & ClassFlag3::InfiniteBuild) != 0) {
      world.production.RemoveInfiniteBuilds(unit);
      ++result.queued;
    } else if (world.production.AddInfiniteBuilds(unit)) {
      ++result.queued;
    }
  }
  if (result.queued == 0) return Refused(CommandRefusal::NotAllowed);
  return result;
}

CommandResult Commands::ApplyResearch(const Command& command) {
  // Exactly one lab, so that the technology enters one queue.
  if (units.Count() != 1 || !units[0]->HasClassFlags(ClassFlag::Lab)) return Refused(CommandRefusal::NotAllowed);
  Unit* lab = units[0];
  const char* name = command.typeName.Text() ? command.typeName.Text() : "";
  const Unit* technology = world.definitions.FindUnitDef(name);
  // The Stat flag marks a technology. A known type without it is refused like an unknown name.
  if (!technology || !technology->HasClassFlags(ClassFlag::Stat)) return Refused(CommandRefusal::UnknownUnit);
  // A technology is researched once: neither an owned nor a queued one is taken again, nor a locked one.
  int32_t queued = 0;
  // Looks through the queues of all the player's objects, not just the chosen lab, so a second lab
  // cannot start what the first already has waiting.
  for (const Unit* object : world.playerObjects) {
    if (object && object->Owner == player) queued += SpatialIndex::CountQueuedInFactory(object, technology->Name);
  }
  if (queued > 0 || world.CollectPlayerObjects(player, technology->Name, nullptr, ClassFlag::Stat) > 0 ||
      world.production.CheckPrecedences(player, technology) != 0)
    return Refused(CommandRefusal::NotAllowed);
  if (world.production.QueueBuildItem(lab, name, true) != 0) return Refused(CommandRefusal::NotAllowed);
  CommandResult result;
  result.queued = 1;
  return result;
}

CommandResult Commands::ApplyStartPlacement(const Command& command) {
  // The world holds one waiting object for all players. Until it is placed or cancelled, no other
  // can be started.
  if (world.placementObject) return Refused(CommandRefusal::Busy);
  const char* name = command.typeName.Text() ? command.typeName.Text() : "";
  const Unit* type = world.definitions.FindUnitDef(name);
  if (!type) {
    // A type not loaded yet loads with its first object.
    Unit* probe = new Unit();
    // The probe serves to load the type. The definition is then looked up again, and the probe
    // goes away whether or not that worked.
    if (probe && world.CreateUnitByName(name, probe) >= 0) type = world.definitions.FindUnitDef(name);
    world.UnlinkObject(probe);
  }
  if (!type) return Refused(CommandRefusal::UnknownUnit);
  // A technology is researched in a factory or lab; started here it would complete unpaid.
  if (type->HasClassFlags(ClassFlag::Stat)) return Refused(CommandRefusal::NotAllowed);
  // The map editor skips both the build requirements and the charge.
  const bool editing = world.rules.EditMode != 0;
  if (!editing && world.production.CheckBuildRequirements(type, player, true) != 0)
    return Refused(CommandRefusal::NotAllowed);
  // The requirements are checked before this and the charge comes after it, so a start that fails
  // costs the player nothing.
  Unit* object = world.StartBuilding(name, player, !editing);
  if (!object) return Refused(CommandRefusal::NotAllowed);
  // The object is charged once, here, credits and research points alike; placing it charges nothing more and
  // taking it back refunds both.
  if (!editing && object->Owner) Production::Charge(object->Owner, object);
  // From here the object waits in the world until ApplyPlaceBuilding sets it down or CancelUnit
  // takes it back.
  world.placementObject = object;
  return CommandResult();
}

CommandResult Commands::ApplyAccelerateBuild(const Command&) {
  CommandResult result;
  // The last unit that may take it decides for all, so a mixed selection ends in one state.
  int32_t decided = -1;
  for (int32_t i = units.Count() - 1; i >= 0; --i) {
    Unit* unit = units[i];
    if (unit->ClassFlags & (ClassFlag::Dead | ClassFlag::Ammo)) continue;
    // The decision is the opposite of that unit's present state. If the last of three units has
    // the flag and the others do not, decided becomes 0 and all three end without it.
    if (decided < 0) decided = unit->HasClassFlags2(ClassFlag2::AccelerateBuild) ? 0 : 1;
    if (decided)
      unit->ClassFlags2 |= ClassFlag2::AccelerateBuild;
    else
      unit->ClassFlags2 &= ~ClassFlag2::AccelerateBuild;
    ++result.queued;
  }
  if (result.queued == 0) return Refused(CommandRefusal::NotAllowed);
  return result;
}

CommandResult Commands::ApplySalvage(const Command& command) {
  // The table names no checks for this kind, so the empty list, unknown ids and foreign units are
  // tested here. The difference from CheckCommand is the flag that lets another side's units
  // through: SeeAll instead of AnyOwner.
  if (command.units.Count() == 0) return Refused(CommandRefusal::NoUnits);
  for (const uint32_t id : command.units) {
    Unit* unit = world.FindUnit(id);
    if (!unit || unit->HasClassFlags2(ClassFlag2::Remove)) return Refused(CommandRefusal::UnknownUnit);
    // Developer mode salvages any side's objects; otherwise only the player's own.
    if (unit->Owner != player && !(command.flags & CommandFlag::SeeAll)) return Refused(CommandRefusal::ForeignUnit);
    if (!units.Add(unit)) return Refused(CommandRefusal::OutOfMemory);
  }
  CommandResult result;
  for (int32_t i = units.Count() - 1; i >= 0; --i) {
    Unit* unit = units[i];
    // Dead and skipped units are left out one by one, while an unknown or foreign one has already
    // refused the whole command above.
    if (unit->HasClassFlags(ClassFlag::Dead) || Skipped(unit)) continue;
    result.ore += world.SalvageObject(unit);
    ++result.destroyed;
  }
  return result;
}

// Turns three walls in a straight run into one gate. Both the shape and the site are tested before
// the first wall is salvaged, so a refusal leaves the walls standing.
CommandResult Commands::ApplyConvertToGate(const Command&) {
  if (units.Count() != 3) return Refused(CommandRefusal::NotAllowed);
  // Keeps each wall with its tile, so that sorting by position does not separate them.
  struct WallTile {
    Unit* wall;
    int32_t column;
    int32_t row;
  } tiles[3];
  for (int32_t i = 0; i < 3; ++i) {
    Unit* wall = units[i];
    if (!wall->HasClassFlags(ClassFlag::Wall) || wall->HasClassFlags(ClassFlag::Dead))
      return Refused(CommandRefusal::NotAllowed);
    tiles[i].wall = wall;
    world.GetObjectTile(wall, tiles[i].column, tiles[i].row);
  }
  // The walls must stand on three neighbouring tiles of one row or one column, where the gate fits exactly.
  const bool inRow = tiles[0].row == tiles[1].row && tiles[1].row == tiles[2].row;
  const bool inColumn = tiles[0].column == tiles[1].column && tiles[1].column == tiles[2].column;
  // Equal means both false or both true. Both false is a corner or scattered walls; both true is
  // three entries on one and the same tile. Neither gives the gate a direction.
  if (inRow == inColumn) return Refused(CommandRefusal::NotAllowed);
  // The selection may list the walls in any order. Once sorted, tiles[1] is the middle one, where
  // the gate is centred.
  std::sort(tiles, tiles + 3,
            [inRow](const WallTile& a, const WallTile& b) { return inRow ? a.column < b.column : a.row < b.row; });
  for (int32_t i = 1; i < 3; ++i) {
    // Columns 4, 5 and 6 give gaps of 1 and pass; 4, 5 and 7 give a gap of 2 and are refused.
    const int32_t gap = inRow ? tiles[i].column - tiles[i - 1].column : tiles[i].row - tiles[i - 1].row;
    if (gap != 1) return Refused(CommandRefusal::NotAllowed);
  }
  // The site test needs a real object, so the gate is made first, and each refusal after this
  // point has to unlink it again.
  Unit* gate = world.StartBuilding(inRow ? "Gate Horz" : "Gate Vert", player, true);
  if (!gate) return Refused(CommandRefusal::NotAllowed);
  const int32_t column = tiles[1].column;
  const int32_t row = tiles[1].row;
  // An odd size sits on the tile's own position, an even one half a tile further. With 32-pixel
  // tiles and column 5, a Width of 3 gives x = 160 and a Width of 2 gives 176. PlacementTile
  // undoes the same shift.
  gate->Pos = Vector2D(float(column * world.tileWidth + (gate->Width % 2 == 0 ? world.tileWidth / 2 : 0)),
                       float(row * world.tileHeight + (gate->Height % 2 == 0 ? world.tileHeight / 2 : 0)));
  Array<Unit*> replaced;
  for (const WallTile& tile : tiles) replaced.Add(tile.wall);
  // Nothing changes unless the gate may stand where the walls stand.
  if (!world.placement.CheckPlaceRequirementsReplacing(gate, replaced, 1)) {
    world.UnlinkObject(gate);
    return Refused(CommandRefusal::SiteBlocked);
  }
  CommandResult result;
  for (const WallTile& tile : tiles) {
    result.ore += world.SalvageObject(tile.wall);
    ++result.destroyed;
  }
  // Points to a list on this method's stack, so it must be cleared right after the call, before
  // the method returns.
  world.placement.replacedObjects = &replaced;
  const int32_t placed = world.placement.PlaceBuilding(gate, column, row, 1, 1);
  world.placement.replacedObjects = nullptr;
  if (placed != 0) world.UnlinkObject(gate);
  return result;
}

// Gives one missile its whole sequence: the countdown if it has one, the search for a path to the
// point, then the launch.
CommandResult Commands::ApplyLaunchMissile(const Command& command) {
  if (units.Count() != 1 || !units[0]->HasClassFlags(ClassFlag::Missile)) return Refused(CommandRefusal::NotAllowed);
  Unit* missile = units[0];
  // A missile that already has orders is on its way through such a sequence, and a second launch
  // would mix with the first.
  if (missile->Orders.Count() > 0) return Refused(CommandRefusal::Busy);
  if (missile->HasClass("Countdown"))
    missile->InsertOrder(kTagMissileCountdown, OrderWait, kCountdownSeconds, Vector2D(0.0f, 0.0f), nullptr, -1, 0);
  missile->InsertOrder(kTagMissileFlight, OrderFindPath, 1.0f, command.point, nullptr, -1, 0);
  missile->InsertOrder(kTagMissileLaunch, OrderLaunchMissile, 0.0f, Vector2D(0.0f, 0.0f), nullptr, -1, 0);
  return CommandResult();
}

// The dead, ammunition and skipped units take no stance. ApplyConvert uses the same test to choose
// what it may convert.
bool Commands::TakesStance(const Unit* unit) {
  return !unit->HasClassFlags(ClassFlag::Dead) && !unit->HasClassFlags(ClassFlag::Ammo) && !Skipped(unit);
}

CommandResult Commands::ApplyChangeStance(const Command& command) {
  // -1 asks for the stance after the present one. A value given outright may go up to
  // StanceScavenge, while stepping turns back to StanceHold after StanceExplore.
  if (command.value < -1 || command.value > StanceScavenge) return Refused(CommandRefusal::NotAllowed);
  CommandResult result;
  int32_t stance = command.value;
  result.value = -1;
  // From the last unit to the first, as the selection is walked; the first unit's next stance serves them all.
  for (int32_t i = units.Count() - 1; i >= 0; --i) {
    Unit* unit = units[i];
    if (!TakesStance(unit)) continue;
    // Runs for the first unit that takes a stance, after which the value is no longer -1 and the
    // rest follow it. If that unit stands at StanceExplore, the whole selection goes to
    // StanceHold.
    if (stance == -1) stance = unit->Stance + 1 > StanceExplore ? StanceHold : unit->Stance + 1;
    int32_t taken = stance;
    // An immobile unit cannot follow or roam, so its stance stops at StanceAttack. The limit
    // applies to that unit alone, and the result reports the stance chosen for the selection.
    if (!unit->HasClassFlags(ClassFlag::Mobile) && taken > StanceAttack) taken = StanceAttack;
    unit->Stance = taken;
    if (taken == StanceHold) {
      // Holding drops everything under way, the path still being searched for too, so nothing moves it later.
      unit->Target = nullptr;
      unit->Velocity = Vector2D(0.0f, 0.0f);
      unit->ReturnPoint = Vector2D(0.0f, 0.0f);
      world.paths.RemovePathRequests(unit, 0);
      unit->Orders.Clear();
    } else if (taken == StanceDefend) {
      // A defending unit goes on fighting an armed target and lets go of an unarmed one.
      const Obj* current = unit->Target.Get();
      if (current && !current->HasClassFlags(ClassFlag::Gun)) unit->Target = nullptr;
    }
    ++result.attacks;
  }
  if (result.attacks == 0) return Refused(CommandRefusal::NoUnits);
  result.value = stance;
  return result;
}

// Brings the player's group list up to its full count, so that ApplyGroup can index it with each
// number it accepts. If memory runs out, the groups made so far stay and the next call goes on
// from there.
bool Commands::FillGroups() {
  while (player->Groups.Count() < kPlayerGroupCount) {
    AIGroup* group = new AIGroup();
    if (!group) return false;
    if (!player->Groups.Add(group)) {
      delete group;
      return false;
    }
  }
  return true;
}

// The number picks one of the player's groups, and the kind tells whether to replace it, add to it
// or take from it. An empty unit list is allowed, and with SetGroup it empties the group.
CommandResult Commands::ApplyGroup(const Command& command) {
  if (command.value < 0 || command.value >= kPlayerGroupCount) return Refused(CommandRefusal::NotAllowed);
  if (!FillGroups()) return Refused(CommandRefusal::OutOfMemory);
  Array<Unit*>& members = player->Groups[command.value]->Members;
  CommandResult result;
  if (command.kind == CommandKind::SetGroup) {
    // The old members lose their mark before the list is cleared. Those also in the new selection
    // get it back in the loop at the end.
    for (Unit* member : members) member->ClassFlags3 &= ~ClassFlag3::Grouped;
    members.Clear();
  }
  if (command.kind == CommandKind::RemoveFromGroup) {
    for (Unit* unit : units) {
      const int32_t at = members.Find(unit);
      if (at >= 0) members.RemoveRange(at, 1);
      unit->ClassFlags3 &= ~ClassFlag3::Grouped;
      ++result.moved;
    }
    return result;
  }
  for (Unit* unit : units) {
    // A command with AnyOwner may bring another side's units, and these do not join. Nor is a unit
    // already in the group entered twice.
    if (unit->Owner != player || members.Find(unit) >= 0) continue;
    if (!members.Add(unit)) return Refused(CommandRefusal::OutOfMemory);
    unit->ClassFlags3 |= ClassFlag3::Grouped;
    ++result.moved;
  }
  return result;
}

// Replaces each unit by a new object of the named type on the same tile. Units are handled one at
// a time, so some may convert while others stay as they are; the command is refused if none
// converted.
CommandResult Commands::ApplyConvert(const Command& command) {
  const char* typeName = command.typeName.Text() ? command.typeName.Text() : "";
  // The type loads with its first object; a name the schema lacks makes none.
  if (!*typeName) return Refused(CommandRefusal::UnknownUnit);
  CommandResult result;
  // The player's selection becomes what the units turned into, with those that stayed as they were.
  Array<Unit*> chosen;
  for (Unit* unit : units) {
    if (unit->Owner != player || !TakesStance(unit)) continue;
    int32_t column = 0;
    int32_t row = 0;
    world.GetObjectTile(unit, column, row);
    // The replacement is made before the old object goes, because the site test needs its size and
    // rules. A unit for which none can be made stays selected.
    Unit* replacement = world.StartBuilding(typeName, player, true);
    if (!replacement) {
      chosen.Add(unit);
      continue;
    }
    // The site is tested before anything is given up: the old object's own tiles count as free, and a refused
    // site keeps it where it stands.
    world.MarkObjectTileFlags(unit, column, row, 0, false);
    // For the test alone the old object has its tiles unmarked and counts as Dead. Both are put
    // back right afterwards, whatever the answer, and the flags from the saved word, so its other
    // bits are unchanged.
    const uint32_t keptFlags = unit->ClassFlags;
    unit->ClassFlags |= ClassFlag::Dead;
    const bool fits = world.placement.CheckPlaceRequirementsAt(replacement, column, row) != 0;
    unit->ClassFlags = keptFlags;
    world.MarkObjectTileFlags(unit, column, row, 1, false);
    if (!fits) {
      world.UnlinkObject(replacement);
      chosen.Add(unit);
      continue;
    }
    result.value += world.SalvageObject(unit);
    if (world.placement.PlaceBuilding(replacement, column, row, 1, 1) != 0) {
      world.UnlinkObject(replacement);
      continue;
    }
    chosen.Add(replacement);
    ++result.moved;
  }
  // The selection belongs to the person at this machine, so another player's conversion leaves it
  // alone.
  if (command.player != 0 && player == world.localPlayer) player->Selection.Members.Copy(chosen);
  world.SelectionChanged();
  if (result.moved == 0) return Refused(CommandRefusal::SiteBlocked);
  return result;
}

CommandResult Commands::ApplyDequeueAll(const Command& command) {
  // A value of zero or less means up to 100 entries. The limit holds for each unit, not for the
  // selection as a whole.
  const int32_t most = command.value > 0 ? command.value : 100;
  CommandResult result;
  for (Unit* unit : units) {
    for (int32_t taken = 0; taken < most && unit->BuildQueue.Count() > 0; ++taken) {
      // A copy of the name, because the entry it came from disappears from the queue during the
      // call below.
      const String last = unit->BuildQueue[unit->BuildQueue.Count() - 1];
      if (world.production.DequeueItem(unit, last.Text() ? last.Text() : "") != 0) {
        // An entry of a type the schema no longer names goes without a refund, so the loop always ends.
        unit->BuildQueue.RemoveRange(unit->BuildQueue.Count() - 1, 1);
      }
      ++result.queued;
    }
  }
  return result;
}

CommandResult Commands::ApplyFire(const Command&) {
  CommandResult result;
  WorldHost* host = world.host;
  for (Unit* unit : units) {
    // FireTimer counts up to RepeatRate, so a unit still reloading is passed over, as is a dead
    // one.
    if (unit->FireTimer < unit->RepeatRate || unit->HasClassFlags(ClassFlag::Dead)) continue;
    // A world may run without a host. Then the picture and the sound are left out, while the
    // explosion, the death and the reload below happen just the same.
    if (host) {
      if (unit->HasClass("CameraShake")) host->ShakeScreen(1.2f);
      host->SpawnEffect(EffectProjectile, unit, unit, nullptr);
      host->SpawnEffect(EffectTrail, unit, unit, nullptr);
      host->SpawnEffect(EffectMuzzle, unit, unit, &unit->Pos);
      host->PlaySound(kSoundUnitFire, unit, &unit->Pos);
    }
    world.combat.ExplodeOnDeath(unit, unit->HasClassFlags2(ClassFlag2::Stun));
    // The explosion comes first, while the unit still lives; a unit of this class then dies by its
    // own shot.
    if (unit->HasClass("KillOnFire")) {
      unit->Kill(world.frameContext, world.random);
      world.OnObjectDestroyed(unit, 0);
    }
    // Written after a possible death too, so the object must still exist once OnObjectDestroyed
    // has returned.
    unit->FireTimer = 0.0f;
    ++result.firing;
  }
  return result;
}

CommandResult Commands::ApplySeekRepair(const Command&) {
  CommandResult result;
  for (Unit* unit : units) {
    if (!unit->HasClassFlags(ClassFlag::Mobile) || unit->Health >= unit->MaxHealth || Skipped(unit)) continue;
    // The flags 0x803 are OwnOnly, Nearest and TerrainRule together: the nearest live object of
    // the unit's own side that has the Repair flag and stands on ground the unit could stand on. A
    // unit for which there is none keeps its orders.
    Unit* site = world.combat.FindBestTarget(unit, kRepairSiteSearch, ClassFlag::Repair, nullptr, 0, 0);
    if (!site) continue;
    world.RemoveOrders(unit, OrderFindPath);
    world.RemoveOrders(unit, OrderMove);
    unit->Stance = StanceAttack;
    unit->InsertOrder(kTagSeekRepair, OrderFindPath, 1.0f, site->Pos, site, -1, 1);
    ++result.moved;
  }
  return result;
}

// Works once per player. The state can leave DefeatedPlaying but cannot be set back to it or
// changed afterwards by this command.
CommandResult Commands::ApplyDefeat(const Command& command) {
  if (command.value == DefeatedPlaying) return Refused(CommandRefusal::NotAllowed);
  if (player->ai.Defeated != DefeatedPlaying) return Refused(CommandRefusal::NotAllowed);
  player->ai.Defeated = command.value;
  return CommandResult();
}

CommandResult Commands::ApplyEndAlliance(const Command&) {
  Player* ally = player->Ally;
  player->Ally = nullptr;
  // The other side is released just when it is allied to this player; an alliance it has with a
  // third one stays. Without an ally the command changes nothing and still counts as applied.
  if (ally && ally->Ally == player) ally->Ally = nullptr;
  return CommandResult();
}

// Kills the object if it still lives and reports it destroyed. The Remove flag leaves the taking
// away to the end of the step, so the loops over world.objects can go on walking the list.
void Commands::RemoveAtOnce(Unit* object) {
  if (!object->HasClassFlags(ClassFlag::Dead)) object->Kill(world.frameContext, world.random);
  world.OnObjectDestroyed(object, 0);
  object->ClassFlags2 |= ClassFlag2::Remove;
}

// The value is the number of the tool. Some tools work on the units sent along, others on the
// whole world or on the player, which is why the command may come without units.
CommandResult Commands::ApplyDeveloper(const Command& command) {
  CommandResult result;
  switch (command.value) {
    case kDeveloperRangeDown:
    case kDeveloperRangeUp:
      for (Unit* unit : units) {
        if (!unit->HasClassFlags(ClassFlag::Gun)) continue;
        unit->Range += command.value == kDeveloperRangeUp ? 10.0f : -10.0f;
        ++result.attacks;
      }
      break;
    case kDeveloperHealth:
      // Repeated presses step the health by tenths: 10 %, 20 % ... 100 %, then 10 % again.
      for (Unit* unit : units) {
        if (unit->MaxHealth <= 0) continue;
        if (unit->Health < unit->MaxHealth)
          unit->Health = std::min(unit->MaxHealth, unit->Health + unit->MaxHealth * 0.1f);
        else
          unit->Health = unit->MaxHealth * 0.1f;
        ++result.attacks;
      }
      break;
    case kDeveloperStopAll:
      // Goes through the objects of all sides, not just those of the player who gave the command.
      for (Unit* object : world.objects) {
        if (object->HasClassFlags2(ClassFlag2::Factory)) {
          // Each turn removes one entry, by the regular way with DequeueItem or else directly, so
          // the loop comes to an end.
          while (object->BuildQueue.Count() > 0) {
            const String last = object->BuildQueue[object->BuildQueue.Count() - 1];
            if (world.production.DequeueItem(object, last.Text() ? last.Text() : "") != 0)
              object->BuildQueue.RemoveRange(object->BuildQueue.Count() - 1, 1);
          }
        }
        if (object->HasClassFlags(ClassFlag::Mobile)) {
          object->Target = nullptr;
          object->Velocity = Vector2D(0.0f, 0.0f);
          object->ReturnPoint = Vector2D(0.0f, 0.0f);
          ClearTravelOrders(object);
        }
        ++result.attacks;
      }
      break;
    case kDeveloperNoTechnologies:
    case kDeveloperNoTech2:
    case kDeveloperNoTech3:
      for (Unit* object : world.objects) {
        if (object->HasClassFlags2(ClassFlag2::Remove) || object->HasClassFlags(ClassFlag::Dead)) continue;
        if (command.value == kDeveloperNoTechnologies) {
          if (!object->HasClassFlags(ClassFlag::Stat)) continue;
        } else {
          const bool second = command.value == kDeveloperNoTech2;
          if (!(object->Name == (second ? "Tech 2" : "Tech 3"))) continue;
          // Losing a tech building puts its owner one level below it: 1 after Tech 2, 2 after Tech
          // 3. Objects without an owner are removed all the same.
          if (object->Owner) object->Owner->TechLevel = second ? 1 : 2;
        }
        RemoveAtOnce(object);
        ++result.attacks;
      }
      break;
    case kDeveloperNoCredits:
      player->counts.Credits = 0;
      break;
    default:
      return Refused(CommandRefusal::NotAllowed);
  }
  return result;
}

// Gives 0 once the target is set and 1 when the pair does not allow an attack, in which case the
// attacker is unchanged. The commanding method has already cleared the old target and travel
// orders.
int32_t Commands::OrderAttackTarget(Unit* attacker, Unit* goal, bool moveAttack) {
  if (!attacker || !attacker->HasClassFlags(ClassFlag::Gun | ClassFlag::Commandable)) return 1;
  if (!goal || goal->HasClassFlags(ClassFlag::Dead) || goal->Owner == attacker->Owner) return 1;
  if (!world.combat.CanEngage(attacker, goal)) return 1;

  // MoveAttack forces StanceEngage. Otherwise a unit that already attacks or engages keeps its
  // stance, and the rest are raised to StanceAttack.
  if (moveAttack)
    attacker->Stance = StanceEngage;
  else if (attacker->Stance != StanceAttack && attacker->Stance != StanceEngage)
    attacker->Stance = StanceAttack;
  attacker->Target = goal;
  // In range, or unable to move, the target alone is enough, and no path is searched for.
  if (Combat::IsInRange(attacker, goal) || !attacker->HasClassFlags(ClassFlag::Mobile)) return 0;
  attacker->Velocity = Vector2D(0.0f, 0.0f);
  world.RemoveOrders(attacker, OrderMove);
  world.RemoveOrders(attacker, OrderFindPath);
  world.RemoveOrders(attacker, OrderPostDestroyWall);
  attacker->InsertOrder(kTagAttackTarget, OrderFindPath, 1.0f, goal->Pos, goal, -1, 0);
  return 0;
}

// Tells whether the player sees the tile; SeeAll answers yes before the position is looked at,
// even for a tile off the map. Without a player, or off the map, the answer is no.
bool Commands::TileSeen(int32_t column, int32_t row, uint32_t flags) const {
  if (flags & CommandFlag::SeeAll) return true;
  const Array<uint16_t>& words = world.pathGrid.VisibilityArray;
  const int64_t index = int64_t(column) + int64_t(row) * world.mapWidth;
  // The column needs its own test because the index would run on into the next row: on a map 100
  // wide, column 100 of row 0 has index 100, which is column 0 of row 1. A row off the map shows
  // in the index itself, worked out in 64 bits so that it cannot overflow.
  if (!player || column < 0 || column >= world.mapWidth || index < 0 || index >= words.Count()) return false;
  return (words[int32_t(index)] & player->VisionMask) != 0;
}

// Finds the tile whose position lies nearest the point, after taking back the half tile an even
// size is shifted by. With 32-pixel tiles, x = 180 gives (180 + 16) / 32 = 6 for an odd Width and
// (164 + 16) / 32 = 5 for an even one. Division cuts toward zero, so x = -40 with an odd Width
// still gives column 0.
void Commands::PlacementTile(const Unit* object, Vector2D point, int32_t& column, int32_t& row) const {
  column = 0;
  row = 0;
  const int32_t tileWidth = world.tileWidth;
  const int32_t tileHeight = world.tileHeight;
  if (tileWidth <= 0 || tileHeight <= 0) return;
  if (object->Width % 2 == 0) point.x -= float(tileWidth / 2);
  if (object->Height % 2 == 0) point.y -= float(tileHeight / 2);
  column = (int32_t(point.x) + tileWidth / 2) / tileWidth;
  row = (int32_t(point.y) + tileHeight / 2) / tileHeight;
}

// Shared by the three commands that deal with the waiting object. Once it gives None, they may use
// world.placementObject without testing it for null.
CommandRefusal Commands::CheckPlacementObject(const Command& command) const {
  const Unit* object = world.placementObject;
  if (!object) return CommandRefusal::NothingToPlace;
  // The map editor places objects for every side; in a game each places only its own.
  if (object->Owner && object->Owner != player && !world.rules.EditMode) return CommandRefusal::ForeignUnit;
  // A command made for another object than the one waiting now is stale.
  if (!command.typeName.IsEmpty() && !(object->Name == command.typeName)) return CommandRefusal::NotAllowed;
  return CommandRefusal::None;
}

CommandResult Commands::ApplyPlaceBuilding(const Command& command) {
  const CommandRefusal refusal = CheckPlacementObject(command);
  if (refusal != CommandRefusal::None) return Refused(refusal);
  Unit* object = world.placementObject;
  int32_t column = 0;
  int32_t row = 0;
  PlacementTile(object, command.point, column, row);
  // Tested before the object is touched, so an unseen tile leaves it waiting just as it was.
  if (!TileSeen(column, row, command.flags)) return Refused(CommandRefusal::NotVisible);

  // The object was charged when it was started, so placing it pays nothing more.
  const Vector2D kept = object->Pos;
  const uint8_t keepUnbuilt = (command.flags & CommandFlag::KeepUnbuilt) ? 1 : 0;
  if (world.placement.PlaceBuilding(object, column, row, 0, 1, keepUnbuilt) != 0) {
    // A failure that is no refusal (no room in the object list) leaves the object waiting as a refusal does.
    object->Pos = kept;
    // The reason is read from what the placement left behind, the flag on the object and then
    // placeFailStage, so it must be read before another placement is tried.
    if (object->HasClassFlags2(ClassFlag2::PlaceRequirements)) return Refused(CommandRefusal::SiteNeedsResource);
    if (world.placement.placeFailStage == 2) return Refused(CommandRefusal::SiteWrongGround);
    return Refused(CommandRefusal::SiteBlocked);
  }
  world.placementObject = nullptr;
  return CommandResult();
}

CommandResult Commands::ApplyPlaceLine(const Command& command) {
  const CommandRefusal refusal = CheckPlacementObject(command);
  if (refusal != CommandRefusal::None) return Refused(refusal);
  Unit* object = world.placementObject;
  // Just types marked Draggable can be drawn out into a line; others are placed one at a time.
  if (!object->HasClassFlags2(ClassFlag2::Draggable)) return Refused(CommandRefusal::NotAllowed);
  int32_t startColumn = 0;
  int32_t startRow = 0;
  int32_t endColumn = 0;
  int32_t endRow = 0;
  world.PointToTile(command.origin, startColumn, startRow);
  world.PointToTile(command.point, endColumn, endRow);
  // A piece that cannot be made ends the line where it stands; the object dragged goes back either way.
  BuildLine(object, startColumn, startRow, endColumn, endRow, command.flags);
  // The dragged object served as the pattern for the pieces and is not placed itself. It is taken
  // back without the announcement a cancel command can ask for.
  world.CancelUnit(false);
  return CommandResult();
}

CommandResult Commands::ApplyCancelPlacement(const Command& command) {
  const CommandRefusal refusal = CheckPlacementObject(command);
  if (refusal != CommandRefusal::None) return Refused(refusal);
  world.CancelUnit((command.flags & CommandFlag::Announce) != 0);
  return CommandResult();
}

// Builds new objects of the waiting object's type along a line of tiles, the end tile first, then
// from the start toward it. Unseen tiles are left out and a refused site leaves a hole. The line
// stops with E_FAIL just when a piece cannot be made at all, and the pieces placed before that
// stay.
int32_t Commands::BuildLine(Unit* object, int32_t startColumn, int32_t startRow, int32_t endColumn, int32_t endRow,
                            uint32_t flags) {
  Player* owner = object->Owner;
  const String typeName = object->Name;
  const int32_t dx = endColumn - startColumn;
  const int32_t dy = endRow - startRow;
  const int32_t stepX = dx >= 0 ? 1 : -1;
  const int32_t stepY = dy >= 0 ? 1 : -1;
  const int32_t spanX = std::abs(dx);
  const int32_t spanY = std::abs(dy);

  const char* gateType = nullptr;
  // Gates come into a line of the type Wall that runs straight and spans more than five tiles. A
  // slanted line gets none, since a gate lies along a row or a column.
  if (typeName == "Wall" && (flags & CommandFlag::Gates)) {
    if (spanX > kGateLineTiles && dy == 0) gateType = "Gate Horz";
    if (spanY > kGateLineTiles && dx == 0) gateType = "Gate Vert";
  }

  // Places one new object of the type on the tile; a site that refuses it only drops it.
  const uint8_t keepUnbuilt = (flags & CommandFlag::KeepUnbuilt) ? 1 : 0;
  const auto build = [this, owner, keepUnbuilt](const char* type, int32_t column, int32_t row) {
    Unit* piece = world.StartBuilding(type, owner, true);
    // False means that no piece could be made, and it ends the line. A refused site gives true, so
    // the line goes on past it.
    if (!piece) return false;
    if (world.placement.PlaceBuilding(piece, column, row, 1, 1, keepUnbuilt) != 0) world.UnlinkObject(piece);
    return true;
  };

  // The loop below stops before the end tile, so it is built here. This also gives a line of a
  // single tile its one piece, since the loop then does not run.
  if (TileSeen(endColumn, endRow, flags)) {
    if (!build(typeName.Text(), endColumn, endRow)) return E_FAIL;
  }

  // Bresenham steps along the longer axis, up to but not including the end tile.
  const bool alongX = spanX > spanY;
  int32_t column = startColumn;
  int32_t row = startRow;
  const int32_t longSpan = alongX ? spanX : spanY;
  const int32_t shortSpan = alongX ? spanY : spanX;
  // These are references, so a step along major or minor moves column and row themselves, and one
  // loop serves both directions.
  int32_t& major = alongX ? column : row;
  int32_t& minor = alongX ? row : column;
  const int32_t majorStep = alongX ? stepX : stepY;
  const int32_t minorStep = alongX ? stepY : stepX;
  const int32_t majorEnd = alongX ? endColumn : endRow;
  // From column 2 to 8 the middle is 2 + 6 / 2 = 5. The loop builds walls on 2 and 3, at 4 sees
  // the middle next and puts the gate on 5, then goes on with 6 and 7.
  const int32_t middle = alongX ? startColumn + dx / 2 : startRow + dy / 2;
  // The error tells when to step sideways. From (0,0) to (4,2) it starts at 2 * 2 - 4 = 0, so the
  // loop steps sideways after the first tile and again after the third, visiting (0,0), (1,1),
  // (2,1) and (3,2).
  int32_t error = 2 * shortSpan - longSpan;
  while (major != majorEnd) {
    if (TileSeen(column, row, flags)) {
      const char* type = typeName.Text();
      if (gateType && major + majorStep == middle) {
        // The gate takes the middle tile; the tile before it gets nothing.
        type = gateType;
        // The extra step does not upset the error, because a line with a gate is straight and its
        // short span is 0. Nor can it jump past the end, which would keep the loop running: with a
        // span above five the middle lies well before the end tile.
        major += majorStep;
      }
      if (!build(type, column, row)) return E_FAIL;
    }
    if (error >= 0) {
      minor += minorStep;
      error -= 2 * longSpan;
    }
    major += majorStep;
    error += 2 * shortSpan;
  }
  return S_OK;
}

void Commands::LogCommand(const Command& command, const CommandResult& result) const {
  // The ids as far as they fit one log entry; the engine log cuts the rest of the line the same way.
  char ids[kEngineLogEntryBytes];
  // A command without units logs an empty list, so the buffer has to be a valid string before the
  // loop.
  ids[0] = '\0';
  size_t used = 0;
  for (int32_t i = 0; i < command.units.Count(); ++i) {
    // snprintf gives the length it would have needed. When that does not fit, the buffer is still
    // terminated and the loop stops, so used does not go past the end.
    const int written = std::snprintf(ids + used, sizeof(ids) - used, "%s%u", i > 0 ? "," : "", command.units[i]);
    if (written < 0 || used + size_t(written) >= sizeof(ids)) break;
    used += size_t(written);
  }
  const char* typeName = command.typeName.Text() ? command.typeName.Text() : "";
  // Nine significant digits are enough to write a float so that it reads back as the same value,
  // so equal text means equal coordinates when two runs are compared. The step number places the
  // command in the run.
  EngineLog(
      "Command %s player=%u step=%u units=%s point=%.9g,%.9g origin=%.9g,%.9g target=%u type=\"%s\" "
      "flags=0x%x: %s%s\n",
      KindName(command.kind), command.player, world.passFrames, ids, double(command.point.x), double(command.point.y),
      double(command.origin.x), double(command.origin.y), command.target, typeName, command.flags,
      result.Applied() ? "applied" : "refused, ", result.reason);
}
