// Orders by click: move, attack and repair orders for the selected units, their feedback, the attack and missile
// operations the commands share, the domain words of the messages, and placing the waiting object.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/gui/MessageDialog.h"
#include "engine/gui/MessageList.h"
#include "game/interface/Interface.h"
#include "game/services/ControlSettings.h"
#include "game/services/TextFormat.h"
#include "game/view/WorldView.h"
#include "game/world/TransportJob.h"
#include "game/world/World.h"

namespace {

// Order tags: which site gave an order, shown by the debug overlay.
constexpr uint16_t kTagLoadedTransportMove = 49900;
constexpr uint16_t kTagMove = 50015;
constexpr uint16_t kTagManualFire = 50064;
constexpr uint16_t kTagApproachTarget = 50096;
constexpr uint16_t kTagRepairerToTarget = 50121;
constexpr uint16_t kTagRepair = 50155;
constexpr uint16_t kTagAttackTarget = 18547;
constexpr uint16_t kTagMissileCountdown = 19684;
constexpr uint16_t kTagMissileFlight = 19692;
constexpr uint16_t kTagMissileLaunch = 19693;

// Units farther than this many tiles from the group's centre close in to within the spread of the click.
constexpr float kFormationTiles = 4.0f;
// From this many movers on the formation widens with the square root of their number.
constexpr int32_t kCompactFormation = 9;
// A stopped unit keeps a sliver of speed so that it still faces its way.
const Vector2D kNudge(0.001f, 0.0f);
constexpr float kCountdownSeconds = 10.0f;

// A language text: its number and its English default.
struct LanguageText {
  int32_t number;
  const char* english;
};
constexpr LanguageText kLaunchInitiated{5, "%s launch initiated."};
constexpr LanguageText kPlaceVisible{69, "You must place %s in a visible location."};
constexpr LanguageText kPlaceOnResource{70, "%s can only be placed on unique resources."};
constexpr LanguageText kPlaceOnDomain{71, "%s can only be placed on %s."};
constexpr LanguageText kInvalidLocation{72, "Invalid location for %s."};
constexpr LanguageText kCantAttackDomain{74, "%s can only attack %s units, it can't attack a %s unit."};
constexpr LanguageText kSelectedCantAttack{75, "The units selected can't attack that type of unit."};

// Bytes of the domain-name buffers of the messages.
constexpr int32_t kDomainBufferBytes = 32;

// One domain word: the flag that names it, its text number and its English word.
struct DomainWord {
  uint32_t flag;
  bool secondWord;  // the flag is a ClassFlags2 bit
  int32_t text;
  const char* english;
};
constexpr DomainWord kAttackDomains[] = {
    {ClassFlag::Ground, false, 95, "Land"},     {ClassFlag::Airborne, false, 96, "Air"},
    {ClassFlag::Surface, false, 97, "Sea"},     {ClassFlag::Sub, false, 98, "Sub"},
    {ClassFlag::Missile, false, 99, "Missile"},
};
constexpr DomainWord kOwnDomains[] = {
    {ClassFlag2::Deepsea, true, 100, "Deep"}, {ClassFlag::Ground, false, 95, "Land"},
    {ClassFlag::Airborne, false, 96, "Air"},  {ClassFlag::Surface, false, 97, "Sea"},
    {ClassFlag::Sub, false, 98, "Sub"},
};

// Appends as much of the text as fits, the buffer always ended.
void AppendBounded(char* buffer, int32_t size, const char* text) {
  if (!buffer || size <= 0) return;
  const size_t used = std::strlen(buffer);
  if (used + 1 >= static_cast<size_t>(size)) return;
  const size_t room = static_cast<size_t>(size) - used - 1;
  const size_t length = std::min(room, std::strlen(text));
  std::memcpy(buffer + used, text, length);
  buffer[used + length] = '\0';
}

bool Skipped(const Unit* unit) {
  return (unit->ClassFlags3 & ClassFlag3::NotPlayerControlled) != 0 || unit->State == StateFall;
}

bool IsTransport(const Obj* object) { return object && object->HasClassFlags2(ClassFlag2::Transport); }

// A transport carries the unit its Link names; a passenger's Link is its transport.
bool CarriesSomething(const Unit* unit) { return IsTransport(unit) && unit->Link != nullptr; }
bool InsideTransport(const Unit* unit) { return !IsTransport(unit) && IsTransport(unit->Link.Get()); }

void ClearTravelOrders(World& world, Unit* unit) {
  world.RemoveOrders(unit, OrderMove);
  world.RemoveOrders(unit, OrderFindPath);
  world.RemoveOrders(unit, OrderWait);
}

// Sends the unit on a fresh path to the target's place, nudged so its next step starts moving; orderTarget is the
// object the path order names (null for none).
void SendTowards(World& world, Unit* unit, const Unit* target, uint16_t tag, Unit* orderTarget) {
  unit->ReturnPoint = Vector2D(0.0f, 0.0f);
  unit->SearchTimer = 0.0f;
  unit->Velocity = kNudge;
  ClearTravelOrders(world, unit);
  unit->InsertOrder(tag, OrderFindPath, 1.0f, target->Pos, orderTarget, -1, 1);
}

}  // namespace

