// Sounds made by the tests: tones, WAV and Ogg bytes, MP3 files through lame, and a tiny four-channel module.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/os/SoundEncoders.h"

namespace soundfixtures {

// A sine of `hz` at `amplitude` (0..1 of full scale) on every channel.
inline std::vector<int16_t> Tone(size_t frames, int channels, float amplitude, int rate = 44100, float hz = 440.0f) {
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    const float value = amplitude * std::sin(6.2831853f * hz * static_cast<float>(i) / static_cast<float>(rate));
    for (int c = 0; c < channels; ++c)
      pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(value * 32767.0f);
  }
  return pcm;
}

// The same value in every frame: makes mixer levels exact.
inline std::vector<int16_t> Level(size_t frames, int channels, int16_t value) {
  return std::vector<int16_t>(frames * static_cast<size_t>(channels), value);
}

inline std::vector<uint8_t> Wav(const std::vector<int16_t>& pcm, int channels, int rate = 44100) {
  std::vector<uint8_t> bytes;
  EncodeWav(pcm.data(), pcm.size() / static_cast<size_t>(channels), channels, rate, bytes);
  return bytes;
}

inline std::vector<uint8_t> Ogg(const std::vector<int16_t>& pcm, int channels, int rate = 44100) {
  std::vector<uint8_t> bytes;
  EncodeOggVorbis(pcm.data(), pcm.size() / static_cast<size_t>(channels), channels, rate, 0.4f, bytes);
  return bytes;
}

// A private folder for files the test writes.
inline std::string FixtureFolder() {
  std::string folder = std::string(TIDEFRONT_BINARY_DIR) + "/test-home/sound-fixtures";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) ADD_FAILURE() << "cannot create " << folder << ": " << error.message();
  return folder;
}

inline std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::string path = FixtureFolder() + "/" + name;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Encodes with the lame program (a listed build dependency); empty when it is not there.
inline std::vector<uint8_t> Mp3(const std::vector<int16_t>& pcm, int channels, const std::string& name,
                                int rate = 44100) {
  const std::string wavPath = WriteFile(name + ".wav", Wav(pcm, channels, rate));
  const std::string mp3Path = FixtureFolder() + "/" + name + ".mp3";
  const std::string command = "lame --quiet -b 128 '" + wavPath + "' '" + mp3Path + "' 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  return ReadFile(mp3Path);
}

// A ProTracker module: four channels, `orders` order entries all playing pattern 0 (64 rows at the
// default speed 6 and 125 BPM), with one looped square-wave instrument struck on row 0.
inline std::vector<uint8_t> Module(int orders = 2) {
  std::vector<uint8_t> bytes(20, 0);
  const char* title = "test song";
  std::copy(title, title + 9, bytes.begin());
  constexpr int kSampleWords = 32;
  for (int sample = 0; sample < 31; ++sample) {
    uint8_t header[30] = {};
    if (sample == 0) {
      header[22] = 0;
      header[23] = kSampleWords;
      header[25] = 64;
      header[29] = kSampleWords;
    }
    bytes.insert(bytes.end(), header, header + 30);
  }
  bytes.push_back(static_cast<uint8_t>(orders));
  bytes.push_back(127);
  for (int i = 0; i < 128; ++i) bytes.push_back(0);
  bytes.insert(bytes.end(), {'M', '.', 'K', '.'});
  std::vector<uint8_t> pattern(64 * 4 * 4, 0);
  const int period = 428;
  pattern[0] = static_cast<uint8_t>(period >> 8);
  pattern[1] = static_cast<uint8_t>(period & 0xFF);
  pattern[2] = 1 << 4;
  bytes.insert(bytes.end(), pattern.begin(), pattern.end());
  for (int i = 0; i < kSampleWords * 2; ++i) bytes.push_back(static_cast<uint8_t>(i < kSampleWords ? 100 : -100));
  return bytes;
}

}  // namespace soundfixtures
