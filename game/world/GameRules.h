// GameRules: the settings a game's world plays by, fixed when the game starts.
#pragma once

#include <cstdint>

// The rules of one game. The shell copies them from the settings when a game starts; a settings change during
// the game never reaches its world, so a seeded game repeats whatever the menus do. The defaults are the
// settings' defaults.
struct GameRules {
  int32_t VictoryType = 0;  // 1 assassination (a leader unit lost), 4 all your base (a headquarters lost), 2 arms race
                            // (a "Ruziror I" missile that arrives wins), 5 mega project (a mega unit)
  int32_t EditMode = 0;     // the map editor: nothing is charged, placed objects are finished at once
  int32_t Difficulty = 1;   // the computer players' type
  int32_t AIBuildGates = 1;
  int32_t PowerOutputBasedOnHealth = 1;  // a damaged power maker gives power by its share of health
  int32_t EbbUnits = 1;                  // floating and hovering units bob and hover while they stand
  int32_t AutoCreateGroups = 0;          // the local player's new armed units join the group of their domain
  int32_t InstantBuild = 0;
  float BuildScale = 1.0f;               // construction speed
  float AccelerateBuildMult = 2.0f;      // the rate of accelerated building, paid for by a second cost
  int32_t IgnorePrecedences = 0;         // every precedence passes
  int32_t RestrictUnitsByTechLevel = 1;  // computer players start nothing above their technology level
  int32_t Population = 750;              // the population limit of every player
  int32_t EnemyStatMult = 15;            // per cent the weakest and strongest computer players lose or gain
  int32_t MoveAttackOn = 0;              // friends sent at an attacker engage (chase) instead of attacking in place
  float UnitHelpTileRadius = 8.0f;       // tiles around a hit object within which its armed friends answer
};
