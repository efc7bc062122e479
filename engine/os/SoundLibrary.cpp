// The sound library over SDL2 audio: start and stop, guarded calls, and the objects the mixer plays.
#include "engine/os/SoundLibrary.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/Result.h"
#include "engine/os/FileIO.h"
#include "engine/os/Mixer.h"

namespace {

// Whole state of the library. The audio callback and every call share one lock, taken once per call
// and once per device buffer, never per sample.
struct SoundSystem {
  // Recursive, so a thread that already holds it can make another guarded call without blocking on
  // itself.
  std::recursive_mutex lock;
  // Read once by StartSoundLibrary; SetSoundOutput refuses changes while the library runs, so it
  // describes the running output until the library closes.
  SoundOutput output = SoundOutput::Device;
  // 0 leaves the choice to BufferFrames, which then uses 1024 frames.
  int bufferMilliseconds = 0;
  bool started = false;
  // 0 when no device is open, which is also the case while the library runs with
  // SoundOutput::None.
  SDL_AudioDeviceID device = 0;
  Mixer mixer;
  // GetSoundDriverName hands out a pointer into this string, which a later start may overwrite.
  std::string driverName;
  // Result buffer of GetSpectrum, kept here so that the returned pointer outlives the call.
  std::array<float, kSpectrumBins> spectrum{};
  // The three maps own the objects, and the raw pointer used as key is the handle callers hold. A
  // handle can thus be looked up without being dereferenced. CloseSoundLibrary leaves the maps
  // alone, so loaded objects outlast a restart.
  std::unordered_map<SoundSample*, std::unique_ptr<SoundSample>> samples;
  std::unordered_map<SoundStream*, std::unique_ptr<SoundStream>> streams;
  std::unordered_map<ModuleSong*, std::unique_ptr<ModuleSong>> songs;
};

// Built on first use and never destroyed, so objects freed during static destruction still find it.
SoundSystem& System() {
  // The language makes this first construction happen once even when threads race to it.
  static SoundSystem* system = new SoundSystem;
  return *system;
}

// Runs a call under the lock; an exception inside it is a failed call with the fallback result.
template <typename Result, typename Body>
Result Guarded(const char* call, Result fallback, Body&& body) {
  // The body receives the system by reference and must not keep the lock waiting on slow work,
  // because the audio callback needs the same lock. The fallback also fixes the type of the
  // result, which is why callers cast their null pointers.
  try {
    std::lock_guard<std::recursive_mutex> hold(System().lock);
    return body(System());
  } catch (const std::exception& error) {
    EngineLog("Sound library: %s failed (%s).\n", call, error.what());
  } catch (...) {
    EngineLog("Sound library: %s failed.\n", call);
  }
  return fallback;
}

// Runs slow work (decoding, file reads) outside the lock, so the audio callback never waits for it;
// an exception inside it is a failed call as under `Guarded`.
template <typename Result, typename Body>
Result Outside(const char* call, Result fallback, Body&& body) {
  try {
    // The body gets no access to the system, since nothing here protects it. Callers check
    // `started` again under the lock before they store the result.
    return body();
  } catch (const std::exception& error) {
    EngineLog("Sound library: %s failed (%s).\n", call, error.what());
  } catch (...) {
    EngineLog("Sound library: %s failed.\n", call);
  }
  return fallback;
}

// Null, unknown and already erased handles give null without being dereferenced. The answer holds
// only while the caller keeps the lock.
SoundSample* FindSample(SoundSystem& system, SoundSample* sample) {
  return sample && system.samples.count(sample) ? sample : nullptr;
}
SoundStream* FindStream(SoundSystem& system, SoundStream* stream) {
  return stream && system.streams.count(stream) ? stream : nullptr;
}
ModuleSong* FindSong(SoundSystem& system, ModuleSong* song) {
  // The module is looked at only after the handle has been found in the map; a song whose module
  // is gone counts as unknown.
  return song && system.songs.count(song) && song->module ? song : nullptr;
}
MixerChannel* FindChannel(SoundSystem& system, int channel) {
  // Gives null while the library is stopped, so channel calls fail between a close and the next
  // start. The channel number itself is judged by the mixer.
  return system.started ? system.mixer.Channel(channel) : nullptr;
}

// Runs on SDL's audio thread and fills the whole buffer, either with the mix or with silence.
void AudioCallback(void*, Uint8* bytes, int length) {
  float* out = reinterpret_cast<float*>(bytes);
  // A frame is two floats, 8 bytes, so a buffer of 8192 bytes holds 1024 frames.
  const int frames = length / static_cast<int>(2 * sizeof(float));
  try {
    std::lock_guard<std::recursive_mutex> hold(System().lock);
    System().mixer.Render(out, frames);
  } catch (...) {
    // An exception must not escape into SDL's C code. Zero bytes are 0.0 as floats, so this buffer
    // plays as silence.
    std::memset(bytes, 0, static_cast<size_t>(length));
  }
}

// Device buffer in frames: a power of two near the asked time, within what SDL handles well.
Uint16 BufferFrames(int rate, int milliseconds) {
  if (milliseconds <= 0) return 1024;
  const long wanted = static_cast<long>(rate) * milliseconds / 1000;
  // Doubles from 256 until the wanted time fits or 8192 is reached. At 48000 Hz, 20 ms are 960
  // frames and give 1024; at 44100 Hz, 50 ms are 2205 frames and give 4096.
  Uint16 frames = 256;
  while (frames < 8192 && frames < wanted) frames = static_cast<Uint16>(frames * 2);
  return frames;
}

// Only the name is lowered, so the extension must be passed in lower case: "THEME.OGG" matches
// ".ogg".
bool EndsWith(const char* name, const char* extension) {
  const size_t nameLength = std::strlen(name);
  const size_t extensionLength = std::strlen(extension);
  if (nameLength < extensionLength) return false;
  const char* tail = name + nameLength - extensionLength;
  for (size_t i = 0; i < extensionLength; ++i) {
    // The cast matters because tolower is undefined for negative values, which bytes of non-ASCII
    // names can be where char is signed.
    if (std::tolower(static_cast<unsigned char>(tail[i])) != extension[i]) return false;
  }
  return true;
}

// Registers a new module with the mixer; a module arriving after the library closed is destroyed.
ModuleSong* AdoptSong(openmpt_module* module) {
  // Lets the loaders pass on a failed creation without a check of their own.
  if (!module) return nullptr;
  ModuleSong* adopted =
      Guarded("AdoptSong", static_cast<ModuleSong*>(nullptr), [&](SoundSystem& system) -> ModuleSong* {
        if (!system.started) return nullptr;
        auto song = std::make_unique<ModuleSong>();
        song->module = module;
        // -1 repeats without end, so a new song loops until SetModuleSongLooping says otherwise.
        openmpt_module_set_repeat_count(module, -1);
        // The raw pointer is taken before the move, which leaves `song` empty.
        ModuleSong* handle = song.get();
        system.songs.emplace(handle, std::move(song));
        system.mixer.AddSong(handle);
        return handle;
      });
  // Destroyed here, outside the lock, when the library was closed while the module was being
  // created.
  if (!adopted) openmpt_module_destroy(module);
  return adopted;
}

openmpt_module* CreateModule(const void* bytes, size_t count) {
  int error = 0;
  const char* message = nullptr;
  // libopenmpt reports problems through `message`, a string it allocates and that must be released
  // with its own function. Its log output is silenced, so the line below is what reaches our log.
  openmpt_module* module = openmpt_module_create_from_memory2(
      bytes, count, openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr, &error, &message, nullptr);
  if (!module) EngineLog("Module song refused: %s.\n", message ? message : "not a module");
  if (message) openmpt_free_string(message);
  return module;
}

}  // namespace