void Interface::TellLocalPlayer(const char* text) {
  if (messages) messages->AddText(LocalPlayer(), text);
}

// Orders by click speak no unit voice and raise no game event; no unit counts as transportable, and no mission
// holds moved units on Defend.
void Interface::PlayObjectSound(const char*, const Unit*) {}
void Interface::RaiseGameEvent(const char*) {}
bool Interface::IsTransportable(const Unit*) const { return false; }
bool Interface::MissionKeepsUnitsDefending() const { return false; }

bool Interface::CanEngage(const Unit* attacker, const Unit* target) const {
  return engagementRules.canEngage && engagementRules.canEngage(attacker, target);
}

bool Interface::IsInRange(const Unit* attacker, const Unit* target) const {
  return engagementRules.isInRange && engagementRules.isInRange(attacker, target);
}

void Interface::AttackDomainNames(const Unit* object, char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!object) return;
  for (const DomainWord& word : kAttackDomains) {
    if (!(object->AttackMask & word.flag)) continue;
    AppendBounded(buffer, size,
                  roles.settings.Language != 0 ? roles.texts.GetText(word.text, word.english) : word.english);
    AppendBounded(buffer, size, " ");
  }
  const size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] == ' ') buffer[length - 1] = '\0';
}

void Interface::DomainNames(const Unit* object, char* buffer, int32_t size) const {
  if (!buffer || size <= 0) return;
  buffer[0] = '\0';
  if (!object) return;
  for (const DomainWord& word : kOwnDomains) {
    const uint32_t flags = word.secondWord ? object->ClassFlags2 : object->ClassFlags;
    if (!(flags & word.flag)) continue;
    AppendBounded(buffer, size,
                  roles.settings.Language != 0 ? roles.texts.GetText(word.text, word.english) : word.english);
    AppendBounded(buffer, size, " ");
  }
  const size_t length = std::strlen(buffer);
  if (length > 0 && buffer[length - 1] == ' ') buffer[length - 1] = '\0';
}

Interface::OrderOutcome Interface::GiveOrders(const Array<Unit*>& hits, Vector2D point, Vector2D centre,
                                              bool modifierHeld, bool sameType) {
  OrderOutcome outcome;
  Player* local = LocalPlayer();
  Array<Unit*>& selection = local->Selection.Members;
  Unit* first = hits.Count() > 0 ? hits[0] : nullptr;
  int32_t movers = 0;
  for (const Unit* member : selection) movers += member->HasClassFlags(ClassFlag::Mobile) ? 1 : 0;

  const bool chosen = !modifierHeld && !sameType;
  const bool foreignTarget = first && first->Owner != local;
  const bool attackable = first && first->HasClassFlags(ClassFlag::Attackable);
  bool move = !first || (movers > 0 && hits.Count() == 1 && foreignTarget);
  if (selection.Count() == 0 || selection[0]->Owner != local || !chosen || (foreignTarget && attackable)) move = false;
  const bool attack = foreignTarget && attackable && chosen;
  const bool repair = first && !foreignTarget && attackable && chosen;

  // A selection that is exactly one of the user's groups keeps the group's common speed.
  bool keepSpeeds = false;
  for (const AIGroup* group : local->Groups)
    if (group && group->Members == selection) keepSpeeds = true;

  if (move) GiveMoveOrders(point, centre, keepSpeeds, outcome);
  if (outcome.failed) return outcome;
  if (attack) GiveAttackOrders(first, point, keepSpeeds, outcome);
  if (repair) GiveRepairOrders(first, outcome);
  GiveOrderFeedback(first, point, outcome);
  return outcome;
}

