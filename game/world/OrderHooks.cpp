// The steps the object pass and the orders call whose work lies with landing and destruction, in their smallest
// form.
#include "game/world/World.h"
#include "game/world/WorldHost.h"

void World::UpdateLanding(Unit*, bool) {}

void World::OnObjectDestroyed(Unit* object, uint8_t) {
  if (!object || object->Owner) return;
  // A tree or rock stays on the ground as a picture; an owned object leaves its wreck in its own step.
  if (host) host->DrawIntoTerrain(object);
  object->ClassFlags2 |= ClassFlag2::Remove;
}
