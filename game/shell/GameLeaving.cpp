// Leaving a running game: the local player's resignation and the way back to the title.
#include "game/shell/Game.h"

bool GameSessionHost::IsGameOver() const { return game.clocks.gameOver != 0; }

String GameSessionHost::ResignLocalPlayer() {
  Player* local = game.world.localPlayer;
  // A player already out of the game cannot resign again, so the message is never repeated.
  if (local == nullptr || local->ai.Defeated != 0) return String();
  // The resignation changes the world, so it goes through the world's commands like every other.
  Command resign;
  resign.kind = CommandKind::Defeat;
  resign.player = uint32_t(game.world.players.Find(local) + 1);
  resign.value = DefeatedResigned;
  if (!game.world.commands.Execute(resign).Applied()) return String();
  return local->Name;
}

void GameSessionHost::AddMessageForAll(const char* text) { game.messages.AddText(nullptr, text); }

void GameSessionHost::LeaveGame() {
  // The profile records the game before the world it read goes.
  game.UpdateProfile();
  game.clocks.paused = 0;
  game.soundManager.Stop(-1, 0, 0);
  // The object held for placement lies outside the world list, and emitters follow world objects.
  game.world.CancelUnit(false);
  game.worldView.ResetParticles(0, 0);
  game.world.DeleteAllObjects();
}
