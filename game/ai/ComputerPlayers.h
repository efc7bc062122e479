// The computer players: the AI scheduler, its tasks and groups.
#pragma once

#include <cstdint>

class GameTexts;
class MessageList;
class Player;
class SoundCues;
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

  // What the scheduler announces through: the texts, the sound cues and the message list (null: none).
  struct Announcer {
    const GameTexts* texts = nullptr;
    SoundCues* sounds = nullptr;
    MessageList* messages = nullptr;
  };
  // The scheduler, once per Playing frame after the statistics: at most one step per frame once 0.1 s of game
  // time (step) has gathered, taking one player and one task slot from its counter. A player with no units
  // left is declared defeated (once) and announced. The tasks themselves wait for the computer players'
  // build-up. Always 0.
  int32_t UpdateAI(World& world, float step, const Announcer& announcer);
  // A new game starts the scheduler afresh, so one seed gives one game however many came before.
  void ResetScheduler();

  // The time between two runs of the same task for the same player: players x 11 x 0.1 s.
  float aiTaskPeriod = 0.0f;
  // Game time gathered toward the next step, and the step counter (player = counter mod players, task =
  // counter div players).
  float aiStepTimer = 0.0f;
  int32_t aiStepCounter = 0;

  // The task slots of one player's turn and the game time between two steps.
  static constexpr int32_t kTaskCount = 11;
  static constexpr float kStepSeconds = 0.1f;
};
