// The steps the object pass and the orders call whose work lies with targeting, order issuing, production,
// landing and destruction, in their smallest form (no target sought, nothing produced), and the engagement rule
// that orders, commands and the interface share.
#include "game/world/World.h"
#include "game/world/WorldHost.h"

// The unbuilt object's construction; the built branches are production's.
void World::UpdateProduction(Unit* object, const StepContext& context) {
  if (object && !object->HasClassFlags(ClassFlag::Built)) UpdateConstruction(object, context.TimeStep);
}

int32_t World::UpdateTargeting(const StepContext&, Unit*) { return 0; }

int32_t World::IssueOrders(const StepContext&, Unit*) { return 0; }

bool World::CanAttack(const Unit* unit, const Unit* target) const {
  if (!unit || !target) return false;
  if (unit->HasClassFlags2(ClassFlag2::ShootsTorpedo) &&
      target->HasClassFlags(ClassFlag::Mobile | ClassFlag::Ground | ClassFlag::Surface) &&
      !target->HasClassFlags(ClassFlag::Infantry))
    return false;
  if ((unit->AttackMask & target->ClassFlags) == 0) return false;
  // A boat's weapons reach a soldier only while he stands in water.
  if (unit->AttackMask == (ClassFlag::Surface | ClassFlag::Sub) && target->HasClassFlags(ClassFlag::Infantry))
    return ObjectTerrainKind(target) != TerrainKind::Land;
  return true;
}

bool World::IsInRange(const Unit* unit, const Unit* target) const {
  if (!unit || !target) return false;
  const float reach = unit->Range + target->CollisionRad;
  return unit->Pos.DistanceSquared(target->Pos) < reach * reach;
}

void World::UpdateLanding(Unit*, bool) {}

void World::OnObjectDestroyed(Unit* object, uint8_t) {
  if (!object || object->Owner) return;
  // A tree or rock stays on the ground as a picture; an owned object leaves its wreck in its own step.
  if (host) host->DrawIntoTerrain(object);
  object->ClassFlags2 |= ClassFlag2::Remove;
}
