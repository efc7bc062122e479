// Production: ore coming into storage, the extractors and their cooling towers, repair and conversion by repair
// units, and the search for debris.
#include <algorithm>

#include "engine/core/Random.h"
#include "engine/core/Rect.h"
#include "game/world/Production.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

constexpr int32_t kTextStorageFull = 4;
constexpr const char* kEnglishStorageFull = "WARNING:  Ore storage full, build more storage containers.";
constexpr int32_t kSoundRadarBlip = 57;
constexpr int32_t kSoundNotifyStorageLow = 107;

// The ore tick, and the factor of a repair or conversion step.
constexpr float kOreTick = 1.0f;
// Both intervals are measured on world.gameTime. The sound is tested only after a message has gone
// out, so while the storage stays full at most about every fifth message carries it (300 / 60).
constexpr float kStorageWarningInterval = 60.0f;
constexpr float kStorageSoundInterval = 300.0f;

constexpr uint16_t kTagRepairWait = 18590;
constexpr uint16_t kTagRepairApproach = 18629;
constexpr uint16_t kTagRepairWork = 18622;

// Tests the Dead flag alone; the caller must have ruled out null.
bool Living(const Unit* object) { return !object->HasClassFlags(ClassFlag::Dead); }

// The flag test is what makes the static_cast valid; null and objects that are not units both give
// null.
const Unit* AsUnit(const Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<const Unit*>(object) : nullptr;
}

// The tiles the object covers, right and bottom exclusive.
Rect Footprint(const World& world, const Unit* object) {
  // An even size puts its extra tile to the right and below: width 4 at tile 10 gives left 9 and
  // right 13, so tiles 9 to 12, while width 3 covers 9 to 11.
  int32_t tileX = 0, tileY = 0;
  world.GetObjectTile(object, tileX, tileY);
  const int32_t left = tileX - (object->Width - 1) / 2;
  const int32_t top = tileY - (object->Height - 1) / 2;
  return Rect{left, top, left + object->Width, top + object->Height};
}

// Footprints that share an edge or a corner touch.
bool Touch(const Rect& a, const Rect& b) {
  // The right and bottom edges are exclusive, so equality means neighbouring tiles: a right of 12
  // touches a left of 12, but not a left of 13, which leaves one free tile between them.
  return std::min(a.right, b.right) >= std::max(a.left, b.left) &&
         std::min(a.bottom, b.bottom) >= std::max(a.top, b.top);
}

// The abilities a completed object gives its owner move with it to a new owner.
void MoveAbilities(const Unit* object, Player* from, Player* to) {
  struct Ability {
    const char* className;
    int32_t PlayerAIState::*count;
  };
  // Each class name is paired with the counter it feeds, so the loop below treats all of them
  // alike; a further ability of this kind needs only a row here.
  static const Ability kAbilities[] = {{"Radar", &PlayerAIState::RadarCount},
                                       {"EnableFullView", &PlayerAIState::FullViewCount},
                                       {"Agents", &PlayerAIState::AgentsCount},
                                       {"Intel", &PlayerAIState::IntelCount},
                                       {"DetailedRadar", &PlayerAIState::DetailedRadarCount}};
  if (!object->HasClassFlags(ClassFlag::Built)) return;
  for (const Ability& ability : kAbilities) {
    if (!object->HasClass(ability.className)) continue;
    // The old owner's count stops at zero, while the new owner's goes up regardless.
    if (from && from->ai.*ability.count > 0) --(from->ai.*ability.count);
    if (to) ++(to->ai.*ability.count);
  }
  if (object->HasClassFlags2(ClassFlag2::Transport)) {
    if (from && from->ai.TransportCount > 0) --from->ai.TransportCount;
    if (to) ++to->ai.TransportCount;
  }
}

}  // namespace

// Returns what was really booked, not what was offered, and callers rely on that. With a capacity
// of 1000 and 980 credits, an offer of 50 books 20; with 1200 credits it books -200, which brings
// them down to 1000.
int32_t Production::AddOre(Player* player, int32_t amount, bool gathered) {
  if (!player) return 0;
  const int32_t capacity = int32_t(player->MetalStorageTotal);
  // Credits above the storage (a refund, the start) fall to it with the next ore.
  amount = std::min(amount, capacity - player->counts.Credits);
  if (gathered) {
    player->stats.CreditsGathered += amount;
  } else {
    player->stats.CreditsExtracted += amount;
  }
  PlayerAIState& ai = player->ai;
  // The saved share is only a tally, as the full amount still goes to Credits below. The division
  // drops fractions, so 7 ore at a rate of 10 saves nothing, and since the goal is tested before
  // adding, the last share can overshoot it.
  if (player->Type != PlayerHuman && ai.CreditsSave < ai.CreditsSaveFor)
    ai.CreditsSave += amount * ai.CreditsSaveRate / 100;
  player->counts.Credits += amount;
  // The clamp above lets credits just meet the capacity, so this also holds for each later
  // delivery that books 0, and the warning is asked for again; WarnStorageFull does the limiting.
  if (float(player->counts.Credits) >= player->MetalStorageTotal) {
    player->counts.Credits = capacity;
    WarnStorageFull(player);
  }
  return amount;
}