void Interface::GiveMoveOrders(Vector2D point, Vector2D centre, bool keepSpeeds, OrderOutcome& outcome) {
  Player* local = LocalPlayer();
  Array<Unit*>& selection = local->Selection.Members;
  Array<Unit*> transports;
  Array<Unit*> passengers;
  Array<Unit*> movers;
  for (Unit* member : selection) {
    if (Skipped(member)) continue;
    const bool ownCarrier =
        member->Owner == local && member->HasClassFlags(ClassFlag::Mobile) && !member->HasClassFlags(ClassFlag::Sub);
    if (ownCarrier && IsTransport(member)) {
      if (CarriesSomething(member)) {
        member->Velocity = Vector2D(0.0f, 0.0f);
        world.RemoveOrders(member, OrderMove);
        world.RemoveOrders(member, OrderFindPath);
        member->BuildRally = point;
        member->InsertOrder(kTagLoadedTransportMove, OrderFindPath, 1.0f, point, nullptr, -1, 1);
      }
      world.RemoveFromTransports(member);
      transports.Add(member);
    } else if (ownCarrier && !InsideTransport(member) && IsTransportable(member)) {
      world.RemoveFromTransports(member);
      passengers.Add(member);
    } else {
      movers.Add(member);
    }
  }
  if (transports.Count() > 0 && passengers.Count() > 0) {
    TransportJob* job = new TransportJob();
    if (!job || !job->transports.Copy(transports) || !job->units.Copy(passengers)) {
      delete job;
      outcome.failed = true;
      return;
    }
    job->destination = point;
    AddTransportJob(job);
  } else {
    movers.Copy(selection);
  }

  const auto takesOrder = [](const Unit* unit) {
    return (unit->HasClassFlags(ClassFlag::Mobile) || CarriesSomething(unit)) && !Skipped(unit);
  };
  int32_t moving = 0;
  int32_t mobile = 0;
  for (const Unit* unit : movers) {
    if (takesOrder(unit) && !unit->HasClassFlags(ClassFlag::Missile)) ++moving;
  }
  for (const Unit* unit : selection) mobile += unit->HasClassFlags(ClassFlag::Mobile) ? 1 : 0;
  const float tileWidth = float(world.tileWidth);
  const float tileHeight = float(world.tileHeight);
  Vector2D spread(tileWidth, tileHeight);
  if (mobile > kCompactFormation) spread *= 0.5f * std::sqrt(float(mobile));
  const float formationReach = kFormationTiles * kFormationTiles * tileWidth * tileHeight;

  for (Unit* unit : movers) {
    if (!takesOrder(unit)) continue;
    if (unit->HasClassFlags(ClassFlag::Missile) && movers.Count() == 1) {
      // A missile waits for the user to confirm the launch at that point.
      frontEnd.ShowPopup("Launch Initiated");
      missileTarget = point;
      ++outcome.moved;
      continue;
    }
    if (!keepSpeeds) unit->SpeedLimit = 0.0f;
    Vector2D target = point;
    if (moving > 0) {
      Vector2D offset = unit->Pos - centre;
      if (offset.LengthSquared() > formationReach) {
        if (std::fabs(offset.x) > 0.01f || std::fabs(offset.y) > 0.01f) offset.Normalize();
        offset *= spread;
      }
      target += offset;
      if (tileWidth > 0 && tileHeight > 0 &&
          !world.placement.CheckPlaceRequirementsAt(unit, int32_t(target.x / tileWidth),
                                                    int32_t(target.y / tileHeight)))
        target = point;
    }
    if (unit->Stance == StancePatrol)
      unit->BuildRally = unit->Pos;
    else if (MissionKeepsUnitsDefending())
      unit->Stance = StanceDefend;
    else if (roles.settings.MoveAttackOn)
      unit->Stance = StanceEngage;
    unit->SearchTimer = 10.0f;
    unit->Target = nullptr;
    unit->ReturnPoint = Vector2D(0.0f, 0.0f);
    ClearTravelOrders(world, unit);
    if (CarriesSomething(unit)) {
      unit->BuildRally = target;
    } else if (IsTransport(unit) || !InsideTransport(unit)) {
      unit->ReturnPoint = target;
    } else {
      continue;
    }
    unit->InsertOrder(kTagMove, OrderFindPath, 1.0f, target, nullptr, -1, 1);
    int32_t column = 0;
    int32_t row = 0;
    world.GetObjectTile(unit, column, row);
    world.MarkObjectTiles(unit, column, row);
    ++outcome.moved;
  }
  if (moving > 0) world.pathGrid.CopyVisibilityToTiles();
}

