// The Game's sound upkeep of each frame: the playlist, playing copies, ducking, music attenuation, unloads.
#include "game/shell/GameSound.h"

#include "engine/core/Result.h"
#include "engine/platform/Profiler.h"
#include "game/shell/Game.h"

namespace {

// Sound-event groups that count toward the din, and those that duck under it.
constexpr int32_t kFirstVoiceGroup = 43;
constexpr int32_t kUnitMovingGroup = 2;
constexpr int32_t kUnitIdleGroup = 3;
constexpr int32_t kUnitTurretGroup = 4;
constexpr float kTrackTitleSeconds = 5.0f;
constexpr float kIdleEffectSeconds = 10.0f;
constexpr double kUnloadDelaySeconds = 5.0;

}  // namespace

// Up to 20 busy sounds the base volume stands. Moving sounds then lose 5 percent for each further
// one, down to half: at 25 busy a base of 80 gives 60. Idle and turret sounds fall faster, to a
// tenth at 25: at 22 the factor is 0.6 * 0.9 + 0.1 = 0.64. Each ramp ends on its floor value, so
// there is no jump, and the product is cut to a whole number.
int32_t DuckedVolume(int32_t group, int32_t busy, int32_t baseVolume) {
  double factor = 1.0;
  if (group == kUnitMovingGroup) {
    if (busy > 30)
      factor = 0.5;
    else if (busy > 20)
      factor = 1.0 - 0.05 * (busy - 20);
  } else if (group == kUnitIdleGroup || group == kUnitTurretGroup) {
    if (busy > 25)
      factor = 0.1;
    else if (busy > 20)
      factor = (1.0 - 0.2 * (busy - 20)) * 0.9 + 0.1;
  }
  return static_cast<int32_t>(baseVolume * factor);
}

// Falls by a tenth for each busy sound above 20, so a setting of 60 gives 30 at 25 busy. The ramp
// reaches zero at 30, where the silent case takes over.
int32_t AttenuatedMusicVolume(int32_t musicVolume, int32_t busy) {
  if (busy > 30) return 0;
  if (busy > 20) return static_cast<int32_t>(musicVolume * (1.0 - 0.1 * (busy - 20)));
  return musicVolume;
}

// Slides from 1.0 at 25 busy to 0.6 at 40 and stays there; 31 busy gives 0.6 + 0.4 * 0.6 = 0.84.
float EffectsGainFor(int32_t busy) {
  if (busy > 40) return 0.6f;
  if (busy > 25) return 0.6f + 0.4f * (1.0f - static_cast<float>(busy - 25) / 15.0f);
  return 1.0f;
}

// Built afresh for each sound played, so changed settings count at once, while the gain and the
// listening point are those the last Update left.
SoundEventState GameSound::CurrentState() const {
  const GameSettings& settings = game.settings;
  SoundEventState state;
  state.soundVolume = settings.SoundVolume;
  state.enableVoiceSounds = settings.EnableVoiceSounds;
  state.enableNotifyVoices = settings.EnableNotifyVoices;
  state.percChanceVoice = settings.PercChanceVoice;
  state.enableIdleSounds = settings.EnableIdleSounds;
  state.paused = game.clocks.paused != 0;
  state.playing = game.State() == GameState::Playing;
  // The loading screen and the demonstration behind the title make no sound of their own.
  state.silentState = game.State() == GameState::InitGame || game.State() == GameState::TitleDemo;
  state.gameTime = game.world.gameTime;
  state.crowdFactor = effectsGain;
  state.viewCentre = listeningPoint;
  state.radius = game.guiLayout.SoundRadius;
  state.packageName = game.DataPath().Text();
  state.unitSoundNames = &game.world.unitSounds;
  // The selection voice speaks only for a selection of armed mobile units.
  if (const Player* local = game.world.localPlayer) {
    // One member that is not both mobile and armed settles it. Null entries are passed over, and
    // an empty selection leaves the flag at its default.
    for (const Unit* member : local->Selection.Members) {
      if (member && !(member->HasClassFlags(ClassFlag::Mobile) && member->HasClassFlags(ClassFlag::Gun))) {
        state.selectionAllMobileGuns = false;
        break;
      }
    }
  }
  return state;
}

int32_t GameSound::PlaySoundEvent(int32_t event, const Vector2D* position) {
  return soundEvents.PlaySoundEvent(game.soundManager, CurrentState(), event, position);
}

// A loop asked for at volume zero is dropped, not remembered: raising the volume later does not
// start it.
void GameSound::StartLoop(const char* file) {
  if (!file || game.settings.SoundVolume == 0) return;
  game.soundManager.PlayCached(String(file), game.DataPath().Text(), true, 0, 100);
}

// The volume is not checked here, so a loop begun before the sound was turned down to zero can
// still be stopped.
void GameSound::StopLoop(const char* file) {
  if (file) game.soundManager.StopCached(String(file));
}

// Owners are compared as addresses only, so the object is not read; a null object matches copies
// that carry no owner.
bool GameSound::IsPlaying(int32_t event, const Obj* object) const {
  const SoundManager& sounds = game.soundManager;
  const uintptr_t owner = reinterpret_cast<uintptr_t>(object);
  for (int32_t i = 0; i < sounds.PlayingCount(); ++i) {
    const Sound* copy = sounds.PlayingCopy(i);
    if (copy->group == event && copy->owner == owner) return true;
  }
  return false;
}