// Judges by the ending alone and does not open the file. A null name and an ending not listed here
// both give Unknown.
SoundFormat SoundFormatFromName(const char* name) {
  if (!name) return SoundFormat::Unknown;
  if (EndsWith(name, ".wav")) return SoundFormat::Wav;
  if (EndsWith(name, ".ogg")) return SoundFormat::OggVorbis;
  if (EndsWith(name, ".mp3")) return SoundFormat::Mp3;
  if (EndsWith(name, ".wma")) return SoundFormat::Wma;
  return SoundFormat::Unknown;
}

float GetSoundLibraryVersion() { return kSoundLibraryVersion; }

bool SetSoundOutput(SoundOutput output) {
  return Guarded("SetSoundOutput", false, [&](SoundSystem& system) {
    // Refused while running, because the device has already been opened, or left out, according to
    // the earlier choice.
    if (system.started) return false;
    system.output = output;
    return true;
  });
}

bool SetSoundBufferSize(int milliseconds) {
  return Guarded("SetSoundBufferSize", false, [&](SoundSystem& system) {
    // Takes effect at the next start, when the device buffer is sized. 0 is valid and selects the
    // default size.
    if (system.started || milliseconds < 0) return false;
    system.bufferMilliseconds = milliseconds;
    return true;
  });
}