void Interface::GiveAttackOrders(Unit* target, Vector2D point, bool keepSpeeds, OrderOutcome& outcome) {
  Player* local = LocalPlayer();
  Array<Unit*>& selection = local->Selection.Members;
  for (Unit* unit : selection) {
    if (unit->Owner != local || Skipped(unit)) continue;
    if (unit->HasClassFlags(ClassFlag::Mobile) && !keepSpeeds) unit->SpeedLimit = 0.0f;
    const bool insideTransport = InsideTransport(unit);
    if (unit->HasClassFlags(ClassFlag::Missile) && selection.Count() == 1) {
      frontEnd.ShowPopup("Launch Initiated");
      missileTarget = point;
      ++outcome.attacks;
    } else if (unit->HasClassFlags2(ClassFlag2::ManualFire) && !unit->HasClassFlags2(ClassFlag2::Stun)) {
      if (unit->Orders.Count() == 0 && unit->FireTimer >= unit->RepeatRate) {
        roles.sounds.PlaySoundEvent("NotifyFiringSeq");
        unit->InsertOrder(kTagManualFire, OrderTarget, 0.0f, point, nullptr, -1, 0);
        ++outcome.attacks;
      }
    } else if (unit->HasClassFlags(ClassFlag::Gun | ClassFlag::Built | ClassFlag::Static)) {
      if (IsInRange(unit, target) && CanEngage(unit, target)) {
        unit->Target = target;
        ++outcome.attacks;
      }
    } else if (unit->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun | ClassFlag::Built) && !insideTransport) {
      if (CanEngage(unit, target)) {
        unit->Target = nullptr;
        unit->ReturnPoint = Vector2D(0.0f, 0.0f);
        ClearTravelOrders(world, unit);
        unit->Velocity = kNudge;
        OrderAttackTarget(unit, target);
        ++outcome.attacks;
      } else if (IsInRange(unit, target)) {
        ++outcome.unableToAttack;
      } else {
        SendTowards(world, unit, target, kTagApproachTarget, nullptr);
        ++outcome.attacks;
      }
    } else if (unit->HasClassFlags(ClassFlag::Repair | ClassFlag::Mobile) && !insideTransport) {
      unit->Target = target;
      SendTowards(world, unit, target, kTagRepairerToTarget, target);
      ++outcome.attacks;
    }
  }
}

void Interface::GiveRepairOrders(Unit* target, OrderOutcome& outcome) {
  Player* local = LocalPlayer();
  for (Unit* unit : local->Selection.Members) {
    if (target->Health >= target->MaxHealth) break;
    if (unit->Owner != local || Skipped(unit) || InsideTransport(unit)) continue;
    if (!unit->HasClassFlags(ClassFlag::Repair | ClassFlag::Mobile)) continue;
    unit->Target = target;
    SendTowards(world, unit, target, kTagRepair, target);
    ++outcome.attacks;
  }
}

void Interface::GiveOrderFeedback(Unit* target, Vector2D point, const OrderOutcome& outcome) {
  const Array<Unit*>& selection = LocalPlayer()->Selection.Members;
  Unit* first = selection.Count() > 0 ? selection[0] : nullptr;
  if (outcome.attacks > 0 || outcome.moved > 0) {
    orderMarker = Point(int32_t(point.x), int32_t(point.y));
    orderMarkerAge = 0.0f;
    orderMarkerAttack = outcome.attacks > 0 ? 1 : 0;
    PlayObjectSound(outcome.attacks > 0 ? "UnitAttack" : "UnitMove", first);
    return;
  }
  if (outcome.unableToAttack == 0) return;
  roles.sounds.PlaySoundEvent("CantBuildUnit");
  roles.sounds.PlaySoundEvent("UnitCantAttack");
  if (selection.Count() == 1 && target && !CanEngage(first, target)) {
    char attacks[kDomainBufferBytes];
    char domains[kDomainBufferBytes];
    AttackDomainNames(first, attacks, sizeof(attacks));
    DomainNames(target, domains, sizeof(domains));
    const char* const arguments[] = {World::GetUnitDisplayName(first, &roles.texts), attacks, domains};
    const char* text = roles.texts.GetText(kCantAttackDomain.number, kCantAttackDomain.english);
    TellLocalPlayer(FillTextArguments(text, kCantAttackDomain.english, "sss", arguments).Text());
    RaiseGameEvent("Unit Types");
  } else if (selection.Count() > 1) {
    TellLocalPlayer(roles.texts.GetText(kSelectedCantAttack.number, kSelectedCantAttack.english));
    RaiseGameEvent("Unit Types");
  }
}

