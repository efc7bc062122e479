// The computer players' start of a game, the headquarters they rebuild, and the scheduler's turns.
#include "game/ai/ComputerPlayers.h"

#include <cstring>

#include "engine/gui/MessageList.h"
#include "game/services/GameTexts.h"
#include "game/services/SoundCues.h"
#include "game/services/SoundEvents.h"
#include "game/services/TextFormat.h"
#include "game/world/ClassFlags.h"
#include "game/world/World.h"

namespace {

constexpr int32_t kDefeatedText = 29;
constexpr const char* kDefeatedEnglish = "%s has been defeated.";

}  // namespace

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

void ComputerPlayers::ResetScheduler() {
  aiStepTimer = 0.0f;
  aiStepCounter = 0;
  aiTaskPeriod = 0.0f;
}

int32_t ComputerPlayers::UpdateAI(World& world, float step, const Announcer& announcer) {
  const int32_t playerCount = world.players.Count();
  aiTaskPeriod = float(playerCount * kTaskCount) * kStepSeconds;
  // At most one step per frame: what gathers beyond the step's time is dropped, and a paused game takes none.
  if (step > 0) aiStepTimer += step;
  if (aiStepTimer < kStepSeconds || playerCount == 0) return 0;
  aiStepTimer = 0.0f;
  // A game with fewer players than the last may find the counter past its slots; it wraps here.
  if (aiStepCounter < 0 || aiStepCounter >= playerCount * kTaskCount) aiStepCounter = 0;
  const int32_t counter = aiStepCounter;
  Player* player = world.players[counter % playerCount];
  aiStepCounter = counter + 1 >= playerCount * kTaskCount ? 0 : counter + 1;
  if (!player) return 0;

  // A side that has lost its last unit is out, the user's too; it is announced once.
  if (player->ai.Defeated == DefeatedPlaying && player->counts.NumUnits == 0) {
    Command command;
    command.kind = CommandKind::Defeat;
    command.player = uint32_t(counter % playerCount + 1);
    command.value = DefeatedNoUnits;
    if (!world.commands.Execute(command).Applied()) return 0;
    if (announcer.messages) {
      const char* text = announcer.texts ? announcer.texts->GetText(kDefeatedText, kDefeatedEnglish) : kDefeatedEnglish;
      announcer.messages->AddText(nullptr, FillTextArgument(text, kDefeatedEnglish, player->Name.Text()).Text());
    }
    if (announcer.sounds) announcer.sounds->PlaySoundEvent(kSoundPlayerDefeated, nullptr);
    return 0;
  }
  // The tasks of the computer players (task = counter / players) come with their build-up.
  return 0;
}