int GetSoundBufferSize() {
  return Guarded("GetSoundBufferSize", 0, [](SoundSystem& system) { return system.bufferMilliseconds; });
}

// Starts in three steps: settings are copied and the mixer configured under the lock, the device
// is opened without it, and the result is stored under it again.
bool StartSoundLibrary(int rate, int channelCount) {
  // A restart closes the old device first. This comes before the arguments are checked, so a call
  // with a bad rate also leaves the library closed.
  if (IsSoundLibraryStarted()) CloseSoundLibrary();
  if (rate < 8000 || rate > 192000 || channelCount < 1) {
    EngineLog("Sound library: cannot start at %d Hz with %d channels.\n", rate, channelCount);
    return false;
  }
  SoundOutput output = SoundOutput::None;
  int bufferMilliseconds = 0;
  Guarded("StartSoundLibrary", false, [&](SoundSystem& system) {
    output = system.output;
    bufferMilliseconds = system.bufferMilliseconds;
    // Done before a device exists, so the first callback meets a configured mixer. A request above
    // kMaxSoundChannels is cut to that number rather than refused.
    system.mixer.Configure(rate, std::min(channelCount, kMaxSoundChannels));
    return true;
  });
  SDL_AudioDeviceID device = 0;
  std::string driverName = "none";
  if (output == SoundOutput::Device) {
    // The device is opened outside the lock: its thread takes the lock in the callback.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      EngineLog("Sound library: no audio (%s).\n", SDL_GetError());
      return false;
    }
    SDL_AudioSpec wanted{};
    SDL_AudioSpec obtained{};
    // The callback depends on this exact layout: interleaved stereo floats at the mixer's rate.
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = BufferFrames(rate, bufferMilliseconds);
    wanted.callback = AudioCallback;
    // The final 0 allows no changes to the format, so SDL converts for the hardware itself and the
    // callback still gets what was asked for. That is why `obtained` is not examined.
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
      EngineLog("Sound library: cannot open the audio device (%s).\n", SDL_GetError());
      // Balances the SDL_InitSubSystem above, which SDL counts; CloseSoundLibrary does the same
      // for a device that did open.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    driverName = driver ? driver : "unknown";
  }
  Guarded("StartSoundLibrary", false, [&](SoundSystem& system) {
    system.device = device;
    system.driverName = driverName;
    system.started = true;
    return true;
  });
  // SDL opens devices paused. Playback is released only now, after `started` and the device are
  // stored.
  if (device != 0) SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseSoundLibrary() {
  SDL_AudioDeviceID device = Guarded("CloseSoundLibrary", SDL_AudioDeviceID{0}, [](SoundSystem& system) {
    // The device is taken out of the state under the lock, so a second close finds 0 and does not
    // close it twice.
    SDL_AudioDeviceID open = system.device;
    system.device = 0;
    return open;
  });
  // Closing joins the audio thread, which may be waiting for the lock: so it happens outside it.
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  Guarded("CloseSoundLibrary", false, [](SoundSystem& system) {
    // By now the device no longer calls back, so the channels are stopped with nothing rendering
    // to a device. Samples, streams and songs stay registered and keep their handles.
    system.mixer.StopAll();
    system.started = false;
    return true;
  });
}

bool IsSoundLibraryStarted() {
  return Guarded("IsSoundLibraryStarted", false, [](SoundSystem& system) { return system.started; });
}

int GetSoundDriver() {
  // There is a single driver, number 0, while the library runs; -1 stands for none.
  return Guarded("GetSoundDriver", -1, [](SoundSystem& system) { return system.started ? 0 : -1; });
}

const char* GetSoundDriverName(int driver) {
  // The pointer leads into the system's own string, so a caller that needs the name beyond a
  // restart must copy it.
  return Guarded("GetSoundDriverName", static_cast<const char*>(""),
                 [&](SoundSystem& system) { return system.started && driver == 0 ? system.driverName.c_str() : ""; });
}