int32_t Interface::OrderAttackTarget(Unit* attacker, Unit* target) {
  if (!attacker || !attacker->HasClassFlags(ClassFlag::Gun | ClassFlag::Commandable)) return 1;
  if (!target || target->HasClassFlags(ClassFlag::Dead) || target->Owner == attacker->Owner) return 1;
  if (attacker->HasClassFlags2(ClassFlag2::ShootsTorpedo) &&
      target->HasClassFlags(ClassFlag::Mobile | ClassFlag::Ground | ClassFlag::Surface) &&
      !target->HasClassFlags(ClassFlag::Infantry))
    return 1;
  if ((attacker->AttackMask & target->ClassFlags) == 0) return 1;
  if (attacker->AttackMask == (ClassFlag::Surface | ClassFlag::Sub) && target->HasClassFlags(ClassFlag::Infantry)) {
    // A boat's weapons reach a soldier only while he stands in water.
    int32_t column = 0;
    int32_t row = 0;
    world.PointToTile(target->Pos, column, row);
    const PathGrid& grid = world.pathGrid;
    const uint32_t flags = grid.InGrid(column, row) ? grid.TileCells[grid.TileIndex(column, row)].flags : 0;
    if ((flags & TileFlag::TerrainMask) == 0) return 1;
  }

  if (roles.settings.MoveAttackOn)
    attacker->Stance = StanceEngage;
  else if (attacker->Stance != StanceAttack && attacker->Stance != StanceEngage)
    attacker->Stance = StanceAttack;
  attacker->Target = target;
  const float reach = attacker->Range + target->CollisionRad;
  if (attacker->Pos.DistanceSquared(target->Pos) < reach * reach || !attacker->HasClassFlags(ClassFlag::Mobile))
    return 0;
  attacker->Velocity = Vector2D(0.0f, 0.0f);
  world.RemoveOrders(attacker, OrderMove);
  world.RemoveOrders(attacker, OrderFindPath);
  world.RemoveOrders(attacker, OrderPostDestroyWall);
  attacker->InsertOrder(kTagAttackTarget, OrderFindPath, 1.0f, target->Pos, target, -1, 0);
  return 0;
}

bool Interface::LaunchMissile(Unit* missile, Vector2D point) {
  if (!missile || missile->Orders.Count() > 0) return false;
  const Player* local = LocalPlayer();
  if (missile->HasClass("Countdown")) {
    const char* text = roles.texts.GetText(kLaunchInitiated.number, kLaunchInitiated.english);
    const char* name = World::GetUnitDisplayName(missile, &roles.texts);
    if (messages) messages->AddText(nullptr, FillTextArgument(text, kLaunchInitiated.english, name).Text());
    if (missile->Owner == local) roles.sounds.PlaySoundEvent("NotifyCountdown");
    missile->InsertOrder(kTagMissileCountdown, OrderWait, kCountdownSeconds, Vector2D(0.0f, 0.0f), nullptr, -1, 0);
  }
  if (missile->Owner != local && missile->HasClass("ICBM")) roles.sounds.PlaySoundEvent("NotifyMissileLaunch");
  missile->InsertOrder(kTagMissileFlight, OrderFindPath, 1.0f, point, nullptr, -1, 0);
  missile->InsertOrder(kTagMissileLaunch, OrderLaunchMissile, 0.0f, Vector2D(0.0f, 0.0f), nullptr, -1, 0);
  return true;
}

void Interface::AddTransportJob(TransportJob* job) {
  if (!job) return;
  if (!world.transportJobs.Add(job)) delete job;
}

