// GameSession: the running game as the front end reaches it: pause, the world's reset and loads, leaving, the
// saved-game slots.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

// What a saved game's header tells the Load and Save pages, with the file's last write (UTC).
struct SaveSlotHeader {
  String climateName;
  String landscapeName;
  float gameTime = 0.0f;  // seconds
  int32_t month = 0;
  int32_t day = 0;
  int32_t hour = 0;
  int32_t minute = 0;
};

// What the front end asks of the game being played or shown behind the title. The world's parts default to doing
// nothing for a host that has no world.
class GameSession {
 public:
  // SetPaused pauses or resumes the game with its sounds and message; ClearPausedFlag only clears the flag.
  virtual void SetPaused(bool paused) = 0;
  virtual bool IsPaused() const = 0;
  virtual void ClearPausedFlag() = 0;
  // The game has been decided: its end is on screen.
  virtual bool IsGameOver() const { return false; }
  // The world's part of the game reset: play clock, mouse mode, zoom, weather, counters, objects and players.
  virtual void ResetWorld() {}
  virtual void ClearMessages() {}
  // Loads one more effect and unit type while the title waits for the player.
  virtual void LoadInBackground() {}
  // Loads the effects and unit types again (after a game left them changed).
  virtual void ReloadDefinitions() {}
  // Loads the whole game from a saved game's bytes: 0, or negative when the file is damaged.
  virtual int32_t LoadSavedGame(const char* /*name*/, const uint8_t* /*bytes*/, int32_t /*size*/) { return -1; }
  // Leaves a running game for the title: profile, pause, sounds, weather and world.
  virtual void LeaveGame() {}
  // The local player's name when it is still in the game, after marking it resigned; empty otherwise.
  virtual String ResignLocalPlayer() { return String(); }
  virtual void AddMessageForAll(const char* /*text*/) {}
  // Sound off when it runs, on again when it does not.
  virtual void ToggleSound() {}
  // The saved-game slots 1 to 5: a slot's header (false when there is none; the slot shows "Empty"), its load
  // and its save.
  virtual bool ReadSaveHeader(int32_t /*slot*/, SaveSlotHeader& /*header*/) { return false; }
  virtual void LoadSlot(int32_t /*slot*/) {}
  virtual void SaveSlot(int32_t /*slot*/) {}

 protected:
  ~GameSession() = default;
};
