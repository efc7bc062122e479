// Shared set-up of the terrain tests: a terrain map on a world of its own, layouts drawn as text, a recording
// object maker and XML snippets.
#pragma once

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "game/services/GameSettings.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/FrameContext.h"
#include "game/world/Player.h"
#include "game/world/World.h"

namespace terraintest {

// The letters the pictures use, each a channel whose colour follows from its place in the legend: '.' is empty.
constexpr const char* kLegendLetters = "WDMSTBRC";
inline const char* LegendName(char letter) {
  switch (letter) {
    case 'W':
      return "Water";
    case 'D':
      return "Deep";
    case 'M':
      return "Marsh";
    case 'S':
      return "Sand";
    case 'T':
      return "Trees";
    case 'B':
      return "Base";
    case 'R':
      return "Rock";
    case 'C':
      return "Channel";
    default:
      return "0";
  }
}

// One placement the generator asked for.
struct Placement {
  std::string name;
  int32_t x;
  int32_t y;
  int32_t nudge;
};

// An object maker that records each placement and can fail from a given one on.
class RecordingMaker : public MapObjectMaker {
 public:
  int32_t CreateMapObject(const String& typeName, int32_t tileX, int32_t tileY, int32_t nudge, int32_t) override {
    placements.push_back({typeName.Text() ? typeName.Text() : "", tileX, tileY, nudge});
    return static_cast<int32_t>(placements.size()) > failFrom && failFrom >= 0 ? -5 : 0;
  }
  std::vector<Placement> placements;
  int32_t failFrom = -1;
};

// A parsed XML snippet that owns its document.
class Xml {
 public:
  explicit Xml(const std::string& xml) {
    document.Parse(xml.c_str());
    EXPECT_FALSE(document.Error()) << xml;
  }
  TiXmlElement* Root() { return document.RootElement(); }

 private:
  TiXmlDocument document;
};

// A terrain map on its own world with the default settings, a seeded stream and players as asked.
class TerrainTest : public testing::Test {
 protected:
  void MakeMap(int32_t width, int32_t height, int32_t players = 0, uint32_t seed = 1) {
    ASSERT_TRUE(map.CreateMapsOfSide(width, height));
    world.random.Seed(seed);
    for (int32_t i = 0; i < players; ++i) world.players.Add(new Player());
    map.SetObjectMaker(&maker);
  }

  // Looks the legend's names up in order, so each letter has its fixed colour.
  void UseLegend() {
    for (const char* letter = kLegendLetters; *letter; ++letter) map.ChannelColor(String(LegendName(*letter)));
  }
  uint32_t Colour(char letter) { return letter == '.' ? 0 : map.ChannelColor(String(LegendName(letter))); }

  // Paints the layout from rows of letters (the map must have their size).
  void Draw(const std::vector<std::string>& rows) {
    for (size_t y = 0; y < rows.size(); ++y)
      for (size_t x = 0; x < rows[y].size(); ++x)
        map.layoutBitmap.PutPixel(static_cast<int>(x), static_cast<int>(y), Colour(rows[y][x]));
  }
  // The layout as rows of letters; a colour outside the legend is '?'.
  std::vector<std::string> Picture() {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < map.mapHeight; ++y) {
      std::string row;
      for (int32_t x = 0; x < map.mapWidth; ++x) {
        const uint32_t pixel = map.layoutBitmap.GetPixel(x, y);
        char letter = pixel == 0 ? '.' : '?';
        for (const char* l = kLegendLetters; *l; ++l)
          if (pixel != 0 && pixel == Colour(*l)) letter = *l;
        row += letter;
      }
      rows.push_back(row);
    }
    return rows;
  }
  int32_t CountColour(uint32_t colour) const {
    int32_t count = 0;
    for (int32_t i = 0; i < map.mapWidth * map.mapHeight; ++i) count += map.layoutBitmap.pixels[i] == colour;
    return count;
  }
  int32_t Apply(const std::string& xml) {
    Xml snippet(xml);
    return map.ApplyLayoutOperation(snippet.Root());
  }

  World world;
  GameSettings settings;
  FrameContext frameContext;
  RecordingMaker maker;
  TerrainMap map{world, settings, frameContext};
};

}  // namespace terraintest