void Production::WarnStorageFull(Player* player) {
  if (player != world.localPlayer || storageWarningsOff ||
      world.gameTime - storageWarningTime < kStorageWarningInterval)
    return;
  // The time is noted before the host is looked at, so the interval runs even when there is no
  // host to show the message.
  storageWarningTime = world.gameTime;
  if (world.host) world.host->ShowMessage(WorldMessage(player, kTextStorageFull, kEnglishStorageFull));
  if (world.gameTime - storageSoundTime >= kStorageSoundInterval) {
    storageSoundTime = world.gameTime;
    PlaySound(kSoundNotifyStorageLow, nullptr);
  }
}

void Production::ExtractorTick(Unit* extractor, float step) {
  extractor->SearchTimer += step;
  if (extractor->SearchTimer < kOreTick) return;
  // The excess is dropped: frames of 0.6 s make ore every second frame.
  extractor->SearchTimer = 0;
  // The cooling part is the sum ApplyCoolingTowers left on the extractor. The total is cut to a
  // whole number: 5 plus 2.5 yields 7.
  const int32_t amount = int32_t(float(extractor->ScavengeAmount) * kOreTick + extractor->CoolingPerSecond);
  // Only the booked ore is counted, so a full storage adds nothing here, and an extractor without
  // an owner gets 0 back.
  extractor->OreCarried += AddOre(extractor->Owner, amount, false);
}

// Works in two passes: the player's finished towers are gathered in scratch, then each extractor
// sums those whose footprints touch its own. Scratch is shared with RepairOrConvert, so neither
// may run inside the other's loop.
void Production::ApplyCoolingTowers(Player* player) {
  if (!player) return;
  scratch.Clear();
  for (Unit* object : world.playerObjects) {
    // CoolingPerSecond is what a tower gives but what an extractor receives; the name test keeps
    // cooled extractors from being taken for towers.
    if (object && object->Owner == player && object->HasClassFlags(ClassFlag::Built) && Living(object) &&
        object->CoolingPerSecond != 0 && object->Name == "Cooling Tower")
      scratch.Add(object);
  }
  for (Unit* extractor : world.playerObjects) {
    if (!extractor || extractor->Owner != player || !extractor->HasClassFlags(ClassFlag::Built) || !Living(extractor) ||
        !extractor->HasClassFlags2(ClassFlag2::Extractor))
      continue;
    // Starting from zero makes the call repeatable: two touching towers of 1.5 give 3 however
    // often it runs, and a tower that is gone stops counting.
    extractor->CoolingPerSecond = 0;
    const Rect area = Footprint(world, extractor);
    for (const Unit* tower : scratch) {
      if (tower != extractor && Touch(area, Footprint(world, tower)))
        extractor->CoolingPerSecond += tower->CoolingPerSecond;
    }
  }
  scratch.Clear();
}