int GetSoundOutputRate() {
  return Guarded("GetSoundOutputRate", 0, [](SoundSystem& system) { return system.started ? system.mixer.Rate() : 0; });
}

int GetSoundMaxChannels() {
  return Guarded("GetSoundMaxChannels", 0,
                 [](SoundSystem& system) { return system.started ? system.mixer.ChannelCount() : 0; });
}

int GetSoundSampleCount() {
  // Counts loaded samples, whether or not they are playing and also while the library is closed.
  return Guarded("GetSoundSampleCount", 0, [](SoundSystem& system) { return static_cast<int>(system.samples.size()); });
}

int RenderSoundOutput(float* stereoFrames, int frameCount) {
  return Guarded("RenderSoundOutput", 0, [&](SoundSystem& system) {
    // Only for SoundOutput::None, where no device pulls the mix. With a device, a second reader
    // would take frames away from the callback. The buffer must hold two floats per frame.
    if (!system.started || system.output != SoundOutput::None || !stereoFrames || frameCount <= 0) return 0;
    system.mixer.Render(stereoFrames, frameCount);
    return frameCount;
  });
}

// Decodes into an object nobody else can see yet, without the lock, and registers it under the
// lock afterwards. A long decode thus does not hold up the audio callback.
SoundSample* LoadSoundSample(SoundFormat format, const void* bytes, size_t count) {
  if (!bytes || count == 0 || !IsSoundLibraryStarted()) return nullptr;
  std::unique_ptr<SoundSample> decoded =
      Outside("LoadSoundSample", std::unique_ptr<SoundSample>(), [&]() -> std::unique_ptr<SoundSample> {
        auto sample = std::make_unique<SoundSample>();
        const auto* data = static_cast<const uint8_t*>(bytes);
        bool ok = false;
        switch (format) {
          case SoundFormat::Wav:
            ok = DecodeWav(data, count, sample->sound);
            break;
          case SoundFormat::OggVorbis:
            ok = DecodeOggVorbis(data, count, sample->sound);
            break;
          case SoundFormat::Mp3:
            ok = DecodeMp3(data, count, sample->sound);
            break;
          case SoundFormat::Wma:
            EngineLog("WMA sound refused: WMA is not decoded.\n");
            break;
          case SoundFormat::Unknown:
            EngineLog("Sound refused: unknown encoding.\n");
            break;
        }
        // A failed decode returns null, and the local sample is destroyed with whatever it held.
        return ok ? std::move(sample) : nullptr;
      });
  if (!decoded) return nullptr;
  return Guarded("LoadSoundSample", static_cast<SoundSample*>(nullptr), [&](SoundSystem& system) -> SoundSample* {
    // The library may have been closed during the decode; the sample is then dropped when
    // `decoded` goes out of scope.
    if (!system.started) return nullptr;
    // Read before the move, after which `decoded` no longer points to the sample.
    SoundSample* handle = decoded.get();
    system.samples.emplace(handle, std::move(decoded));
    return handle;
  });
}

void FreeSoundSample(SoundSample* sample) {
  Guarded("FreeSoundSample", false, [&](SoundSystem& system) {
    if (!FindSample(system, sample)) return false;
    // The mixer must let go of the sample before the map destroys it, or a channel could go on
    // reading freed frames. Both steps share one hold of the lock, so no buffer is rendered
    // between them.
    system.mixer.ForgetSample(sample);
    system.samples.erase(sample);
    return true;
  });
}

bool SetSampleLoopMode(SoundSample* sample, SoundLoopMode mode) {
  return Guarded("SetSampleLoopMode", false, [&](SoundSystem& system) {
    if (!FindSample(system, sample)) return false;
    // Sets the sample's own mode; the mode of a single channel is set through SetChannelLoopMode.
    sample->loopMode = mode;
    return true;
  });
}

int GetSampleRate(SoundSample* sample) {
  return Guarded("GetSampleRate", 0,
                 [&](SoundSystem& system) { return FindSample(system, sample) ? sample->sound.rate : 0; });
}

uint32_t GetSampleLength(SoundSample* sample) {
  return Guarded("GetSampleLength", uint32_t{0}, [&](SoundSystem& system) {
    // In frames, not values or bytes: 48000 stereo values are 24000 frames.
    return FindSample(system, sample) ? static_cast<uint32_t>(sample->sound.FrameCount()) : 0u;
  });
}

