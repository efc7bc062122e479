// SoundManager: library start with the stored overrides, effect copies and their merge window, idle purge, playlist.
#include "engine/sound/SoundManager.h"

#include <new>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"

namespace {

// Starts the library with the stored overrides when their key exists, else with the caller's choice.
bool InitSoundSystem(bool useHardware, int rate) {
  // Every refusal before the start returns false, which Init turns into E_FAIL while initialised
  // stays 0.
  if (GetSoundLibraryVersion() < kMinimumSoundLibraryVersion) return false;
  uint32_t frequency = 44100;
  uint32_t hardware = 0;
  uint32_t buffer = 0;
  uint32_t channels = kDefaultSoundChannels;
  // There is one output on this system (SDL's device), so the hardware choice selects nothing; it is
  // still read so a stored file keeps its meaning. The output stays what was set before Init.
  (void)useHardware;
  if (StoreKeyExists(kSoundOverrideKey)) {
    ReadStoreWord(kSoundOverrideKey, "hardware", hardware);
    ReadStoreWord(kSoundOverrideKey, "frequency", frequency);
    ReadStoreWord(kSoundOverrideKey, "buffer", buffer);
    ReadStoreWord(kSoundOverrideKey, "channels", channels);
    // The limits are tested while the values are still unsigned, so a huge stored word cannot turn
    // negative in the cast to int. A stored buffer of 50000 becomes 10000, and 0 leaves the buffer
    // setting untouched.
    if (buffer != 0) SetSoundBufferSize(static_cast<int>(buffer > 10000 ? 10000 : buffer));
    const int storedRate = frequency > 192000 ? 0 : static_cast<int>(frequency);
    const int storedChannels = channels > kMaxSoundChannels ? kMaxSoundChannels : static_cast<int>(channels);
    if (StartSoundLibrary(storedRate, storedChannels)) return true;
    EngineLog("Stored sound settings (%u Hz, %u channels, buffer %u) failed; using the defaults.\n", frequency,
              channels, buffer);
    // The failed attempt may have changed the buffer size, so that is put back to 0 before the
    // second start, which uses the caller's rate and the default channel count.
    SetSoundBufferSize(0);
  }
  return StartSoundLibrary(rate, kDefaultSoundChannels);
}

// BorrowFrom copies the three handles as they are, so equal handles mean that one sound was
// borrowed from the other, or both from the same cached effect.
bool Shares(const Sound& a, const Sound& b) {
  return a.Sample() == b.Sample() && a.Module() == b.Module() && a.Stream() == b.Stream();
}

// The filters combine: (-1, 0, 7) accepts any copy tagged with group 7, whoever owns it. Since 0
// is the wildcard, a copy tagged with owner 0 or group 0 cannot be singled out by that tag.
bool Matches(const Sound& copy, int channel, uintptr_t owner, int group) {
  return (channel == -1 || copy.Channel() == channel) && (owner == 0 || copy.owner == owner) &&
         (group == 0 || copy.group == group);
}

}  // namespace

SoundManager::SoundManager() : effects(&TheSoundLoader(), 256), music(&TheSoundLoader(), 256) {
  trackFiles.SetGrowBy(1);
  trackPackages.SetGrowBy(1);
  playing.SetGrowBy(16);
  playing.Resize(32, false);
}

SoundManager::~SoundManager() {
  // Shutdown returns early when the library is not running, so the loop below covers copies still
  // listed in that case. After a full Shutdown the list is already empty.
  Shutdown();
  for (Sound* copy : playing) delete copy;
  playing.Free();
}

int32_t SoundManager::Init(bool useHardware, int rate, bool) {
  if (!InitSoundSystem(useHardware, rate)) return E_FAIL;
  initialised = 1;
  EngineLog("Sound: driver %d \"%s\", %d Hz, %d channels.\n", GetSoundDriver(), GetSoundDriverName(GetSoundDriver()),
            GetSoundOutputRate(), GetSoundMaxChannels());
  // A volume set before Init is kept in effectsVolume and applied here, once the library runs.
  SetEffectsMasterVolume(effectsVolume * kFullSoundVolume / 100);
  return S_OK;
}

int32_t SoundManager::Shutdown() {
  // A second call, such as the destructor's after an explicit Shutdown, stops here and does not
  // close the library twice.
  if (!initialised) return S_FALSE;
  initialised = 0;
  playlistActive = 0;
  paused = 0;
  trackFinished = 0;
  trackIndex = 0;
  musicName = String();
  // The disk song's destructor calls into the library, so it has to go before CloseSoundLibrary,
  // as do the cached sounds below.
  FreeDiskMusic();
  // Copies go before the cache frees what they borrow.
  for (Sound* copy : playing) {
    // Deleting a borrowed copy only forgets its handles and leaves its channel sounding, so it
    // must be stopped first.
    copy->Stop();
    delete copy;
  }
  playing.Clear();
  effects.Clear();
  music.Clear();
  CloseSoundLibrary();
  return S_OK;
}