// Does one step of work: settle on a target, get within reach, then mend or convert. Work is done
// only with an empty order queue, and each unfinished step queues a wait, which sets the pace. The
// result is 1 when there was no unit, orders were pending or no target was found, otherwise 0.
int32_t Production::RepairOrConvert(Unit* unit) {
  if (!unit) return 1;
  if (unit->Orders.Count() > 0) return 1;
  if (unit->Stance == StanceHold) return 0;
  Unit* target = nullptr;
  // A target kept from the last step goes before any search, so a job once begun is carried on.
  if (Obj* held = unit->Target.Get(); held && held->HasClassFlags(ClassFlag::Unit)) target = static_cast<Unit*>(held);
  // False for null too, so a negated test below means either no target or an intact one.
  const auto damaged = [](const Unit* object) { return object && object->Health != object->MaxHealth; };
  if (!target && unit->Owner) {
    // The most damaged object of the unit's own side within its range; mines are never mended.
    const float range2 = unit->Range * unit->Range, minRange2 = unit->MinRange * unit->MinRange;
    // Once the range spans half the map's width, the whole object list is walked instead of asking
    // the spatial index; the filters and distance test below apply either way.
    const bool everywhere = unit->Range >= float(world.mapWidth * world.tileWidth) / 2;
    scratch.Clear();
    if (everywhere) {
      scratch.Copy(world.playerObjects);
    } else {
      world.spatial.CollectObjectsNearPoint(unit->Pos, unit->Range, scratch);
    }
    for (Unit* candidate : scratch) {
      if (!candidate || candidate == unit || candidate->Owner != unit->Owner ||
          !candidate->HasClassFlags(ClassFlag::Built) || candidate->HasClassFlags(ClassFlag::Stat) ||
          !Living(candidate) || !damaged(candidate) || candidate->HasClassFlags2(ClassFlag2::Mine))
        continue;
      const float d2 = unit->Pos.DistanceSquared(candidate->Pos);
      // With a range of 100 and a radius of 20 this limit is about 102, inside the 120 of the
      // reach test further down, so a target found here can normally be worked on at once.
      if (d2 < minRange2 || d2 > range2 + candidate->CollisionRad * candidate->CollisionRad) continue;
      // Health is compared as it stands, not as a share of the maximum: 50 of 60 goes before 80 of
      // 400.
      if (!target || candidate->Health < target->Health) target = candidate;
    }
    scratch.Clear();
  }
  // Sides of these types look further when nothing damaged is at hand: armed objects first, then
  // anything built, then a last search for the two aggressive stances. Each result replaces
  // target, so an intact one from the final search can remain.
  if (unit->Owner && unit->Owner->Type > PlayerHuman && !damaged(target)) {
    Combat& combat = world.combat;
    target = combat.FindBestTarget(unit, 67, ClassFlag::Built | ClassFlag::Gun, nullptr, 0, 0);
    if (!damaged(target)) target = combat.FindBestTarget(unit, 67, ClassFlag::Built, nullptr, 0, 0);
    if (!damaged(target) && (unit->Stance == StanceAttack || unit->Stance == StanceEngage))
      target = combat.FindBestTarget(unit, 2, ClassFlag::Built, nullptr, 0, 0);
  }
  if (!target) {
    // The queued wait makes the next calls return early, so the search is not repeated each time.
    unit->InsertOrder(kTagRepairWait, OrderWait, 5.0f, Vector2D(0, 0), nullptr, -1, 0);
    return 1;
  }
  const float reach = unit->Range + target->CollisionRad;
  if (unit->Pos.DistanceSquared(target->Pos) >= reach * reach) {
    // A unit that cannot move queues nothing and simply tries again on the next call.
    if (unit->HasClassFlags(ClassFlag::Mobile))
      unit->InsertOrder(kTagRepairApproach, OrderFindPath, 0.5f, target->Pos, target, -1, 1);
    return 0;
  }
  unit->Target = target;
  // An object without an owner is not on the unit's side, so it is converted rather than mended.
  const bool ownSide =
      unit->Owner && target->Owner && (target->Owner == unit->Owner || target->Owner == unit->Owner->Ally);
  const float work = float(unit->ScavengeAmount) * kOreTick;
  if (ownSide) {
    target->Health += work;
    if (target->Health >= target->MaxHealth) {
      // Reaching full health drops the target, so the next call searches afresh.
      target->Health = target->MaxHealth;
      unit->Target = nullptr;
      return 0;
    }
  } else {
    target->Conversion += work;
    target->LastHitTime = world.gameTime;
    // Conversion must exceed the current health: at 10 a step, an object with 100 health changes
    // sides on the 11th step, and a damaged one sooner.
    if (target->Conversion > target->Health) {
      ConvertObject(target, unit);
      return 0;
    }
  }
  unit->InsertOrder(kTagRepairWork, OrderWait, 1.0f, Vector2D(0, 0), nullptr, -1, 0);
  const int32_t radius = int32_t(unit->CollisionRad);
  // The sparks' place is decoration: it draws from the shared stream, never the world's.
  const Vector2D offset(float(RandomRange(-radius, radius)), float(RandomRange(-radius, radius)));
  if (world.host) world.host->SpawnWeldEffect(unit, unit->Pos + offset);
  return 0;
}