int PlaySample(SoundSample* sample) {
  return Guarded("PlaySample", -1, [&](SoundSystem& system) {
    // Samples outlast a close, so a known handle is not enough and `started` is tested as well.
    if (!system.started || !FindSample(system, sample)) return -1;
    return system.mixer.PlaySample(sample);
  });
}

bool StopChannel(int channel) {
  return Guarded("StopChannel", false, [&](SoundSystem& system) {
    if (!FindChannel(system, channel)) return false;
    system.mixer.StopChannel(channel);
    return true;
  });
}

bool SetChannelPaused(int channel, bool paused) {
  return Guarded("SetChannelPaused", false, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    if (!found) return false;
    // Only sets the flag; the position is not touched here.
    found->paused = paused;
    return true;
  });
}

bool SetChannelLoopMode(int channel, SoundLoopMode mode) {
  return Guarded("SetChannelLoopMode", false, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    if (!found) return false;
    found->loopMode = mode;
    return true;
  });
}

SoundLoopMode GetChannelLoopMode(int channel) {
  return Guarded("GetChannelLoopMode", SoundLoopMode::Off, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    return found ? found->loopMode : SoundLoopMode::Off;
  });
}

bool SetChannelVolume(int channel, int volume) {
  return Guarded("SetChannelVolume", false, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    if (!found) return false;
    // Values out of range are pulled to the nearest end and still count as success, so -5 is
    // stored as 0.
    found->volume = std::clamp(volume, 0, kFullSoundVolume);
    return true;
  });
}

int GetChannelVolume(int channel) {
  return Guarded("GetChannelVolume", 0, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    return found ? found->volume : 0;
  });
}

bool SetChannelPan(int channel, int pan) {
  return Guarded("SetChannelPan", false, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    if (!found) return false;
    // Kept between 0 and 255; a pan of 300 is stored as 255.
    found->pan = std::clamp(pan, 0, 255);
    return true;
  });
}

int GetChannelPan(int channel) {
  return Guarded("GetChannelPan", 0, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    return found ? found->pan : 0;
  });
}

bool IsChannelPlaying(int channel) {
  return Guarded("IsChannelPlaying", false, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    return found && found->active;
  });
}

SoundSample* GetChannelSample(int channel) {
  return Guarded("GetChannelSample", static_cast<SoundSample*>(nullptr), [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    return found ? found->sample : nullptr;
  });
}

uint32_t GetChannelPosition(int channel) {
  return Guarded("GetChannelPosition", uint32_t{0}, [&](SoundSystem& system) {
    MixerChannel* found = FindChannel(system, channel);
    if (!found) return 0u;
    // The position is a fixed-point number with the frame in the upper 32 bits and the fraction
    // below, so 0x0000000A80000000, which is 10.5, gives frame 10.
    uint64_t position = found->position >> 32;
    // A channel that plays a stream reports the stream's own count of played frames instead.
    if (found->stream) position = found->stream->playedFrames;
    // Stops at the largest 32-bit value rather than wrapping back to a small one.
    return static_cast<uint32_t>(std::min<uint64_t>(position, UINT32_MAX));
  });
}

bool SetEffectsMasterVolume(int volume) {
  return Guarded("SetEffectsMasterVolume", false, [&](SoundSystem& system) {
    // Can be set only while the library runs, whereas GetEffectsMasterVolume also answers when it
    // is closed.
    if (!system.started) return false;
    system.mixer.effectsVolume = std::clamp(volume, 0, kFullSoundVolume);
    return true;
  });
}

int GetEffectsMasterVolume() {
  return Guarded("GetEffectsMasterVolume", 0, [](SoundSystem& system) { return system.mixer.effectsVolume; });
}

bool SetSpectrumActive(bool active) {
  return Guarded("SetSpectrumActive", false, [&](SoundSystem& system) {
    if (!system.started) return false;
    system.mixer.spectrumActive = active;
    return true;
  });
}

bool IsSpectrumActive() {
  return Guarded("IsSpectrumActive", false,
                 [](SoundSystem& system) { return system.started && system.mixer.spectrumActive; });
}