int32_t SoundManager::Preload(const String& name, const char* package) { return effects.Get(name, nullptr, package); }

int32_t SoundManager::Play(const String& name, const char* package, bool loop, int pan, int volume, int* channel,
                           uintptr_t owner, int group, int userValue) {
  if (name.IsEmpty()) return E_INVALIDARG;
  Sound* effect = nullptr;
  const int32_t found = effects.Get(name, &effect, package);
  if (Failed(found)) return found;
  // Looping requests skip the merge and get a copy of their own.
  if (!loop) {
    // A burst of the same effect within one frame or so sounds once: the newest copy takes the request.
    for (Sound* copy : playing) {
      if (!Shares(*copy, *effect) || copy->age > kEffectMergeSeconds) continue;
      copy->age = 0.0f;
      effect->age = 0.0f;
      copy->baseVolume = volume;
      copy->SetVolume(volume, false);
      copy->SetPan(pan);
      // A merged request starts nothing: *channel is not written and the tags of the existing copy
      // stay as they were.
      return S_FALSE;
    }
  }
  Sound* copy = new (std::nothrow) Sound;
  if (!copy) return E_OUTOFMEMORY;
  // The copy shares the sample but gets its own channel from Play, so several copies of one effect
  // can overlap while the cached effect keeps its own channel number.
  copy->BorrowFrom(*effect);
  if (!copy->Play(loop)) {
    delete copy;
    return S_FALSE;
  }
  copy->baseVolume = volume;
  // Volume and pan act on the channel the copy holds, so they can only be set after Play has
  // assigned one.
  copy->SetVolume(volume, false);
  copy->SetPan(pan);
  if (channel) *channel = copy->Channel();
  copy->owner = owner;
  copy->group = group;
  copy->userValue = userValue;
  // The copy starts at the effect's idle time, so a long-idle effect is never merged into.
  copy->age = effect->age;
  // With an effect idle for 5 s, the first copy starts at age 5 and is outside the merge window.
  // The next request finds the effect at 0, so its copy starts at 0 and can absorb a third request
  // made within 0.019 s.
  effect->age = 0.0f;
  if (!playing.Add(copy)) {
    // The list did not take ownership, so the copy is silenced and deleted here.
    copy->Stop();
    delete copy;
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

int32_t SoundManager::PlayCached(const String& name, const char* package, bool loop, int pan, int volume) {
  Sound* effect = nullptr;
  const int32_t found = effects.Get(name, &effect, package);
  if (Failed(found)) return found;
  // This plays the cached object itself on its own channel, without a listed copy, so Adjust and
  // Stop do not reach it; StopCached does.
  effect->Play(loop);
  // A request of 100 takes the current effects volume instead: with that at 60, 100 sets 60 while
  // 80 sets 80.
  effect->SetVolume(volume == 100 ? effectsVolume : volume, false);
  effect->SetPan(pan);
  effect->age = 0.0f;
  return found;
}

void SoundManager::Adjust(int channel, uintptr_t owner, int group, int volume, int pan) {
  for (Sound* copy : playing) {
    if (!Matches(*copy, channel, owner, group)) continue;
    copy->baseVolume = volume;
    copy->SetVolume(volume, false);
    copy->SetPan(pan);
  }
}

void SoundManager::Stop(int channel, uintptr_t owner, int group) {
  for (int32_t i = 0; i < playing.Count(); ++i) {
    Sound* copy = playing[i];
    if (!Matches(*copy, channel, owner, group)) continue;
    copy->Stop();
    delete copy;
    playing.RemoveAt(i);
  }
}

Sound* SoundManager::FindCachedEffect(const String& name) {
  for (int32_t i = 0; i < effects.Count(); ++i) {
    if (effects.Name(i) == name) return effects.Object(i);
  }
  return nullptr;
}

int32_t SoundManager::StopCached(const String& name) {
  if (name.IsEmpty()) return E_INVALIDARG;
  if (Sound* effect = FindCachedEffect(name)) effect->Stop();
  return S_OK;
}

int32_t SoundManager::StopAllCached() {
  for (int32_t i = 0; i < effects.Count(); ++i) effects.Object(i)->Stop();
  return S_OK;
}

void SoundManager::DropCopiesSharing(const Sound& effect) {
  for (int32_t i = 0; i < playing.Count(); ++i) {
    Sound* copy = playing[i];
    if (!Shares(*copy, effect)) continue;
    copy->Stop();
    delete copy;
    playing.RemoveAt(i);
  }
}

bool SoundManager::IsSharedByCopy(const Sound& effect) const {
  for (const Sound* copy : playing) {
    if (Shares(*copy, effect)) return true;
  }
  return false;
}

int32_t SoundManager::Unload(const String& name) {
  Sound* effect = FindCachedEffect(name);
  if (!effect) return S_FALSE;
  // The copies borrow the effect's library objects, so they must be gone before Release can free
  // those.
  DropCopiesSharing(*effect);
  effect->Stop();
  effects.Release(name, effect);
  return S_OK;
}

int32_t SoundManager::PurgeIdle(float seconds, float limit) {
  for (int32_t i = 0; i < effects.Count(); ++i) {
    Sound* effect = effects.Object(i);
    // Cached effects age only through this call, so seconds has to be the time since the previous
    // one. Play and PlayCached set the age back to 0.
    effect->age += seconds;
    // An effect still sounding on its own channel (a looping rain started from the cache) is never idle.
    if (effect->age <= limit || IsSharedByCopy(*effect) || effect->IsPlaying()) continue;
    effects.Release(effects.Name(i), effect);
    // The next entry has moved into slot i, so the index steps back to visit it too.
    --i;
  }
  return S_OK;
}

bool SoundManager::IsPlaying(const String& name) {
  Sound* effect = FindCachedEffect(name);
  // For a sample this asks about the effect's own channel, as started by PlayCached; copies made
  // by Play have channels of their own and do not count.
  return effect && effect->IsPlaying();
}

void SoundManager::UpdatePlaying(float frameSeconds) {
  for (int32_t i = 0; i < playing.Count(); ++i) {
    Sound* copy = playing[i];
    // A copy that has just ended stays listed until it passes the age limit. It may be deleted
    // without a Stop because it no longer plays, and its shared objects remain with the cache.
    if (!copy->IsPlaying() && copy->age > kFinishedCopySeconds) {
      delete copy;
      playing.RemoveAt(i);
      continue;
    }
    copy->age += frameSeconds;
  }
}

void SoundManager::FreeDiskMusic() {
  delete diskMusic;
  diskMusic = nullptr;
}

int32_t SoundManager::PlayMusic(const String& name, const char* package, bool loop, bool force) {
  // StopMusic empties musicName, so a stopped song can be started again without force.
  if (!force && name == musicName) return S_FALSE;
  FreeDiskMusic();
  if (package && package[0]) {
    // Emptying the cache first makes the new song entry 0, the one UpdateMusic and IsMusicStopped
    // look at.
    music.Clear();
    if (name.IsEmpty()) return E_INVALIDARG;
    Sound* song = nullptr;
    const int32_t found = music.Get(name, &song, package);
    if (Failed(found)) return found;
    song->Play(loop);
    song->SetVolume(musicVolume, false);
  } else {
    if (name.IsEmpty()) return E_INVALIDARG;
    Sound* song = new (std::nothrow) Sound;
    if (!song) return E_OUTOFMEMORY;
    if (!song->OpenFile(name.Text())) {
      delete song;
      return E_FAIL;
    }
    song->Play(loop);
    song->SetVolume(musicVolume, false);
    // For a stream, Play(true) leaves the loop settings alone, so looping has to be switched on
    // separately here. Samples and module songs get theirs inside Play.
    song->SetLooping(loop);
    diskMusic = song;
  }
  musicName = name;
  return S_OK;
}

int32_t SoundManager::StopMusic(const String* name) {
  // The name is copied because musicName is cleared below and the caller may have passed a
  // reference to it.
  const String stopped = name && !name->IsEmpty() ? *name : musicName;
  if (stopped.IsEmpty()) return E_INVALIDARG;
  for (int32_t i = 0; i < music.Count(); ++i) {
    if (music.Name(i) == stopped) music.Object(i)->Stop();
  }
  FreeDiskMusic();
  musicName = String();
  return S_OK;
}

int32_t SoundManager::AddTrack(const String& file, const char* package, bool loop) {
  trackFiles.Add(file);
  trackPackages.Add(String(package));
  // There is one loop flag for the whole playlist, so the last track added decides it.
  playlistLoop = loop ? 1 : 0;
  return S_OK;
}

int32_t SoundManager::PlayTrack(int index, bool force) {
  if (trackFiles.Count() == 0) return E_FAIL;
  playlistActive = 1;
  // This is also how the list wraps: with three tracks, NextTrack at index 2 asks for 3 and gets
  // 0.
  if (index < 0 || index >= trackFiles.Count()) index = 0;
  trackIndex = index;
  const String& package = trackPackages[index];
  return PlayMusic(trackFiles[index], package.IsEmpty() ? nullptr : package.Text(), playlistLoop != 0, force);
}

int32_t SoundManager::SelectTrack(int index) { return PlayTrack(index, false); }

int32_t SoundManager::NextTrack() {
  trackFinished = 0;
  // Forced, so a track that follows itself (a playlist of one) starts again instead of staying silent.
  return PlayTrack(trackIndex + 1, true);
}

int32_t SoundManager::StopTrack() {
  if (trackIndex < 0 || trackIndex >= trackFiles.Count()) return E_FAIL;
  // Left active, the playlist could take the stopped song for a finished one at the next
  // UpdateMusic and start the following track.
  playlistActive = 0;
  return StopMusic(&trackFiles[trackIndex]);
}

int32_t SoundManager::UpdateMusic(bool force) {
  // A paused song must not be mistaken for a finished one, so nothing advances until ResumeAll.
  if (paused || !playlistActive) return S_FALSE;
  Sound* current = diskMusic ? diskMusic : music.Count() > 0 ? music.Object(0) : nullptr;
  if (!current) return S_FALSE;
  // The progress call is what notices a stream's end, so it comes before the playing test.
  current->GetProgress();
  if (current->IsPlaying()) return S_FALSE;
  trackFinished = 1;
  // With looping on, a song that stopped is not followed by the next track unless the caller
  // forces it.
  if (!playlistLoop || force) return NextTrack();
  return S_FALSE;
}

bool SoundManager::IsMusicStopped() {
  if (diskMusic) {
    diskMusic->GetProgress();
    if (diskMusic->IsPlaying()) return false;
  }
  if (music.Count() > 0) {
    Sound* cached = music.Object(0);
    cached->GetProgress();
    if (cached->IsPlaying()) return false;
  }
  return true;
}

int32_t SoundManager::GetTrackIndex(int* index) const {
  if (!index) return E_POINTER;
  *index = trackIndex;
  return S_OK;
}

int32_t SoundManager::GetTrackCount(int* count) const {
  if (!count) return E_POINTER;
  *count = trackFiles.Count();
  return S_OK;
}

int32_t SoundManager::GetTrackName(String* name) const {
  if (!name || trackIndex < 0 || trackIndex >= trackFiles.Count()) return E_POINTER;
  *name = trackFiles[trackIndex];
  return S_OK;
}

int32_t SoundManager::SetMusicPosition(float fraction, int index) {
  if (diskMusic) diskMusic->SetModulePosition(fraction);
  // The index selects an entry of the music cache; -1 moves only the disk song, and the result is
  // then S_FALSE.
  if (index < 0 || index >= music.Count()) return S_FALSE;
  music.Object(index)->SetModulePosition(fraction);
  return S_OK;
}

int32_t SoundManager::GetSpectrum(const float** values, int* count, float* scale, float* topFrequency) {
  if (!values && !count && !scale && !topFrequency) {
    if (!IsSpectrumActive()) return S_FALSE;
    SetSpectrumActive(false);
    return S_OK;
  }
  if (!IsSpectrumActive() && !SetSpectrumActive(true)) return E_FAIL;
  // The leading :: picks the library's function, which this method's own name would otherwise
  // hide.
  const float* spectrum = ::GetSpectrum();
  if (!spectrum) return E_FAIL;
  if (values) *values = spectrum;
  if (count) *count = kSpectrumBins;
  if (scale) *scale = 1.0f;
  // Half the output rate is the highest frequency sampled sound can hold: 44100 Hz gives 22050.
  if (topFrequency) *topFrequency = static_cast<float>(GetSoundOutputRate()) / 2.0f;
  return S_OK;
}

int32_t SoundManager::PauseAll() {
  // Cached effects can sound on their own channels through PlayCached, so they are paused along
  // with the copies.
  for (int32_t i = 0; i < effects.Count(); ++i) effects.Object(i)->Pause();
  for (int32_t i = 0; i < music.Count(); ++i) music.Object(i)->Pause();
  for (Sound* copy : playing) copy->Pause();
  if (diskMusic) diskMusic->Pause();
  paused = 1;
  return S_OK;
}

int32_t SoundManager::ResumeAll() {
  for (int32_t i = 0; i < effects.Count(); ++i) effects.Object(i)->Resume();
  for (int32_t i = 0; i < music.Count(); ++i) music.Object(i)->Resume();
  for (Sound* copy : playing) copy->Resume();
  if (diskMusic) diskMusic->Resume();
  paused = 0;
  return S_OK;
}

int32_t SoundManager::SetSfxVolume(int percent) {
  SetEffectsMasterVolume(percent * kFullSoundVolume / 100);
  // The value is kept for PlayCached and for a later Init.
  effectsVolume = percent;
  return S_OK;
}

int32_t SoundManager::SetMusicVolume(int percent) {
  if (diskMusic) diskMusic->SetVolume(percent, false);
  for (int32_t i = 0; i < music.Count(); ++i) music.Object(i)->SetVolume(percent, false);
  // Songs started later take their volume from here.
  musicVolume = percent;
  return S_OK;
}
