// Pictures made in memory for the world view's tests and benchmarks: one square of one colour for each name.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/graphics/Bitmap.h"
#include "game/services/PictureSource.h"

namespace viewtest {

// Every name asked for is a square picture of one colour, made at the first request and kept; the colour comes
// from the name's letters, so two names seldom share one.
class MemoryPictures final : public PictureSource {
 public:
  // The side of the square a name gets.
  using SideRule = int (*)(const std::string& name);

  // 8 x 8 unless the name says "big" (16 x 16).
  static int BigOrSmall(const std::string& name) { return name.find("big") != std::string::npos ? 16 : 8; }

  explicit MemoryPictures(SideRule sideOf = BigOrSmall) : sideOf(sideOf) {}

  int32_t GetBitmap(const String& name, Bitmap** picture) override {
    const std::string key = name.Text() ? name.Text() : "";
    auto found = pictures.find(key);
    if (found != pictures.end()) {
      *picture = found->second.get();
      return 1;
    }
    auto made = std::make_unique<Bitmap>();
    const int side = sideOf(key);
    made->Create(side, side);
    made->Fill(ColourOf(key));
    *picture = made.get();
    pictures[key] = std::move(made);
    return 0;
  }
  int32_t ReleaseBitmapObject(Bitmap*) override { return 1; }
  int32_t ReleaseBitmap(const String&) override { return 1; }
  // The colour of the picture of a name.
  static uint32_t ColourOf(const std::string& key) {
    uint32_t colour = 0x203040;
    for (char c : key) colour = colour * 31 + static_cast<unsigned char>(c);
    return (colour & 0x7F7F7F) | 0x404040;
  }

 private:
  SideRule sideOf;
  std::map<std::string, std::unique_ptr<Bitmap>> pictures;
};

}  // namespace viewtest