const float* GetSpectrum() {
  return Guarded("GetSpectrum", static_cast<const float*>(nullptr), [](SoundSystem& system) -> const float* {
    // Null until SetSpectrumActive has switched the analysis on.
    if (!system.started || !system.mixer.spectrumActive) return nullptr;
    // Computed anew on each call into the one shared array, so an earlier pointer stays valid but
    // shows the newer values.
    system.mixer.ComputeSpectrum(system.spectrum.data());
    return system.spectrum.data();
  });
}

// The name's ending picks the decoder, and opening happens outside the lock because it reads the
// file; for MP3 it even scans the whole of it. WAV files end in the default case and are refused.
SoundStream* OpenSoundStream(const char* path) {
  if (!path || !IsSoundLibraryStarted()) return nullptr;
  std::unique_ptr<StreamDecoder> decoder =
      Outside("OpenSoundStream", std::unique_ptr<StreamDecoder>(), [&]() -> std::unique_ptr<StreamDecoder> {
        switch (SoundFormatFromName(path)) {
          case SoundFormat::OggVorbis:
            return OpenOggVorbisStream(path);
          case SoundFormat::Mp3:
            return OpenMp3Stream(path);
          case SoundFormat::Wma:
            EngineLog("WMA stream \"%s\" refused: WMA is not decoded.\n", path);
            return nullptr;
          default:
            EngineLog("Stream \"%s\" refused: only Ogg Vorbis and MP3 files are streamed.\n", path);
            return nullptr;
        }
      });
  if (!decoder) return nullptr;
  return Guarded("OpenSoundStream", static_cast<SoundStream*>(nullptr), [&](SoundSystem& system) -> SoundStream* {
    // If the library closed in the meantime, `decoder` is still owned by this function and closes
    // its file on return.
    if (!system.started) return nullptr;
    auto stream = std::make_unique<SoundStream>();
    stream->decoder = std::move(decoder);
    SoundStream* handle = stream.get();
    system.streams.emplace(handle, std::move(stream));
    return handle;
  });
}

bool CloseSoundStream(SoundStream* stream) {
  return Guarded("CloseSoundStream", false, [&](SoundSystem& system) {
    if (!FindStream(system, stream)) return false;
    // Same order as for samples: the mixer drops the stream first, since destroying it also
    // destroys the decoder a channel may be reading from.
    system.mixer.ForgetStream(stream);
    system.streams.erase(stream);
    return true;
  });
}

int PlaySoundStream(SoundStream* stream) {
  return Guarded("PlaySoundStream", -1, [&](SoundSystem& system) {
    if (!system.started || !FindStream(system, stream)) return -1;
    return system.mixer.PlayStream(stream);
  });
}

bool StopSoundStream(SoundStream* stream) {
  return Guarded("StopSoundStream", false, [&](SoundSystem& system) {
    // Does not ask for a running library, so a stream can also be stopped after a close.
    if (!FindStream(system, stream)) return false;
    system.mixer.StopStream(stream);
    return true;
  });
}

bool SetStreamLoopCount(SoundStream* stream, int count) {
  return Guarded("SetStreamLoopCount", false, [&](SoundSystem& system) {
    // -1 is the only negative count accepted; anything lower fails and leaves the old count in
    // place.
    if (!FindStream(system, stream) || count < -1) return false;
    stream->loopCount = count;
    return true;
  });
}

bool SetStreamLoopMode(SoundStream* stream, SoundLoopMode mode) {
  return Guarded("SetStreamLoopMode", false, [&](SoundSystem& system) {
    if (!FindStream(system, stream)) return false;
    stream->loopMode = mode;
    return true;
  });
}

bool IsSoundStreamPlaying(SoundStream* stream) {
  // A stream counts as playing as long as it holds a channel. SetChannelPaused does not take the
  // channel away, so a paused stream still gives true.
  return Guarded("IsSoundStreamPlaying", false,
                 [&](SoundSystem& system) { return FindStream(system, stream) && stream->channel >= 0; });
}

int GetStreamLengthMs(SoundStream* stream) {
  return Guarded("GetStreamLengthMs", 0, [&](SoundSystem& system) {
    if (!FindStream(system, stream) || stream->decoder->Rate() <= 0) return 0;
    // Multiplied before dividing, so parts of a second are kept: 441000 frames at 44100 Hz give
    // 10000 ms. A length the decoder does not know is 0 and gives 0 ms.
    const uint64_t ms = stream->decoder->LengthFrames() * 1000 / static_cast<uint64_t>(stream->decoder->Rate());
    return static_cast<int>(std::min<uint64_t>(ms, INT32_MAX));
  });
}

