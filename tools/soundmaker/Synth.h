// The sound maker's synthesiser: menu sounds and looping music from short recipes, as 16-bit frames.
//   "<name as the game asks for it>" <kind> [loose] [param=value ...]
// Kinds: click, chirp, chime, burst (noise with a falling body: shots, hits, blasts), loop (a hum or rumble that
// repeats without a seam) and motif (a radio voice of short tones) as mono effects, and music (stereo, a whole
// number of bars that loops without a seam).
// Every sound is deterministic: its randomness comes from the recipe's seed.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/common/RecipeWords.h"

namespace synth {

// One sound: its name, kind, whether it lies loose beside the game, and the kind's parameters.
struct SoundRecipe {
  std::string name;
  std::string kind;
  bool loose = false;  // read as a loose file (the music playlist), not from the package
  std::map<std::string, std::string> params;
  int line = 0;

  float Float(const std::string& param, float fallback) const {
    auto found = params.find(param);
    return found == params.end() ? fallback : float(std::atof(found->second.c_str()));
  }
  int Int(const std::string& param, int fallback) const {
    auto found = params.find(param);
    return found == params.end() ? fallback : std::atoi(found->second.c_str());
  }
  std::string Text(const std::string& param, const std::string& fallback) const {
    auto found = params.find(param);
    return found == params.end() ? fallback : found->second;
  }
  std::vector<int> Ints(const std::string& param) const {
    std::vector<int> values;
    std::stringstream all(Text(param, ""));
    std::string item;
    while (std::getline(all, item, ','))
      if (!item.empty()) values.push_back(std::atoi(item.c_str()));
    return values;
  }
};

inline bool ParseSoundRecipes(const std::string& text, std::vector<SoundRecipe>& recipes, std::string& error) {
  return art::ForEachRecipeLine(text, [&](int number, const std::string& lineText, size_t) {
    std::vector<std::string> words;
    std::string problem;
    if (!art::SplitWords(lineText, words, problem) || words.size() < 2) {
      error =
          "line " + std::to_string(number) + ": " + (problem.empty() ? "an entry needs a name and a kind" : problem);
      return false;
    }
    SoundRecipe recipe;
    recipe.line = number;
    recipe.name = words[0];
    recipe.kind = words[1];
    for (size_t i = 2; i < words.size(); ++i) {
      const size_t equals = words[i].find('=');
      if (words[i] == "loose") {
        recipe.loose = true;
      } else if (equals != std::string::npos) {
        recipe.params[words[i].substr(0, equals)] = words[i].substr(equals + 1);
      } else {
        error = "line " + std::to_string(number) + ": unknown flag " + words[i];
        return false;
      }
    }
    if (recipe.name.find('/') != std::string::npos || recipe.name.find("..") != std::string::npos ||
        recipe.name.size() < 5 || recipe.name.substr(recipe.name.size() - 4) != ".ogg") {
      error = "line " + std::to_string(number) + ": a name is backslashed, inside the data folder and ends in .ogg";
      return false;
    }
    recipes.push_back(std::move(recipe));
    return true;
  });
}

// A synthesised sound before encoding: interleaved float frames.
struct Sound {
  int rate = 22050;
  int channels = 1;
  std::vector<float> samples;
  size_t FrameCount() const { return samples.size() / size_t(channels); }
};

// A small seeded generator, the same on every machine.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  float Next() {  // -1 to 1
    state = state * 1664525u + 1013904223u;
    return float(int32_t(state)) / 2147483648.0f;
  }
  uint32_t Below(uint32_t count) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % count;
  }

 private:
  uint32_t state;
};

constexpr float kTau = 6.2831853f;

// sin of a phase given as a 32-bit fraction of a turn, from a table of 4096 steps.
inline float SineTable(uint32_t phase) {
  static const std::vector<float> table = [] {
    std::vector<float> values(4096);
    for (size_t i = 0; i < values.size(); ++i) values[i] = std::sin(kTau * float(i) / 4096.0f);
    return values;
  }();
  return table[phase >> 20];
}

inline float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69) / 12); }

// A short tick: a quickly fading tone over a little noise.
inline Sound Click(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 22050);
  const size_t frames = size_t(r.Float("seconds", 0.06f) * float(sound.rate));
  const float frequency = r.Float("freq", 1200);
  Noise noise(uint32_t(r.Int("seed", 1)));
  sound.samples.resize(frames);
  for (size_t i = 0; i < frames; ++i) {
    const float t = float(i) / float(sound.rate);
    const float body = std::sin(kTau * frequency * t) * std::exp(-t * 60);
    const float tick = noise.Next() * std::exp(-t * 400) * 0.4f;
    sound.samples[i] = body + tick;
  }
  return sound;
}

