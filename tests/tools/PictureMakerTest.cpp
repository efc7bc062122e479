// The picture maker: recipes it must refuse, and small pictures checked for size, key colour and exact colours.
#include <gtest/gtest.h>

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

}  // namespace
