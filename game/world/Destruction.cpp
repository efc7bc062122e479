// The destruction of an object: what follows its death, once, from its lists and marks to the loss its owner books.
#include <cmath>

#include "game/services/SoundEvents.h"
#include "game/world/PathRequests.h"
#include "game/world/World.h"
#include "game/world/WorldHost.h"
#include "game/world/WorldMessage.h"

namespace {

constexpr int32_t kTextDefeated = 29;
constexpr const char* kEnglishDefeated = "%s has been defeated.";
constexpr int32_t kTextHeadquartersDestroyed = 49;
constexpr const char* kEnglishHeadquartersDestroyed = "CRITICAL WARNING:  Headquarters destroyed.";
constexpr int32_t kTextObjectDestroyed = 50;
constexpr const char* kEnglishObjectDestroyed = "%s destroyed.";

// Victory types decided by one object: the leader unit, and the headquarters.
constexpr int32_t kVictoryAssassination = 1;
constexpr int32_t kVictoryAllYourBase = 4;
// Seconds of the white flash of a blast that whites out the screen, and of a destroyed shaker's shake.
constexpr float kWhiteoutSeconds = 0.7f;
constexpr float kShakeSeconds = 1.2f;

Unit* AsUnit(Obj* object) {
  return object && object->HasClassFlags(ClassFlag::Unit) ? static_cast<Unit*>(object) : nullptr;
}

void LowerCount(int32_t& count) {
  if (count > 0) --count;
}

}  // namespace