// A gliding blip from one pitch to another, with a soft attack.
inline Sound Chirp(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 22050);
  const float seconds = r.Float("seconds", 0.12f);
  const size_t frames = size_t(seconds * float(sound.rate));
  const float from = r.Float("from", 660), to = r.Float("to", 990);
  sound.samples.resize(frames);
  float phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const float t = float(i) / float(sound.rate);
    const float progress = t / seconds;
    phase += kTau * (from + (to - from) * std::min(1.0f, progress * 2)) / float(sound.rate);
    const float envelope = std::min(1.0f, t * 400) * std::exp(-progress * 4);
    sound.samples[i] = (std::sin(phase) + 0.25f * std::sin(2 * phase)) * envelope;
  }
  return sound;
}

// A bell: inharmonic partials with their own decays, one strike per note of the recipe.
inline Sound Chime(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 22050);
  const float seconds = r.Float("seconds", 0.6f);
  const size_t frames = size_t(seconds * float(sound.rate));
  std::vector<int> notes = r.Ints("notes");
  if (notes.empty()) notes = {84};
  const float gap = r.Float("gap", 0.09f);
  const float ratios[] = {1.0f, 2.76f, 5.4f, 8.93f};
  const float weights[] = {1.0f, 0.45f, 0.22f, 0.1f};
  sound.samples.assign(frames, 0.0f);
  for (size_t n = 0; n < notes.size(); ++n) {
    const size_t start = size_t(gap * float(n) * float(sound.rate));
    const float base = MidiToHz(float(notes[n]));
    for (size_t i = start; i < frames; ++i) {
      const float t = float(i - start) / float(sound.rate);
      float value = 0;
      for (int k = 0; k < 4; ++k)
        value += weights[k] * std::sin(kTau * base * ratios[k] * t) * std::exp(-t * (5.0f + 6.0f * float(k)));
      sound.samples[i] += value * std::min(1.0f, t * 800);
    }
  }
  return sound;
}