int GetStreamTime(SoundStream* stream) {
  return Guarded("GetStreamTime", 0, [&](SoundSystem& system) {
    if (!FindStream(system, stream) || stream->finished || stream->decoder->Rate() <= 0) return 0;
    // Brings `currentPassStart` up to date first, since the time is measured from the start of the
    // current pass and not from the first play.
    Mixer::UpdateStreamPass(*stream);
    const uint64_t frames = stream->playedFrames - stream->currentPassStart;
    // With 500000 frames played and a pass that began at 441000, 59000 frames remain, which is
    // 1337 ms at 44100 Hz.
    const uint64_t ms = frames * 1000 / static_cast<uint64_t>(stream->decoder->Rate());
    return static_cast<int>(std::min<uint64_t>(ms, INT32_MAX));
  });
}

ModuleSong* LoadModuleSong(const void* bytes, size_t count) {
  if (!bytes || count == 0 || !IsSoundLibraryStarted()) return nullptr;
  // The module is built without the lock and handed to AdoptSong, which registers it or destroys
  // it.
  return AdoptSong(
      Outside("LoadModuleSong", static_cast<openmpt_module*>(nullptr), [&] { return CreateModule(bytes, count); }));
}

ModuleSong* LoadModuleSongFile(const char* path) {
  if (!path || !IsSoundLibraryStarted()) return nullptr;
  openmpt_module* module =
      Outside("LoadModuleSongFile", static_cast<openmpt_module*>(nullptr), [&]() -> openmpt_module* {
        struct stat info;
        if (stat(path, &info) != 0) {
          EngineLog("Module song \"%s\" cannot be opened.\n", path);
          return nullptr;
        }
        // Songs are small; a file this large is not one, and is not read into memory.
        constexpr off_t kMaxSongBytes = off_t{64} << 20;
        // The size is tested before reading, so an oversized file costs no memory; an empty file
        // is refused as well.
        if (info.st_size <= 0 || info.st_size > kMaxSongBytes) {
          EngineLog("Module song \"%s\" refused: %lld bytes.\n", path, static_cast<long long>(info.st_size));
          return nullptr;
        }
        std::vector<uint8_t> bytes;
        // The size is tested again on what was really read, because the file can change between
        // stat and the read.
        if (ReadWholeFile(path, bytes) != S_OK || bytes.empty() || bytes.size() > size_t(kMaxSongBytes)) {
          EngineLog("Module song \"%s\" cannot be read.\n", path);
          return nullptr;
        }
        // libopenmpt does not need the bytes once the module is built, so the vector may end with
        // this block.
        return CreateModule(bytes.data(), bytes.size());
      });
  return AdoptSong(module);
}

bool PlayModuleSong(ModuleSong* song) {
  return Guarded("PlayModuleSong", false, [&](SoundSystem& system) {
    if (!system.started || !FindSong(system, song)) return false;
    // Each play starts from the beginning, also for a song that is paused or already playing.
    openmpt_module_set_position_seconds(song->module, 0.0);
    song->playing = true;
    song->paused = false;
    return true;
  });
}

bool StopModuleSong(ModuleSong* song) {
  return Guarded("StopModuleSong", false, [&](SoundSystem& system) {
    if (!FindSong(system, song)) return false;
    // Clears only the flag. The position stays where it was, but PlayModuleSong rewinds, so
    // SetModuleSongPaused is the call for continuing later.
    song->playing = false;
    return true;
  });
}

bool FreeModuleSong(ModuleSong* song) {
  return Guarded("FreeModuleSong", false, [&](SoundSystem& system) {
    if (!FindSong(system, song)) return false;
    // The mixer lets go first, then the module is destroyed, then the entry that owns the song.
    // The lock is held throughout, so the callback cannot render a half-freed song.
    system.mixer.RemoveSong(song);
    openmpt_module_destroy(song->module);
    // Cleared before the song itself is erased, so the destroyed module is no longer reachable
    // through it.
    song->module = nullptr;
    system.songs.erase(song);
    return true;
  });
}

