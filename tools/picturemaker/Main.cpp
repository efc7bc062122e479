// The picture maker: picturemaker <recipes.txt> <fonts folder> <package folder> [<stream folder>] draws every
// picture of the recipe table into the package folder, and the pictures marked "stream" also into the stream folder.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/PictureFiles.h"
#include "engine/os/FileIO.h"
#include "tools/picturemaker/Painters.h"

namespace {

namespace fs = std::filesystem;

// The glyph strips made by the font makers, loaded once each by name.
class StripFonts {
 public:
  explicit StripFonts(fs::path folder) : folder(std::move(folder)) {}

  // A failed load is stored too, as an entry with a null font, so a missing strip is tried once
  // and every later request gets null from the map. The returned pointer stays owned by this
  // object; map nodes do not move, so it remains valid while further fonts are added.
  Font* Get(const std::string& name, bool& keyed) {
    auto found = fonts.find(name);
    if (found == fonts.end()) found = fonts.emplace(name, Load(name)).first;
    keyed = found->second.keyed;
    return found->second.font.get();
  }

 private:
  struct Entry {
    std::unique_ptr<Font> font;
    bool keyed = false;
  };

  Entry Load(const std::string& name) {
    Entry entry;
    std::vector<uint8_t> bytes;
    const fs::path path = folder / (name + ".bmp");
    uint32_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    if (ReadWholeFile(path.c_str(), bytes) != 0 || LoadBmp(bytes.data(), bytes.size(), &pixels, &width, &height) != 0)
      return entry;
    auto font = std::make_unique<Font>();
    const bool created = font->GetStrip().CreateFrom(pixels, width, height);
    // Freed before the result is tested, so the failure return below does not leak the decoded
    // pixels.
    FreePixels(pixels);
    if (!created || !font->BuildGlyphsFromStrip()) return entry;
    // Keyed strips stand on 0xFF00FF below their marker row; colorized ones on black.
    const Bitmap& strip = font->GetStrip();
    // One exact match in the bottom row is enough to mark the strip as keyed, and the scan stops
    // there.
    for (int x = 0; x < strip.width && !entry.keyed; ++x) entry.keyed = strip.GetPixel(x, strip.height - 1) == 0xFF00FF;
    entry.font = std::move(font);
    return entry;
  }

  fs::path folder;
  std::map<std::string, Entry> fonts;
};

bool WritePicture(const art::PictureRecipe& recipe, const std::string& name, const Bitmap& picture,
                  const fs::path& folder, std::string& error) {
  std::string relative = name;
  // Backslashes become separators on every platform: "a\b.bmp" is written as b.bmp in the
  // subfolder a.
  for (char& c : relative)
    if (c == '\\') c = '/';
  const fs::path path = folder / relative;
  std::error_code failure;
  // The error_code overload keeps this from throwing; a folder that could not be made shows up as
  // a failed save below.
  fs::create_directories(path.parent_path(), failure);
  const std::string extension = path.extension().string();
  bool written = false;
  // The match is case-sensitive, so a name ending in ".BMP" is refused.
  if (extension == ".bmp") {
    written = SaveBmp(path.c_str(), &picture);
  } else if (extension == ".jpg") {
    // SaveJpeg reports success as 0, unlike SaveBmp, whose result is used directly as true for
    // success.
    written = SaveJpeg(path.c_str(), picture.pixels, picture.width, picture.height, recipe.Int("quality", 90)) == 0;
  } else {
    error = name + ": the name must end in .bmp or .jpg";
    return false;
  }
  if (!written) error = "cannot write " + path.string();
  return written;
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 for the first failure and 0 when all recipes are
// drawn. Pictures written before a failure stay on disk.
int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: picturemaker <recipes.txt> <fonts folder> <package folder> [<stream folder>]\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (ReadWholeFile(argv[1], bytes) != 0) {
    std::fprintf(stderr, "picturemaker: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<art::PictureRecipe> recipes;
  std::string error;
  if (!art::ParseRecipes(std::string(bytes.begin(), bytes.end()), recipes, error)) {
    std::fprintf(stderr, "picturemaker: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // Must outlive the lambda below, which holds it by reference; sharing it across recipes is what
  // makes the cache useful.
  StripFonts strips(argv[2]);
  const art::FontSource fonts = [&](const std::string& name, bool& keyed) { return strips.Get(name, keyed); };
  for (const art::PictureRecipe& recipe : recipes) {
    // The package copy comes first, and the stream copy is tried only if that succeeded. Without a
    // fifth argv entry, the stream mark is ignored.
    const art::PictureWriter write = [&](const std::string& name, const Bitmap& picture, std::string& problem) {
      return WritePicture(recipe, name, picture, argv[3], problem) &&
             (!recipe.stream || argc != 5 || WritePicture(recipe, name, picture, argv[4], problem));
    };
    if (!art::PaintPictures(recipe, fonts, write, error)) {
      std::fprintf(stderr, "picturemaker: %s (line %d)\n", error.c_str(), recipe.line);
      return 1;
    }
  }
  return 0;
}