// Music: a chord progression with a pad, a bass line, an arpeggio and (by style) drums. The length is a whole
// number of bars and every note that rings past the end is folded back onto the start, so the track loops
// without a seam.
inline Sound Music(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 44100);
  sound.channels = 2;
  const float bpm = r.Float("bpm", 96);
  const float beat = 60.0f / bpm;
  const int bars = std::max(1, int(std::lround(r.Float("seconds", 24) / (4 * beat))));
  const size_t frames = size_t(float(bars) * 4 * beat * float(sound.rate));
  const int root = r.Int("root", 45);
  const bool minor = r.Text("scale", "minor") == "minor";
  std::vector<int> progression = r.Ints("progression");
  if (progression.empty()) progression = {1, 6, 3, 7};
  const std::string style = r.Text("style", "title");
  const bool drums = style != "calm";
  Noise noise(uint32_t(r.Int("seed", 1)));
  sound.samples.assign(frames * 2, 0.0f);

  const int majorSteps[] = {0, 2, 4, 5, 7, 9, 11};
  const int minorSteps[] = {0, 2, 3, 5, 7, 8, 10};
  auto degreeNote = [&](int degree) {  // degree 1-7, then octaves
    const int index = degree - 1;
    const int octave = index >= 0 ? index / 7 : -((6 - index) / 7);
    const int step = ((index % 7) + 7) % 7;
    return root + 12 * octave + (minor ? minorSteps[step] : majorSteps[step]);
  };
  // Adds one note: a sum of harmonics under an attack-decay-release envelope, panned -1 (left) to 1 (right).
  // Music holds thousands of notes, so the harmonics come from a sine table and the decay is a running product.
  auto addNote = [&](double start, double length, float note, float loudness, float pan, int harmonics, float attack,
                     float decay) {
    const float frequency = MidiToHz(note);
    const double release = std::min(0.4, length * 0.5 + 0.05);
    const size_t first = size_t(start * sound.rate);
    const size_t count = size_t((length + release) * sound.rate);
    const size_t held = size_t(length * sound.rate);
    const float left = loudness * std::sqrt(0.5f * (1 - pan)), right = loudness * std::sqrt(0.5f * (1 + pan));
    const float fade = std::exp(-decay / float(sound.rate));
    const float rise = 1.0f / std::max(1.0f, attack * float(sound.rate));
    const uint32_t step = uint32_t(double(frequency) / sound.rate * 4294967296.0);
    uint32_t phase = 0;
    float decayed = 1;
    for (size_t i = 0; i < count; ++i, phase += step) {
      float envelope = std::min(1.0f, float(i) * rise) * decayed;
      decayed *= fade;
      if (i > held) envelope *= 1 - float(i - held) / float(count - held);
      float value = 0;
      for (int k = 1; k <= harmonics; ++k) value += SineTable(phase * uint32_t(k)) / float(k * k);
      const size_t at = (first + i) % frames;  // folded back onto the start: the seamless loop
      sound.samples[at * 2] += value * envelope * left;
      sound.samples[at * 2 + 1] += value * envelope * right;
    }
  };
  auto addDrum = [&](double start, int kind, float loudness) {
    const size_t first = size_t(start * sound.rate);
    const size_t count = size_t((kind == 0 ? 0.3 : 0.12) * sound.rate);
    float phase = 0;
    float lowpass = 0;
    for (size_t i = 0; i < count; ++i) {
      const float t = float(i) / float(sound.rate);
      float value = 0;
      if (kind == 0) {  // kick: a falling sine
        phase += kTau * (45 + 90 * std::exp(-t * 30)) / float(sound.rate);
        value = std::sin(phase) * std::exp(-t * 9);
      } else if (kind == 1) {  // snare: noise over a short tone
        const float n = noise.Next();
        lowpass += (n - lowpass) * 0.5f;
        value = (lowpass * 0.8f + 0.4f * std::sin(kTau * 185 * t)) * std::exp(-t * 25);
      } else {  // hat: the bright part of noise
        const float n = noise.Next();
        lowpass += (n - lowpass) * 0.3f;
        value = (n - lowpass) * std::exp(-t * 80) * 0.6f;
      }
      const size_t at = (first + i) % frames;
      sound.samples[at * 2] += value * loudness;
      sound.samples[at * 2 + 1] += value * loudness;
    }
  };

  for (int bar = 0; bar < bars; ++bar) {
    const int degree = progression[size_t(bar) % progression.size()];
    const double barStart = double(bar) * 4 * beat;
    const int chord[3] = {degreeNote(degree), degreeNote(degree + 2), degreeNote(degree + 4)};
    // Pad: the chord held for the bar, a little apart in the stereo field.
    for (int k = 0; k < 3; ++k)
      addNote(barStart, 4 * beat, float(chord[k] + 12), 0.16f, -0.5f + 0.5f * float(k), 4, 0.4f, 0.15f);
    // Bass: the root on each beat (halves when calm).
    const int bassStep = style == "calm" ? 2 : 1;
    for (int b = 0; b < 4; b += bassStep)
      addNote(barStart + b * beat, beat * bassStep * 0.9, float(chord[0] - 12), 0.32f, 0, 3, 0.01f, 2.5f);
    // Arpeggio: chord tones in eighths, picked by the seed.
    for (int e = 0; e < 8; ++e) {
      if (style == "calm" && e % 2 == 1) continue;
      const int tone = chord[noise.Below(3)] + 24;
      addNote(barStart + e * beat / 2, beat / 2 * 0.8, float(tone), 0.1f, noise.Next() * 0.7f, 2, 0.005f, 6);
    }
    if (drums)
      for (int e = 0; e < 8; ++e) {
        const double at = barStart + e * beat / 2;
        if (e == 0 || e == 4 || (style == "drive" && e == 6)) addDrum(at, 0, 0.55f);
        if (e == 2 || e == 6) addDrum(at, 1, 0.3f);
        addDrum(at, 2, e % 2 == 0 ? 0.16f : 0.1f);
      }
  }
  return sound;
}

// A burst: low-passed noise and a body whose pitch falls, both fading; decay sets how fast.
inline Sound Burst(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 22050);
  const float seconds = r.Float("seconds", 0.3f);
  const size_t frames = size_t(seconds * float(sound.rate));
  const float from = r.Float("freq", 180), drop = r.Float("drop", 0.5f), decay = r.Float("decay", 12);
  const float noiseShare = r.Float("noise", 0.7f), smooth = std::clamp(r.Float("smooth", 0.3f), 0.01f, 1.0f);
  Noise noise(uint32_t(r.Int("seed", 1)));
  sound.samples.resize(frames);
  float filtered = 0, phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const float t = float(i) / float(sound.rate);
    const float progress = t / seconds;
    filtered += (noise.Next() - filtered) * smooth;
    phase += kTau * from * (1.0f - drop * progress) / float(sound.rate);
    const float envelope = std::min(1.0f, t * 800) * std::exp(-t * decay) * (1.0f - progress);
    sound.samples[i] = (filtered * noiseShare + std::sin(phase) * (1.0f - noiseShare)) * envelope;
  }
  return sound;
}

