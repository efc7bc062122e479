// The computer players: the AI scheduler, its tasks and groups.
#pragma once

// The computer players: the AI scheduler, its tasks and groups.
class ComputerPlayers {
 public:
  ComputerPlayers() = default;
  ~ComputerPlayers() = default;
  ComputerPlayers(const ComputerPlayers&) = delete;
  ComputerPlayers& operator=(const ComputerPlayers&) = delete;
};