void World::OnObjectDestroyed(Unit* object, uint8_t skipEffects) {
  if (!object || object->HasClassFlags(ClassFlag::Ammo)) return;
  // Destroyed once: a second call would count the loss again and set off a second blast.
  if (object->Destroyed) return;
  object->Destroyed = 1;
  Player* owner = object->Owner;
  const Vector2D position = object->Pos;

  if (object->HasClassFlags(ClassFlag::Gate)) {
    for (int32_t i = 0; i < gates.Count(); ++i) {
      if (gates[i] == object) gates.RemoveAt(i);
    }
  }
  // The mission's kill triggers wait for the missions.

  int32_t tileX = 0, tileY = 0;
  GetObjectTile(object, tileX, tileY);
  MarkObjectTileFlags(object, tileX, tileY, 0, false);
  if (object->HasClassFlags(ClassFlag::Connectable)) ReconnectWallsAround(object);

  object->DisabledTime = 0;
  object->Orders.Clear();
  object->ClassFlags &= ~ClassFlag::Invisible;
  if (host) host->StopSoundsOf(object);

  const auto spawn = [this, object](int32_t kind, const Vector2D* at) {
    if (host) host->SpawnEffect(kind, object, object, at);
  };
  if (object->HasClassFlags(ClassFlag::Airborne) && !object->HasClassFlags(ClassFlag::Missile)) {
    spawn(EffectSmoke, nullptr);
  } else {
    spawn(EffectSparks, &position);
    if (!skipEffects) {
      spawn(EffectExplosion, &position);
      spawn(EffectSmoke, &position);
      if (host) host->AddScorchMark(object);
    }
  }
  if (!skipEffects) {
    const bool mine = object->HasClassFlags2(ClassFlag2::Mine);
    const bool missile = object->HasClassFlags(ClassFlag::Missile);
    if (mine || missile || (object->ClassFlags3 & ClassFlag3::DestroyAreaOnDeath)) combat.ExplodeOnDeath(object, false);
    if ((mine || missile) && host) host->PlaySound(kSoundBulletHit, object, &position);
    if ((object->ClassFlags3 & ClassFlag3::ScreenWhiteout) && rules.EditMode == 0 && host)
      host->FlashScreen(kWhiteoutSeconds);
  }

  if (object->HasClassFlags2(ClassFlag2::Tree)) {
    if (host) host->PlaySound(kSoundTreeDestroyed, object, &position);
  } else if (host) {
    host->PlaySound(object->HasClassFlags(ClassFlag::Building) ? kSoundExplodeBuilding : kSoundExplode, object,
                    &position);
    if (owner && owner == localPlayer && object->HasClassFlags(ClassFlag::Mobile | ClassFlag::Gun) &&
        !object->HasClassFlags(ClassFlag::Infantry))
      host->PlaySound(kSoundUnitDied, object, &position);
  }
  if (!object->HasClassFlags2(ClassFlag2::Tree) && object->HasClassFlags2(ClassFlag2::PlaceRequirements)) {
    // What the building claimed under it is free again, and nobody's.
    for (Unit* other : objects) {
      if (other && other->Link.Get() == object) {
        other->Link = nullptr;
        // The cells' summaries name the owners of the last refill.
        if (other->Owner) spatial.OwnersChanged();
        other->Owner = nullptr;
      }
    }
  }

  RemoveFromSelections(object);
  RemoveFromTransports(object);
  paths.RemovePathRequests(object, 1);
  if (object->ClassFlags3 & ClassFlag3::InfiniteBuild) production.RemoveInfiniteBuilds(object);

  if (Unit* carried = AsUnit(object->Link.Get())) {
    if (object->HasClassFlags2(ClassFlag2::Transport) && !carried->Destroyed) {
      // The carried unit dies with its transport and goes through all of this itself.
      if (!carried->HasClassFlags(ClassFlag::Dead)) carried->Kill(frameContext, random);
      OnObjectDestroyed(carried, 0);
      carried->ClassFlags2 |= ClassFlag2::Remove;
    }
  }
  object->Link = nullptr;

  if (!owner) {
    // A tree or rock stays on the ground as a picture.
    if (host) host->DrawIntoTerrain(object);
    object->ClassFlags2 |= ClassFlag2::Remove;
    return;
  }

  const auto announceDefeat = [this, owner](int32_t reason) {
    owner->ai.Defeated = reason;
    Tell(WorldMessage(nullptr, kTextDefeated, kEnglishDefeated).Text(owner->Name.Text()));
    if (host) host->PlaySound(kSoundPlayerDefeated, nullptr, nullptr);
  };
  if (rules.VictoryType == kVictoryAssassination && (object->ClassFlags3 & ClassFlag3::LeaderUnit))
    announceDefeat(DefeatedLeaderLost);
  if (owner->Headquarters.Get() == object) {
    if (object->Name == "Headquarters") {
      if (rules.VictoryType == kVictoryAllYourBase) announceDefeat(DefeatedHeadquartersLost);
      if (owner == localPlayer) {
        if (host) host->ResetHeadquartersWarning();
        Tell(WorldMessage(owner, kTextHeadquartersDestroyed, kEnglishHeadquartersDestroyed));
        if (host) {
          host->PlaySound(kSoundNotifyBaseDestroyed, nullptr, nullptr);
          host->ShowHelpTopicOnce("HQ Destroyed");
        }
      }
    }
    owner->Headquarters = nullptr;
  }

  if (object->HasClassFlags(ClassFlag::Built)) {
    PlayerAIState& ai = owner->ai;
    if (object->HasClass("Radar")) LowerCount(ai.RadarCount);
    if (object->HasClass("EnableFullView")) LowerCount(ai.FullViewCount);
    if (object->HasClass("Agents")) LowerCount(ai.AgentsCount);
    if (object->HasClass("Intel")) LowerCount(ai.IntelCount);
    if (object->HasClass("DetailedRadar")) LowerCount(ai.DetailedRadarCount);
    if (object->HasClassFlags2(ClassFlag2::Transport)) LowerCount(ai.TransportCount);
    if (object->HasClass("CameraShake") && host) host->ShakeScreen(kShakeSeconds);
  }

  if (object->HasClassFlags(ClassFlag::Building)) {
    if (owner == localPlayer && !buildingLossAnnounced) {
      if (host) host->ShowHelpTopicOnce("Building Destroyed");
      buildingLossAnnounced = 1;
    }
    // Every queued item is refunded at its full cost, the one in production included; an item whose type is
    // unknown stays queued.
    for (int32_t i = object->BuildQueue.Count() - 1; i >= 0; --i) {
      const Unit* type = definitions.FindUnitDef(object->BuildQueue[i].Text());
      if (!type) continue;
      production.RemoveInfiniteBuildItem(object, type);
      owner->counts.Credits = int32_t(std::trunc(double(owner->counts.Credits) + double(type->Cost)));
      owner->stats.CreditsSpent = int32_t(std::trunc(double(owner->stats.CreditsSpent) - double(type->Cost)));
      owner->ResearchPoints += type->TechPoints;
      object->BuildQueue.RemoveRange(i, 1);
      if (i == 0) {
        object->ProductionTime = 0;
        object->ProducedType = nullptr;
      }
      if (object->BuildQueue.Count() > 0) object->ProducedType = definitions.FindUnitDef(object->BuildQueue[0].Text());
    }
    owner->DangerousLocations.Add(DangerousLocation{position.x, position.y, gameTime});
    if (object->MetalStorage > 0) {
      owner->MetalStorageTotal -= object->MetalStorage;
      // A total that fell below nothing leaves no credits rather than a debt.
      if (float(owner->counts.Credits) > owner->MetalStorageTotal)
        owner->counts.Credits = owner->MetalStorageTotal > 0 ? int32_t(std::trunc(owner->MetalStorageTotal)) : 0;
    }
    if (object->HasClassFlags2(ClassFlag2::Extractor) || object->CoolingPerSecond > 0)
      production.ApplyCoolingTowers(owner);
    ++owner->stats.BuildingsLost;
    WorldMessage lost(owner, kTextObjectDestroyed, kEnglishObjectDestroyed);
    lost.Name(object);
    lost.verbose = true;
    Tell(lost);
  }

  ++owner->stats.NumDeaths;
  --owner->counts.NumUnits;
  if (object->HasClassFlags(ClassFlag::Gun) || object->HasClassFlags(ClassFlag::Mobile)) --owner->counts.Population;
}
