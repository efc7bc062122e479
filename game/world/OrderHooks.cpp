// The steps the object pass and the orders call whose work lies with targeting, order issuing, production
// and landing, in their smallest form (no target sought, nothing produced), and the engagement rule
// that orders, commands and the interface share.
#include <algorithm>

#include "game/world/World.h"
#include "game/world/WorldHost.h"

// The unbuilt object's construction; the built branches are production's.
void World::UpdateProduction(Unit* object, const StepContext& context) {
  if (object && !object->HasClassFlags(ClassFlag::Built)) UpdateConstruction(object, context.TimeStep);
}

int32_t World::IssueOrders(const StepContext&, Unit*) { return 0; }

void World::UpdateLanding(Unit* unit, bool, float step) {
  // Only the take-off climb, which runs in every state: a flying aircraft below full height rises by the step, so a
  // missile launched from its pad reaches its full speed within a second. Landing and touching down are the
  // aircraft rules'.
  if (unit && unit->State == 0 && unit->Altitude < 1.0f) unit->Altitude = std::min(unit->Altitude + step, 1.0f);
}
