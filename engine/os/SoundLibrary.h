// The sound library: output over SDL2, a mixer of numbered channels, samples, streams and module songs.
#pragma once

#include <cstddef>
#include <cstdint>

// A sound decoded into memory (an effect); started on a channel by `PlaySample`.
struct SoundSample;
// Music decoded from a file while it plays, a little ahead of the mixer.
struct SoundStream;
// A tracker piece rendered while it plays.
struct ModuleSong;

// Where the mixed sound goes: the audio device, or nowhere (the caller pulls frames with `RenderSoundOutput`).
enum class SoundOutput { Device, None };

// Loop mode of a sample, a channel or a stream; the numbers are those the game stores.
enum class SoundLoopMode : int { Off = 1, Normal = 2 };

// Encoding of sound bytes, told by a name's extension.
enum class SoundFormat { Unknown, Wav, OggVorbis, Mp3, Wma };

// The library's own version; `StartSoundLibrary` callers may insist on a minimum.
constexpr float kSoundLibraryVersion = 1.0f;
// Channels the game asks for.
constexpr int kDefaultSoundChannels = 64;
// Upper bound on channels whatever a stored override asks for.
constexpr int kMaxSoundChannels = 256;
// Volumes and pans of the library run 0 to 255; pan 128 is the centre.
constexpr int kFullSoundVolume = 255;
constexpr int kCentreSoundPan = 128;

// The encoding that a file name's extension names, ignoring case ("FIRE.WAV" is a WAV file).
SoundFormat SoundFormatFromName(const char* name);

// Start and stop. Every call below fails quietly (null, 0, -1 or false) when the library is not started.
float GetSoundLibraryVersion();
bool SetSoundOutput(SoundOutput output);
// Milliseconds of audio per device buffer; 0 keeps the library's own choice.
bool SetSoundBufferSize(int milliseconds);
int GetSoundBufferSize();
// Opens the output at the rate with the number of mixer channels; true when started.
bool StartSoundLibrary(int rate, int channelCount);
// Stops the output and every channel and song; loaded objects stay until their owners free them.
void CloseSoundLibrary();
bool IsSoundLibraryStarted();

// Driver facts, for the log.
int GetSoundDriver();
const char* GetSoundDriverName(int driver);
int GetSoundOutputRate();
int GetSoundMaxChannels();
int GetSoundSampleCount();

// Mixes the next frames into interleaved stereo floats (-1..1) when the output is `SoundOutput::None`;
// gives the frames rendered, 0 otherwise. Lets tests and tools drive the mixer without a device.
int RenderSoundOutput(float* stereoFrames, int frameCount);

// Samples, decoded from bytes in memory; the library keeps its own copy.
SoundSample* LoadSoundSample(SoundFormat format, const void* bytes, size_t count);
void FreeSoundSample(SoundSample* sample);
// The loop mode later starts of the sample take.
bool SetSampleLoopMode(SoundSample* sample, SoundLoopMode mode);
// The sample's own rate in Hz (0 on failure).
int GetSampleRate(SoundSample* sample);
// Length in frames.
uint32_t GetSampleLength(SoundSample* sample);

// Channels. `PlaySample` takes a free channel and gives its number, or -1 when none is free.
int PlaySample(SoundSample* sample);
bool StopChannel(int channel);
bool SetChannelPaused(int channel, bool paused);
bool SetChannelLoopMode(int channel, SoundLoopMode mode);
SoundLoopMode GetChannelLoopMode(int channel);
bool SetChannelVolume(int channel, int volume);
int GetChannelVolume(int channel);
bool SetChannelPan(int channel, int pan);
int GetChannelPan(int channel);
bool IsChannelPlaying(int channel);
// The sample the channel last started (it stays after the sample ends, until the channel is reused).
SoundSample* GetChannelSample(int channel);
// Position in the playing sample or stream, in its own frames.
uint32_t GetChannelPosition(int channel);
// Scales every channel that plays a sample (not streams, not songs); 0 to 255.
bool SetEffectsMasterVolume(int volume);
int GetEffectsMasterVolume();

// Spectrum of the output: switched on first, then read as kSpectrumBins magnitudes 0..1 from 0 Hz up
// to half the output rate. The values stay valid until the next call.
constexpr int kSpectrumBins = 512;
bool SetSpectrumActive(bool active);
bool IsSpectrumActive();
const float* GetSpectrum();

// Streams, opened from a file path (Ogg Vorbis or MP3, by extension).
SoundStream* OpenSoundStream(const char* path);
bool CloseSoundStream(SoundStream* stream);
// Starts the stream from its beginning on a free channel; gives the channel or -1.
int PlaySoundStream(SoundStream* stream);
bool StopSoundStream(SoundStream* stream);
// How many more times the stream starts over at its end in loop mode: 0 plays once, -1 for ever.
bool SetStreamLoopCount(SoundStream* stream, int count);
bool SetStreamLoopMode(SoundStream* stream, SoundLoopMode mode);
int GetStreamLengthMs(SoundStream* stream);
// True while the stream holds a channel (paused included); false once stopped or played to its end.
bool IsSoundStreamPlaying(SoundStream* stream);
// Milliseconds into the current pass: it falls back when a loop wraps, and is 0 once the stream ends.
int GetStreamTime(SoundStream* stream);

// Module songs, from bytes in memory or from a file; a new song loops.
ModuleSong* LoadModuleSong(const void* bytes, size_t count);
ModuleSong* LoadModuleSongFile(const char* path);
bool PlayModuleSong(ModuleSong* song);
bool StopModuleSong(ModuleSong* song);
bool FreeModuleSong(ModuleSong* song);
bool SetModuleSongPaused(ModuleSong* song, bool paused);
bool SetModuleSongLooping(ModuleSong* song, bool looping);
bool SetModuleSongVolume(ModuleSong* song, int volume);
// True unless the song is playing (a paused song has not finished).
bool IsModuleSongFinished(ModuleSong* song);
bool SetModuleSongOrder(ModuleSong* song, int order);
int GetModuleSongOrderCount(ModuleSong* song);
int GetModuleSongChannelCount(ModuleSong* song);
int GetModuleSongPatternLength(ModuleSong* song, int order);
int GetModuleSongSpeed(ModuleSong* song);
int GetModuleSongBpm(ModuleSong* song);
// Milliseconds since the song started.
int GetModuleSongTime(ModuleSong* song);