void Interface::PlaceObjectAtCursor(Unit* object, Point mouse, int32_t& column, int32_t& row) const {
  column = 0;
  row = 0;
  const int32_t tileWidth = world.tileWidth;
  const int32_t tileHeight = world.tileHeight;
  if (!object || tileWidth <= 0 || tileHeight <= 0) return;
  Vector2D at = MouseToWorld(mouse);
  const bool evenWidth = object->Width % 2 == 0;
  const bool evenHeight = object->Height % 2 == 0;
  if (evenWidth) at.x -= float(tileWidth / 2);
  if (evenHeight) at.y -= float(tileHeight / 2);
  column = (int32_t(at.x) + tileWidth / 2) / tileWidth;
  row = (int32_t(at.y) + tileHeight / 2) / tileHeight;
  object->Pos = Vector2D(float(column * tileWidth + (evenWidth ? tileWidth / 2 : 0)),
                         float(row * tileHeight + (evenHeight ? tileHeight / 2 : 0)));
}

int32_t Interface::PlaceAtCursor(Point mouse, Vector2D point) {
  Unit* object = world.placementObject;
  Player* local = LocalPlayer();
  int32_t column = 0;
  int32_t row = 0;
  PlaceObjectAtCursor(object, mouse, column, row);
  const Point dragStart = mouseDispatch.dragStartWorld;
  const char* name = World::GetUnitDisplayName(object, &roles.texts);
  if ((float(dragStart.x) != point.x || float(dragStart.y) != point.y) &&
      object->HasClassFlags2(ClassFlag2::Draggable)) {
    int32_t startColumn = 0;
    int32_t startRow = 0;
    int32_t endColumn = 0;
    int32_t endRow = 0;
    world.PointToTile(Vector2D(float(dragStart.x), float(dragStart.y)), startColumn, startRow);
    world.PointToTile(point, endColumn, endRow);
    BuildWallLine(object, startColumn, startRow, endColumn, endRow);
    world.CancelUnit(false);
  } else {
    if (!view.IsTileVisibleToPlayer(column, row)) {
      const char* text = roles.texts.GetText(kPlaceVisible.number, kPlaceVisible.english);
      TellLocalPlayer(FillTextArgument(text, kPlaceVisible.english, name).Text());
      roles.sounds.PlaySoundEvent("CantBuildUnit");
      roles.sounds.PlaySoundEvent("NotifyPosition");
      RaiseGameEvent("Building Placement");
      return 1;
    }
    // Placing charges the cost again, which the object already took when it was made.
    const bool charged = !roles.settings.EditMode && local;
    const int32_t cost = int32_t(object->Cost);
    if (charged) {
      local->counts.Credits += cost;
      local->ResearchPoints += object->TechPoints;
    }
    // In the editor, holding "Set Selection" places the object unbuilt.
    const int32_t placed =
        world.placement.PlaceBuilding(object, column, row, 1, 1, IsActionKeyHeld(kActionSetSelection) ? 1 : 0);
    if (placed != 0) {
      // A failure that is no refusal (no room in the object list) leaves the object waiting as a refusal does.
      String message;
      if (object->HasClassFlags2(ClassFlag2::PlaceRequirements)) {
        message = FillTextArgument(roles.texts.GetText(kPlaceOnResource.number, kPlaceOnResource.english),
                                   kPlaceOnResource.english, name);
      } else if (world.placement.placeFailStage == 2) {
        char domains[kDomainBufferBytes];
        DomainNames(object, domains, sizeof(domains));
        const char* const arguments[] = {name, domains};
        message = FillTextArguments(roles.texts.GetText(kPlaceOnDomain.number, kPlaceOnDomain.english),
                                    kPlaceOnDomain.english, "ss", arguments);
      } else {
        message = FillTextArgument(roles.texts.GetText(kInvalidLocation.number, kInvalidLocation.english),
                                   kInvalidLocation.english, name);
      }
      TellLocalPlayer(message.Text());
      if (charged) {
        local->counts.Credits -= cost;
        local->ResearchPoints -= object->TechPoints;
      }
      roles.sounds.PlaySoundEvent("CantBuildUnit");
      roles.sounds.PlaySoundEvent("NotifyPosition");
      return 1;
    }
    world.placementObject = nullptr;
  }
  MessageDialog* dialog = frontEnd.GetMessageDialog();
  if (dialog && dialog->GetPendingCount() > 0 && roles.session.IsPaused()) roles.session.SetPaused(false);
  return 0;
}

void Interface::MissileLaunchAnswered(int32_t answer) {
  Player* local = world.localPlayer;
  if (answer == 1 && local && local->Selection.Members.Count() > 0) {
    Unit* first = local->Selection.Members[0];
    if (first->HasClassFlags(ClassFlag::Missile)) LaunchMissile(first, missileTarget);
  }
  missileTarget = Vector2D(0.0f, 0.0f);
}