// Either owner may be null, so each side's books are changed behind its own test. The old owner is
// read first, since the holder count and the transfers need it before Owner is overwritten.
void Production::ConvertObject(Unit* object, Unit* converter) {
  if (!object || !converter) return;
  Player* oldOwner = object->Owner;
  Player* newOwner = converter->Owner;
  if (object->MetalStorage > 0 && oldOwner) {
    int32_t holders = 0;
    for (const Unit* other : world.playerObjects) {
      if (other && other->Owner == oldOwner && other->HasClassFlags(ClassFlag::Built) && Living(other) &&
          other->MetalStorage != 0)
        ++holders;
    }
    // Credits are taken as spread evenly over the old side's storages: 900 credits in 3 of them
    // make 300 each, cut to 200 if this one holds no more than that.
    int32_t share = holders > 0 ? oldOwner->counts.Credits / holders : 0;
    share = std::min(share, int32_t(object->MetalStorage));
    oldOwner->MetalStorageTotal -= object->MetalStorage;
    if (newOwner) {
      // The storage must move before the ore does, because AddOre clamps against the new owner's
      // total.
      newOwner->MetalStorageTotal += object->MetalStorage;
      AddOre(newOwner, share, false);
    }
    oldOwner->counts.Credits -= share;
  }
  // What the old side held of the object goes, as when it is destroyed: its selections and groups, its repeating
  // builds and its headquarters; its abilities and counts move to the new side.
  world.RemoveFromSelections(object);
  RemoveInfiniteBuilds(object);
  if (oldOwner && oldOwner->Headquarters.Get() == object) oldOwner->Headquarters = nullptr;
  MoveAbilities(object, oldOwner, newOwner);
  // Only finished objects that are not Stat are in these counts, and Population takes just the
  // armed or mobile ones among them.
  if (object->HasClassFlags(ClassFlag::Built) && !object->HasClassFlags(ClassFlag::Stat)) {
    const bool counted = object->HasClassFlags(ClassFlag::Gun) || object->HasClassFlags(ClassFlag::Mobile);
    if (oldOwner) {
      --oldOwner->counts.NumUnits;
      if (counted) --oldOwner->counts.Population;
      oldOwner->counts.PowerOutput -= object->PowerReserve;
    }
    if (newOwner) {
      ++newOwner->counts.NumUnits;
      if (counted) ++newOwner->counts.Population;
      newOwner->counts.PowerOutput += object->PowerReserve;
    }
  }
  object->Owner = newOwner;
  object->Conversion = 0;
  PlaySound(kSoundRadarBlip, nullptr);
  converter->Target = nullptr;
  // Asks whether the player names the new owner as its ally, not the reverse.
  const auto friendOfNew = [&](const Player* player) {
    return player && newOwner && (player == newOwner || player->Ally == newOwner);
  };
  if (const Unit* held = AsUnit(object->Target.Get()); held && friendOfNew(held->Owner)) object->Target = nullptr;
  // Units of the new side and its allies that were aiming at the object must let go, as it is now
  // a friend.
  for (Unit* other : world.playerObjects) {
    if (other && other->Target.Get() == object && friendOfNew(other->Owner)) other->Target = nullptr;
  }
}

Unit* Production::FindNearestDebrisObject(const Unit* unit) const {
  if (!unit) return nullptr;
  int32_t ownX = 0, ownY = 0;
  world.GetObjectTile(unit, ownX, ownY);
  Unit* nearest = nullptr;
  float best = 0;
  // Every object with debris but the trees is searched (the last pass listed them), so a treeless map or a removal
  // that moved the trees changes nothing.
  for (Unit* candidate : world.debrisObjects) {
    if (!candidate || candidate->Debris == 0 || candidate->HasClassFlags2(ClassFlag2::Tree | ClassFlag2::Remove))
      continue;
    // An attackable object yields debris only once it is dead.
    if (candidate->HasClassFlags(ClassFlag::Attackable) && Living(candidate)) continue;
    int32_t tileX = 0, tileY = 0;
    world.GetObjectTile(candidate, tileX, tileY);
    // Debris under an occupied tile is passed over, except on the unit's own tile, which the unit
    // itself may occupy. InGrid must come before the index; debris off the grid is not ruled out.
    if ((tileX != ownX || tileY != ownY) && world.pathGrid.InGrid(tileX, tileY) &&
        (world.pathGrid.TileCells[world.pathGrid.TileIndex(tileX, tileY)].flags & TileFlag::GroundOccupied) != 0)
      continue;
    const float d2 = unit->Pos.DistanceSquared(candidate->Pos);
    // On an equal distance the later one wins.
    if (!nearest || d2 <= best) {
      nearest = candidate;
      best = d2;
    }
  }
  return nearest;
}
