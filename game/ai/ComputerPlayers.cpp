// The computer players' start of a game and the headquarters they rebuild.
#include "game/ai/ComputerPlayers.h"

#include <cstring>

#include "game/world/ClassFlags.h"
#include "game/world/World.h"

int32_t ComputerPlayers::InitPlayerAI(Player*, const TiXmlElement*) {
  // Without a scheduler there is nothing to prepare: every side starts as its settings made it.
  return 0;
}

Unit* ComputerPlayers::AIRebuildHeadquarters(const World& world, const Player* player) {
  if (!player) return nullptr;
  for (Unit* object : world.objects) {
    if (object && object->Owner == player && object->HasClassFlags(ClassFlag::Built) && object->Name.Text() &&
        std::strcmp(object->Name.Text(), "Headquarters") == 0)
      return object;
  }
  return nullptr;
}