bool SetModuleSongPaused(ModuleSong* song, bool paused) {
  return Guarded("SetModuleSongPaused", false, [&](SoundSystem& system) {
    if (!FindSong(system, song)) return false;
    song->paused = paused;
    return true;
  });
}

bool SetModuleSongLooping(ModuleSong* song, bool looping) {
  return Guarded("SetModuleSongLooping", false, [&](SoundSystem& system) {
    if (!FindSong(system, song)) return false;
    song->looping = looping;
    // In libopenmpt -1 repeats without end and 0 plays once. The flag and the repeat count are set
    // together so that the mixer and the module agree.
    return openmpt_module_set_repeat_count(song->module, looping ? -1 : 0) != 0;
  });
}

bool SetModuleSongVolume(ModuleSong* song, int volume) {
  return Guarded("SetModuleSongVolume", false, [&](SoundSystem& system) {
    if (!FindSong(system, song)) return false;
    song->volume = std::clamp(volume, 0, kFullSoundVolume);
    return true;
  });
}

bool IsModuleSongFinished(ModuleSong* song) {
  // An unknown or freed song counts as finished, and so does a failed call, so code that waits for
  // the end does not wait forever. A paused song is not finished, because `playing` stays set.
  return Guarded("IsModuleSongFinished", true,
                 [&](SoundSystem& system) { return !FindSong(system, song) || !song->playing; });
}

bool SetModuleSongOrder(ModuleSong* song, int order) {
  return Guarded("SetModuleSongOrder", false, [&](SoundSystem& system) {
    // Orders count from 0, so a song with 20 of them accepts 0 to 19.
    if (!FindSong(system, song) || order < 0 || order >= openmpt_module_get_num_orders(song->module)) return false;
    // Jumps to the first row of that order; whether the song is playing or paused does not change.
    openmpt_module_set_position_order_row(song->module, order, 0);
    return true;
  });
}

int GetModuleSongOrderCount(ModuleSong* song) {
  return Guarded("GetModuleSongOrderCount", 0, [&](SoundSystem& system) {
    return FindSong(system, song) ? static_cast<int>(openmpt_module_get_num_orders(song->module)) : 0;
  });
}

int GetModuleSongChannelCount(ModuleSong* song) {
  return Guarded("GetModuleSongChannelCount", 0, [&](SoundSystem& system) {
    return FindSong(system, song) ? static_cast<int>(openmpt_module_get_num_channels(song->module)) : 0;
  });
}

int GetModuleSongPatternLength(ModuleSong* song, int order) {
  return Guarded("GetModuleSongPatternLength", 0, [&](SoundSystem& system) {
    if (!FindSong(system, song) || order < 0 || order >= openmpt_module_get_num_orders(song->module)) return 0;
    // An order is a place in the play list that names a pattern, and several orders may name the
    // same one. An entry can also be a marker instead of a pattern; the range check below turns
    // that into 0 rows.
    const int32_t pattern = openmpt_module_get_order_pattern(song->module, order);
    if (pattern < 0 || pattern >= openmpt_module_get_num_patterns(song->module)) return 0;
    return static_cast<int>(openmpt_module_get_pattern_num_rows(song->module, pattern));
  });
}

int GetModuleSongSpeed(ModuleSong* song) {
  return Guarded("GetModuleSongSpeed", 0, [&](SoundSystem& system) {
    // The value at the current position, which effects in the song can change as it plays.
    return FindSong(system, song) ? static_cast<int>(openmpt_module_get_current_speed(song->module)) : 0;
  });
}

int GetModuleSongBpm(ModuleSong* song) {
  return Guarded("GetModuleSongBpm", 0, [&](SoundSystem& system) {
    return FindSong(system, song) ? static_cast<int>(openmpt_module_get_current_tempo(song->module)) : 0;
  });
}

int GetModuleSongTime(ModuleSong* song) {
  return Guarded("GetModuleSongTime", 0, [&](SoundSystem& system) {
    if (!FindSong(system, song)) return 0;
    const double seconds = openmpt_module_get_position_seconds(song->module);
    // Capped at 2000000000 ms, just under the largest int, because converting a larger double
    // would be undefined. 12.3456 seconds give 12345.
    return seconds > 0.0 ? static_cast<int>(std::min(seconds * 1000.0, 2.0e9)) : 0;
  });
}
