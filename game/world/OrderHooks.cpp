// The steps the object pass and the orders call whose work lies with targeting, order issuing, production
// and landing, in their smallest form (no target sought, nothing produced), and the engagement rule
// that orders, commands and the interface share.
#include "game/world/World.h"
#include "game/world/WorldHost.h"

// The unbuilt object's construction; the built branches are production's.
void World::UpdateProduction(Unit* object, const StepContext& context) {
  if (object && !object->HasClassFlags(ClassFlag::Built)) UpdateConstruction(object, context.TimeStep);
}

int32_t World::IssueOrders(const StepContext&, Unit*) { return 0; }

void World::UpdateLanding(Unit*, bool) {}