int32_t GameSound::CountPlaying(int32_t event, const char* name) const {
  const SoundManager& sounds = game.soundManager;
  int32_t count = 0;
  for (int32_t i = 0; i < sounds.PlayingCount(); ++i) {
    const Sound* copy = sounds.PlayingCopy(i);
    // The owner is read below to get its name, so copies without one must be skipped, and a tagged
    // object must outlive its playing copies.
    if (copy->group != event || copy->owner == 0) continue;
    const Obj* owner = reinterpret_cast<const Obj*>(copy->owner);
    if (name && owner->Name == name) ++count;
  }
  return count;
}

int32_t GameSound::CountPlayingWithValue(int32_t event, int32_t value) const {
  const SoundManager& sounds = game.soundManager;
  int32_t count = 0;
  for (int32_t i = 0; i < sounds.PlayingCount(); ++i) {
    const Sound* copy = sounds.PlayingCopy(i);
    if (copy->group == event && copy->userValue == value) ++count;
  }
  return count;
}

int32_t GameSound::Play(int32_t event, const SoundObject* object, const SoundObject* emitter,
                        const Vector2D* position) {
  return soundEvents.PlaySoundEvent(game.soundManager, CurrentState(), event, object, emitter, position);
}

void GameSound::Stop(int32_t event, const Obj* object) {
  game.soundManager.Stop(-1, reinterpret_cast<uintptr_t>(object), event);
}

void GameSound::Adjust(const Obj* object, int32_t volume, int32_t pan) {
  game.soundManager.Adjust(-1, reinterpret_cast<uintptr_t>(object), 0, volume, pan);
}

int32_t GameSound::PlayingCount() const { return game.soundManager.PlayingCount(); }

// The index must lie below PlayingCount(); a copy without an owner gives null.
const Obj* GameSound::PlayingOwner(int32_t index) const {
  return reinterpret_cast<const Obj*>(game.soundManager.PlayingCopy(index)->owner);
}

bool GameSound::Preload(const char* file) {
  return file && Succeeded(game.soundManager.Preload(String(file), game.DataPath().Text()));
}

int32_t GameSound::PlaySoundEvent(const char* name) { return PlaySoundEvent(FindSoundEvent(name), nullptr); }

// The order matters: the busy count is taken after the playing copies are updated and purged, and
// the ducking, the music volume and the effects gain all use that one count.
void GameSound::Update() {
  SoundManager& soundManager = game.soundManager;
  const GameSettings& settings = game.settings;
  const float realFrameTime = game.realFrameTime;
  // Nothing here winds the delay up again, so once it has run out the playlist is updated every
  // frame until the delay is set anew.
  playlistDelay -= realFrameTime;
  if (playlistDelay <= 0.0f) {
    ProfileBegin();
    // Only S_OK itself restarts the title display; another success code does not.
    if (soundManager.UpdateMusic(true) == S_OK) {
      trackTitleTime = kTrackTitleSeconds;
      soundManager.GetTrackIndex(&game.currentTrack);
    }
    ProfileEnd("sound plupdate");
  }

  const Rect& view = game.worldView.viewRect;
  const Vector2D& camera = game.worldView.cameraOffset;
  // The middle of the view moved by the camera: a view from 0 to 800 with the camera at 1000
  // listens at 1400.
  listeningPoint = Vector2D(static_cast<float>(view.left + view.right) * 0.5f + camera.x,
                            static_cast<float>(view.top + view.bottom) * 0.5f + camera.y);
  soundManager.UpdatePlaying(realFrameTime);
  if (soundPurge) soundManager.PurgeIdle(realFrameTime, kIdleEffectSeconds);

  // This counts copies, not loudness, so ducking a sound does not lower the count and make the
  // volumes swing back and forth.
  busySounds = 0;
  for (int32_t i = 0; i < soundManager.PlayingCount(); ++i)
    if (soundManager.PlayingCopy(i)->group < kFirstVoiceGroup) ++busySounds;

  // Each frame sets the volume afresh from the copy's base volume, so a long loud stretch never fades a sound
  // to silence, and a quieter moment brings it back.
  for (int32_t i = 0; i < soundManager.PlayingCount(); ++i) {
    Sound* copy = soundManager.PlayingCopy(i);
    if (copy->group != kUnitMovingGroup && copy->group != kUnitIdleGroup && copy->group != kUnitTurretGroup) continue;
    copy->SetVolume(DuckedVolume(copy->group, busySounds, copy->baseVolume), false);
  }

  if (settings.EnableGameMusic && settings.AutoAttenuateMusic && settings.MusicVolume > 0)
    soundManager.SetMusicVolume(AttenuatedMusicVolume(settings.MusicVolume, busySounds));

  // One stopwatch serves the whole batch and is not restarted here. Clearing the list afterwards
  // keeps a name from being unloaded again next frame.
  if (soundUnloadWatch.Elapsed() > kUnloadDelaySeconds) {
    for (int32_t i = pendingUnloads.Count() - 1; i >= 0; --i) soundManager.Unload(pendingUnloads[i]);
    pendingUnloads.Clear();
  }

  effectsGain = EffectsGainFor(busySounds);
}

void GameSound::StopAllSounds() { game.soundManager.Stop(-1, 0, 0); }
