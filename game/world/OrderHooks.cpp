// The steps the object pass and the orders call whose work lies with landing and destruction, in their smallest
// form.
#include <algorithm>

#include "game/world/World.h"
#include "game/world/WorldHost.h"

void World::UpdateLanding(Unit* unit, bool, float step) {
  // Only the take-off climb, which runs in every state: a flying aircraft below full height rises by the step, so a
  // missile launched from its pad reaches its full speed within a second. Landing and touching down are the
  // aircraft rules'.
  if (unit && unit->State == 0 && unit->Altitude < 1.0f) unit->Altitude = std::min(unit->Altitude + step, 1.0f);
}
