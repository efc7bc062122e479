// The picture maker: recipes it must refuse, and small pictures checked for size, key colour and exact colours.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/picturemaker/Painters.h"

namespace {

art::PictureRecipe ParseOne(const std::string& text) {
  std::vector<art::PictureRecipe> recipes;
  std::string error;
  EXPECT_TRUE(art::ParseRecipes(text, recipes, error)) << error;
  EXPECT_EQ(recipes.size(), 1u);
  return recipes.empty() ? art::PictureRecipe{} : recipes[0];
}

bool Paint(const art::PictureRecipe& recipe, Bitmap& picture, std::string& error) {
  const art::FontSource noFonts;
  return art::PaintPicture(recipe, noFonts, picture, error);
}

TEST(PictureMakerTest, KeyedSymbolKeepsItsSizeKeyAndColours) {
  // A continuation line carries on the entry above it.
  const art::PictureRecipe recipe =
      ParseOne("# a comment\n\"gui\\star rating.bmp\" glyph 16x20 key=FF00FF stream\n   glyph=star colour=FFD040\n");
  EXPECT_EQ(recipe.name, "gui\\star rating.bmp");
  EXPECT_TRUE(recipe.stream);
  Bitmap picture;
  std::string error;
  ASSERT_TRUE(Paint(recipe, picture, error)) << error;
  ASSERT_EQ(picture.width, 16);
  ASSERT_EQ(picture.height, 20);
  // Outside the star is the key; inside it the star's own colour; a drawn pixel never equals the key, or it
  // would vanish when the game draws the picture keyed.
  EXPECT_EQ(picture.GetPixel(0, 0), 0xFF00FFu);
  EXPECT_EQ(picture.GetPixel(15, 19), 0xFF00FFu);
  EXPECT_EQ(picture.GetPixel(8, 11), 0xFFD040u);
  const int keyPixels = 16 * 20 - picture.CountPixelsNot(0xFF00FF);
  EXPECT_GT(keyPixels, 40);
  EXPECT_LT(keyPixels, 16 * 20 - 40);
}

TEST(PictureMakerTest, PictureKeyedOnBlackHasNoBlackInk) {
  const art::PictureRecipe recipe =
      ParseOne("\"gui\\order attack.bmp\" glyph 24x24 key=000000 glyph=attack colour=FF5040 outline=000000\n");
  Bitmap picture;
  std::string error;
  ASSERT_TRUE(Paint(recipe, picture, error)) << error;
  // The outline is asked for in pure black, but black is the key: it must come out as the nearest colour instead.
  int black = 0;
  int nearBlack = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      black += picture.GetPixel(x, y) == 0;
      nearBlack += picture.GetPixel(x, y) == 0x010101;
    }
  EXPECT_GT(black, 0);
  EXPECT_GT(nearBlack, 0);
}

TEST(PictureMakerTest, PaletteColumnsHoldTheirExactColours) {
  const art::PictureRecipe recipe =
      ParseOne("\"gui\\pc\\colors.bmp\" palette 8x3 fill=808080 colors=1:102030,7:FFFFFF\n  colors=3:9CE07A\n");
  Bitmap picture;
  std::string error;
  ASSERT_TRUE(Paint(recipe, picture, error)) << error;
  const uint32_t expected[8] = {0x808080, 0x102030, 0x808080, 0x9CE07A, 0x808080, 0x808080, 0x808080, 0xFFFFFF};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(picture.GetPixel(x, y), expected[x]) << x << "," << y;
}

TEST(PictureMakerTest, TacticalStripsUseOnlyTheColoursTheGameRecolours) {
  struct Case {
    const char* text;
    std::set<uint32_t> allowed;
    uint32_t ink;  // every cell but the blank symbol holds some
  } cases[] = {
      {"\"gui\\tactical shapes.bmp\" shapes 12x144 key=FF00FF\n", {0x00FF00, 0x000000, 0xFF00FF}, 0x00FF00},
      {"\"gui\\tactical shapes big.bmp\" shapes 16x192 key=FF00FF\n", {0x00FF00, 0x000000, 0xFF00FF}, 0x00FF00},
      {"\"gui\\tactical symbols.bmp\" symbols 8x184 key=FFFFFF colour=182028\n", {0xFFFFFF, 0x182028}, 0x182028},
  };
  for (const Case& c : cases) {
    const art::PictureRecipe recipe = ParseOne(c.text);
    Bitmap picture;
    std::string error;
    ASSERT_TRUE(Paint(recipe, picture, error)) << c.text << error;
    const int cell = picture.width;
    for (int top = 0; top < picture.height; top += cell) {
      int ink = 0;
      for (int y = top; y < top + cell; ++y)
        for (int x = 0; x < cell; ++x) {
          const uint32_t pixel = picture.GetPixel(x, y);
          ASSERT_TRUE(c.allowed.count(pixel)) << c.text << " pixel " << x << "," << y << " is " << std::hex << pixel;
          ink += pixel == c.ink;
        }
      if (top > 0 || c.ink == 0x00FF00) {
        EXPECT_GT(ink, 0) << c.text << " cell " << top / cell;
      }
    }
  }
}

