// The sound maker: soundmaker <recipes.txt> <package folder> <loose folder> synthesises every sound of the recipe
// table as Ogg Vorbis, into the package folder or, for sounds marked "loose", into the loose folder.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/os/FileIO.h"
#include "engine/os/SoundEncoders.h"
#include "tools/soundmaker/Synth.h"

// Parses the whole recipe table before making any sound, so a malformed line leaves both folders
// untouched. Each recipe then passes alone through synthesis, 16-bit conversion, encoding and
// writing. The first failure ends the run with 1, and sounds already written stay; wrong usage
// returns 2.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: soundmaker <recipes.txt> <package folder> <loose folder>\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(argv[1], bytes) != 0) {
    std::fprintf(stderr, "soundmaker: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<synth::SoundRecipe> recipes;
  std::string error;
  if (!synth::ParseSoundRecipes(std::string(bytes.begin(), bytes.end()), recipes, error)) {
    std::fprintf(stderr, "soundmaker: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  for (const synth::SoundRecipe& recipe : recipes) {
    synth::Sound sound;
    if (!synth::Synthesise(recipe, sound, error)) {
      std::fprintf(stderr, "soundmaker: %s (line %d)\n", error.c_str(), recipe.line);
      return 1;
    }
    const std::vector<int16_t> pcm = synth::ToPcm(sound);
    std::vector<uint8_t> ogg;
    // The encoder takes frames, not samples: stereo music holds two interleaved values per frame,
    // so 200 samples count as 100.
    if (!EncodeOggVorbis(pcm.data(), sound.FrameCount(), sound.channels, sound.rate, recipe.Float("quality", 0.3f),
                         ogg)) {
      std::fprintf(stderr, "soundmaker: cannot encode %s\n", recipe.name.c_str());
      return 1;
    }
    std::string relative = recipe.name;
    // Backslash is an ordinary character in POSIX paths; "ui\ok.ogg" must become "ui/ok.ogg" to
    // land in a subfolder.
    for (char& c : relative)
      if (c == '\\') c = '/';
    const std::filesystem::path path = std::filesystem::path(recipe.loose ? argv[3] : argv[2]) / relative;
    std::error_code failure;
    // The error code overload keeps a failure from throwing; a folder still missing surfaces as a
    // failed write.
    std::filesystem::create_directories(path.parent_path(), failure);
    if (WriteFileAtomic(path.c_str(), ogg.data(), ogg.size()) != 0) {
      std::fprintf(stderr, "soundmaker: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
