// The computer players: the AI scheduler, its tasks and groups.
#pragma once

#include <cstdint>

class Player;
class TiXmlElement;
class Unit;
class World;

// The computer players: the AI scheduler, its tasks and groups.
class ComputerPlayers {
 public:
  ComputerPlayers() = default;
  ~ComputerPlayers() = default;
  ComputerPlayers(const ComputerPlayers&) = delete;
  ComputerPlayers& operator=(const ComputerPlayers&) = delete;

  // Prepares a player's computer player from the schema's "buildlist" (null: none) at a game start: 0, or a
  // failure that ends the game start.
  int32_t InitPlayerAI(Player* player, const TiXmlElement* buildList);
  // The player's first built "Headquarters" in the world's object list, else null.
  static Unit* AIRebuildHeadquarters(const World& world, const Player* player);
};