TEST(PictureMakerTest, RefusesRecipesItCannotMakeAsAsked) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"\"a.bmp\" glyph\n", "no size"},
      {"\"a.bmp\" glyph 24\n", "a size without a height"},
      {"\"a.bmp\" glyph 0x24\n", "an empty size"},
      {"\"a.bmp\" glyph 24x24 key=FF00\n", "a key of four digits"},
      {"\"a.bmp\" glyph 24x24 key=GG00FF\n", "a key that is not hex"},
      {"\"a.bmp\" glyph 24x24 sharp\n", "an unknown flag"},
      {"\"gui/a.bmp\" glyph 24x24\n", "a forward slash: names are backslashed as the game asks"},
      {"\"..\\a.bmp\" glyph 24x24\n", "a name leaving the data folder"},
      {"\"a.bmp glyph 24x24\n", "an open quote"},
      {"  colors=1:000000\n", "a continuation without an entry"},
      {"\"a.bmp\" glyph 24x24\n\"a.bmp\" dot 4x4\n", "the same name twice"},
  };
  for (const Case& c : cases) {
    std::vector<art::PictureRecipe> recipes;
    std::string error;
    EXPECT_FALSE(art::ParseRecipes(c.text, recipes, error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
  // Well-formed recipes that no painter can make.
  for (const char* text : {"\"a.bmp\" sculpture 8x8\n", "\"a.bmp\" glyph 8x8 glyph=unicorn\n",
                           "\"a.bmp\" palette 8x1 colors=9:FFFFFF\n", "\"a.bmp\" shapes 12x100\n"}) {
    Bitmap picture;
    std::string error;
    EXPECT_FALSE(Paint(ParseOne(text), picture, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  // Text needs its font.
  Bitmap picture;
  std::string error;
  EXPECT_FALSE(Paint(ParseOne("\"gui\\pc\\logo.bmp\" logo 160x48\n"), picture, error));
  EXPECT_NE(error.find("logo72"), std::string::npos) << error;
}

// Paints a sprite recipe and keeps what it writes by name.
std::map<std::string, Bitmap> PaintSeries(const std::string& text, std::string& error) {
  std::map<std::string, Bitmap> written;
  std::vector<art::PictureRecipe> recipes;
  EXPECT_TRUE(art::ParseRecipes(text, recipes, error)) << error;
  const art::FontSource noFonts;
  for (const art::PictureRecipe& recipe : recipes) {
    const bool painted = art::PaintPictures(
        recipe, noFonts,
        [&](const std::string& name, const Bitmap& picture, std::string&) {
          written[name].Copy(picture);
          return true;
        },
        error);
    if (!painted) written.clear();
  }
  return written;
}

TEST(PictureMakerTest, SpriteSeriesTurnsWithShadowsAndTeamMasks) {
  // A bar pointing up (nose up at angle 0) with a team-coloured tip; four angles turn it clockwise.
  std::string error;
  std::map<std::string, Bitmap> written = PaintSeries(
      "\"units\\bar %04d.bmp\" sprite 24x24 angles=4 shadow=3:4\n"
      "    part=\"box -2 -10 2 10 #806040\"\n    part=\"box -2 -10 2 -6 #808080 team\"\n"
      "\"units\\bar wreck.bmp\" sprite 24x24 like=\"units\\bar %04d.bmp\" wreck=1\n",
      error);
  ASSERT_EQ(written.size(), 14u) << error;  // 4 x (frame, shadow, mask), the wreck and its shadow
  for (const char* name : {"units\\bar 0000.bmp", "units\\bar s 0003.bmp", "units\\bar c 0001.bmp",
                           "units\\bar wreck.bmp", "units\\bar wreck s.bmp"})
    EXPECT_TRUE(written.count(name)) << name;
  // A wreck is burnt out: it has no team colour left to show.
  EXPECT_FALSE(written.count("units\\bar wreck c.bmp"));
  const Bitmap& up = written["units\\bar 0000.bmp"];
  const Bitmap& right = written["units\\bar 0001.bmp"];
  // The key stays black around the bar; no drawn pixel is pure black.
  EXPECT_EQ(up.GetPixel(1, 1), 0u);
  EXPECT_NE(up.GetPixel(12, 12), 0u);
  EXPECT_EQ(up.GetPixel(20, 12), 0u);
  EXPECT_NE(right.GetPixel(20, 12), 0u) << "angle 1 points east";
  EXPECT_EQ(right.GetPixel(12, 4), 0u);
  // The team mask covers the tip only: north at angle 0, east at angle 1.
  const Bitmap& upTeam = written["units\\bar c 0000.bmp"];
  const Bitmap& rightTeam = written["units\\bar c 0001.bmp"];
  EXPECT_GE(upTeam.GetPixel(12, 3) & 0xFF, 200u);
  EXPECT_EQ(upTeam.GetPixel(12, 18) & 0xFF, 0u);
  EXPECT_GE(rightTeam.GetPixel(20, 12) & 0xFF, 200u);
  // The shadow stands on white, grey under the moved silhouette.
  const Bitmap& shadow = written["units\\bar s 0000.bmp"];
  EXPECT_EQ(shadow.GetPixel(1, 1), 0xFFFFFFu);
  EXPECT_EQ(shadow.GetPixel(15, 22), 0x808080u);
  EXPECT_EQ(shadow.GetPixel(9, 6), 0xFFFFFFu);
}

TEST(PictureMakerTest, SpriteFramesMoveTheirAnimatedParts) {
  // Two doors slide apart over three frames; the mirrored door slides the mirrored way.
  std::string error;
  std::map<std::string, Bitmap> written = PaintSeries(
      "\"buildings\\door %04d.bmp\" sprite 40x8 frames=3 phases=0,0.5,1 shadow=none\n"
      "    part=\"box 0 -3 10 3 #8080A0 flat mirror slide:10:0\"\n",
      error);
  ASSERT_EQ(written.size(), 3u) << error;
  const Bitmap& shut = written["buildings\\door 0000.bmp"];
  const Bitmap& open = written["buildings\\door 0002.bmp"];
  // Shut, the doors fill the middle (x 10 to 30); open, they have moved out to both edges.
  EXPECT_NE(shut.GetPixel(20, 4), 0u);
  EXPECT_NE(shut.GetPixel(12, 4), 0u);
  EXPECT_EQ(shut.GetPixel(3, 4), 0u);
  EXPECT_EQ(open.GetPixel(20, 4), 0u);
  EXPECT_EQ(open.GetPixel(15, 4), 0u);
  EXPECT_NE(open.GetPixel(5, 4), 0u) << "the mirrored door slid left";
  EXPECT_NE(open.GetPixel(35, 4), 0u);
}

TEST(PictureMakerTest, BadSpriteRecipesAreRefused) {
  for (const char* text : {
           "\"a %04d.bmp\" sprite 8x8 angles=4\n",                                          // no parts
           "\"a.bmp\" sprite 8x8 angles=4\n  part=\"circle 0 0 2 #FFFFFF\"\n",              // a series without %04d
           "\"a %04d.bmp\" sprite 8x8 angles=2 stream\n  part=\"circle 0 0 2 #FFFFFF\"\n",  // sprites are never
                                                                                            // streamed
           "\"a.bmp\" sprite 8x8\n  part=\"circle 0 0 #FFFFFF\"\n",                         // too few numbers
           "\"a.bmp\" sprite 8x8\n  part=\"star 0 0 2 #FFFFFF\"\n",                         // unknown form
           "\"a.bmp\" sprite 8x8\n  part=\"circle 0 0 2 FFFFFF\"\n",                        // colour without #
           "\"a.bmp\" sprite 8x8\n  part=\"circle 0 0 2 #FFFFFF sparkle\"\n",               // unknown option
       }) {
    std::string error;
    EXPECT_TRUE(PaintSeries(text, error).empty()) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
  std::vector<art::PictureRecipe> recipes;
  std::string error;
  EXPECT_FALSE(art::ParseRecipes("\"b.bmp\" sprite 8x8 like=\"a.bmp\"\n", recipes, error));
}

}  // namespace