// A loop: a tone of a whole number of cycles with a slow wobble and steady filtered noise, its ends crossfaded,
// so it repeats without a click.
inline Sound Loop(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 22050);
  const float seconds = r.Float("seconds", 1.0f);
  const size_t frames = size_t(seconds * float(sound.rate));
  const float cycles = std::max(1.0f, std::round(r.Float("freq", 90) * seconds));
  const float wobbles = std::max(1.0f, std::round(r.Float("wobble", 4) * seconds));
  const float noiseShare = r.Float("noise", 0.4f), smooth = std::clamp(r.Float("smooth", 0.2f), 0.01f, 1.0f);
  Noise noise(uint32_t(r.Int("seed", 1)));
  std::vector<float> raw(frames);
  float filtered = 0;
  for (size_t i = 0; i < frames; ++i) {
    const float x = float(i) / float(frames);
    filtered += (noise.Next() - filtered) * smooth;
    const float tone = std::sin(kTau * cycles * x) + 0.3f * std::sin(2 * kTau * cycles * x);
    const float wobble = 0.8f + 0.2f * std::sin(kTau * wobbles * x);
    raw[i] = (tone * (1.0f - noiseShare) + filtered * noiseShare * 2.0f) * wobble;
  }
  // The noise does not repeat by itself: the last tenth fades into the first.
  const size_t fade = frames / 10;
  sound.samples.assign(raw.begin(), raw.end() - long(fade));
  for (size_t i = 0; i < fade && i < sound.samples.size(); ++i) {
    const float w = float(i) / float(fade);
    sound.samples[i] = sound.samples[i] * w + raw[frames - fade + i] * (1.0f - w);
  }
  return sound;
}

// A motif: a few square-ish tones with gaps, band-limited, as a radio voice of a family.
inline Sound Motif(const SoundRecipe& r) {
  Sound sound;
  sound.rate = r.Int("rate", 22050);
  std::vector<int> notes = r.Ints("notes");
  if (notes.empty()) notes = {72, 76};
  const float tone = r.Float("tone", 0.09f), gap = r.Float("gap", 0.04f);
  const size_t frames = size_t((float(notes.size()) * (tone + gap) + 0.05f) * float(sound.rate));
  Noise noise(uint32_t(r.Int("seed", 1)));
  sound.samples.assign(frames, 0.0f);
  for (size_t n = 0; n < notes.size(); ++n) {
    const size_t start = size_t(float(n) * (tone + gap) * float(sound.rate));
    const float frequency = MidiToHz(float(notes[n]));
    for (size_t i = 0; i < size_t(tone * float(sound.rate)) && start + i < frames; ++i) {
      const float t = float(i) / float(sound.rate);
      const float wave = std::sin(kTau * frequency * t) + std::sin(3 * kTau * frequency * t) / 3 +
                         std::sin(5 * kTau * frequency * t) / 5;
      const float envelope = std::min(1.0f, t * 300) * std::min(1.0f, (tone - t) * 300);
      sound.samples[start + i] = wave * envelope + noise.Next() * 0.05f;
    }
  }
  return sound;
}

// Synthesises a recipe; false for an unknown kind. The result is scaled so its loudest sample is `level`
// (0-1 of full scale, 0.7 unless the recipe says otherwise).
inline bool Synthesise(const SoundRecipe& recipe, Sound& sound, std::string& error) {
  if (recipe.kind == "click") {
    sound = Click(recipe);
  } else if (recipe.kind == "chirp") {
    sound = Chirp(recipe);
  } else if (recipe.kind == "chime") {
    sound = Chime(recipe);
  } else if (recipe.kind == "burst") {
    sound = Burst(recipe);
  } else if (recipe.kind == "loop") {
    sound = Loop(recipe);
  } else if (recipe.kind == "motif") {
    sound = Motif(recipe);
  } else if (recipe.kind == "music") {
    sound = Music(recipe);
  } else {
    error = recipe.name + ": unknown kind " + recipe.kind;
    return false;
  }
  if (sound.samples.empty()) {
    error = recipe.name + ": the sound is empty";
    return false;
  }
  float peak = 0;
  for (float s : sound.samples) peak = std::max(peak, std::fabs(s));
  const float level = std::clamp(recipe.Float("level", 0.7f), 0.0f, 1.0f);
  if (peak > 0)
    for (float& s : sound.samples) s *= level / peak;
  return true;
}

// The frames as 16-bit integers, as the encoder takes them.
inline std::vector<int16_t> ToPcm(const Sound& sound) {
  std::vector<int16_t> pcm(sound.samples.size());
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(std::lround(std::clamp(sound.samples[i], -1.0f, 1.0f) * 32767.0f));
  return pcm;
}

}  // namespace synth
