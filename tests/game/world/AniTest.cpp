// Ani and AniInst: frame names, loading from a data folder made here, sharing, failures, playing and drawing.
#include "game/world/Ani.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/files/Archive.h"
#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/services/PictureSource.h"
#include "game/world/World.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/game/world/PictureFolderTest.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::Snippet;

namespace {

// The expected texts follow printf. In "f%+3i|%%" the number 5 becomes "+5", padded to three
// columns, and "%%" gives one percent sign. In "f% 05d" the space flag takes one of the five
// columns, leaving "0042". "%.0d" prints nothing for zero, and "%u" shows -1 as 4294967295, its
// value modulo 2 to the 32nd. A second conversion, another type, a length modifier, an unfinished
// conversion or an oversized width is refused.
TEST(AniNamesTest, FramePatternsAllowOneBoundedIntegerConversion) {
  struct Case {
    const char* pattern;
    int32_t number;
    const char* expected;  // null: refused
  } cases[] = {
      {"units\\tank %04d.bmp", 7, "units\\tank 0007.bmp"},
      {"units\\tank.bmp", 7, "units\\tank.bmp"},
      {"f%d.bmp", -3, "f-3.bmp"},
      {"f%+3i|%%", 5, "f +5|%"},
      {"f%-4d|", 42, "f42  |"},
      {"f% 05d", 42, "f 0042"},
      {"f%.3u", 9, "f009"},
      {"f%.0d", 0, "f"},
      {"f%u", -1, "f4294967295"},
      {"f%d%d", 1, nullptr},
      {"f%s", 1, nullptr},
      {"f%n", 1, nullptr},
      {"f%x", 1, nullptr},
      {"f%ld", 1, nullptr},
      {"f%", 1, nullptr},
      {"f%099d", 1, nullptr},
      {"f%999999999999d", 1, nullptr},
  };
  for (const Case& c : cases) {
    // The name starts with a known text so that a refusal can be seen to leave the caller's string
    // as it was, besides returning E_INVALIDARG.
    String name("unchanged");
    const int32_t result = FormatFrameName(c.pattern, c.number, name);
    if (c.expected) {
      EXPECT_EQ(result, S_OK) << c.pattern;
      EXPECT_STREQ(name.Text(), c.expected) << c.pattern;
    } else {
      EXPECT_EQ(result, E_INVALIDARG) << c.pattern;
      EXPECT_STREQ(name.Text(), "unchanged") << c.pattern;
    }
  }
  // 63 characters is the longest name; one more is refused, never cut.
  String name;
  // "%04d" gives four digits for 1, so 59 letters make 63 characters and 60 letters make 64.
  EXPECT_EQ(FormatFrameName(std::string(59, 'a').append("%04d").c_str(), 1, name), S_OK);
  EXPECT_EQ(name.length, 63);
  EXPECT_EQ(FormatFrameName(std::string(60, 'a').append("%04d").c_str(), 1, name), E_INVALIDARG);
}

// The letter goes in with a space before it. In a numbered name it stands ahead of the digits and
// of the space before them, so "tank 0012" becomes "tank c 0012" and "tank7" becomes "tank s7". In
// an unnumbered name digits are ordinary text, so "tank 2" becomes "tank 2 c". The .tga name gets
// no companion.
TEST(AniNamesTest, CompanionNamesInsertTheLetterBeforeTheNumberOrTheExtension) {
  struct Case {
    const char* frame;
    bool numbered;
    char letter;
    const char* expected;  // null: no companion
  } cases[] = {
      {"units\\tank 0000.bmp", true, 's', "units\\tank s 0000.bmp"},
      {"units\\tank 0012.bmp", true, 'c', "units\\tank c 0012.bmp"},
      {"units\\tank.bmp", false, 's', "units\\tank s.bmp"},
      {"units\\tank 2.bmp", false, 'c', "units\\tank 2 c.bmp"},
      {"units\\tank7.bmp", true, 's', "units\\tank s7.bmp"},
      {"units\\tank.tga", false, 's', nullptr},
  };
  for (const Case& c : cases) {
    String companion;
    // The function reports by its return value whether a companion name exists; the text is
    // compared just for the cases that have one.
    EXPECT_EQ(CompanionName(String(c.frame), c.numbered, c.letter, companion), c.expected != nullptr) << c.frame;
    if (c.expected) {
      EXPECT_STREQ(companion.Text(), c.expected) << c.frame;
    }
  }
}

// A data folder made for the test, current while it lives, with a picture cache reading loose files from it.
class AniLoadTest : public worldtest::PictureFolderTest {
 protected:
  // The picture callback gets a pixel index, which is ignored here so that the whole picture has
  // one colour.
  void WriteSolid(const std::string& name, int width, int height, uint32_t colour) {
    WritePicture(name, width, height, [colour](int) { return colour; });
  }

  std::vector<std::string> CachedNames() const {
    std::vector<std::string> names;
    for (int32_t i = 0; i < cache.Count(); ++i) names.emplace_back(cache.Name(i).Text());
    return names;
  }
};

// FrameEnd is exclusive: the jeep's 0 to 3 loads pictures 0, 1 and 2, and the ship's 2 to 4 loads
// 2 and 3. A missing companion is no failure, so the ship has two frames but one shadow. Companion
// files on disk can still be passed over: the effects picture takes neither kind, the rock takes
// its shadow but no team mask, and "boat o" goes without its shadow.
TEST_F(AniLoadTest, FramesComeWithShadowsAndTeamMasksUnlessTheNameRulesThemOut) {
  struct Case {
    const char* xml;
    std::vector<std::string> files;  // each a 2 x 2 picture
    int32_t frames;
    int32_t shadows;
    int32_t teams;
  } cases[] = {
      {R"(<animation Image="units\tank.bmp"/>)",
       {"units\\tank.bmp", "units\\tank s.bmp", "units\\tank c.bmp"},
       1,
       1,
       1},
      {R"(<animation Image="units\jeep %04d.bmp" FrameStart="0" FrameEnd="3"/>)",
       {"units\\jeep 0000.bmp", "units\\jeep 0001.bmp", "units\\jeep 0002.bmp", "units\\jeep s 0000.bmp",
        "units\\jeep s 0001.bmp", "units\\jeep s 0002.bmp"},
       3,
       3,
       0},
      {R"(<animation Image="units\ship %04d.bmp" FrameStart="2" FrameEnd="4"/>)",
       {"units\\ship 0002.bmp", "units\\ship 0003.bmp", "units\\ship s 0002.bmp", "units\\ship c 0002.bmp",
        "units\\ship c 0003.bmp"},
       2,
       1,
       2},
      {R"(<animation Image="effects\fire %04d.bmp" FrameEnd="1"/>)",
       {"effects\\fire 0000.bmp", "effects\\fire s 0000.bmp", "effects\\fire c 0000.bmp"},
       1,
       0,
       0},
      {R"(<animation Image="rocks\stone.bmp"/>)",
       {"rocks\\stone.bmp", "rocks\\stone s.bmp", "rocks\\stone c.bmp"},
       1,
       1,
       0},
      {R"(<animation Image="units\boat o.bmp"/>)", {"units\\boat o.bmp", "units\\boat o s.bmp"}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    // The files must be on disk before GetAni, which loads the pictures during the call.
    for (const std::string& file : c.files) WriteSolid(file, 2, 2, 0x00406080);
    Snippet snippet(c.xml);
    Ani* ani = world.definitions.GetAni(&context, snippet.Root());
    ASSERT_NE(ani, nullptr) << c.xml;
    EXPECT_EQ(ani->NumFrames, c.frames) << c.xml;
    EXPECT_EQ(ani->Frames.Count(), c.frames) << c.xml;
    EXPECT_EQ(ani->ShadowFrames.Count(), c.shadows) << c.xml;
    EXPECT_EQ(ani->TeamFrames.Count(), c.teams) << c.xml;
    EXPECT_EQ(ani->Element, snippet.Root());
    EXPECT_EQ(ani->FrameWidth, 2);
    // Every picture asked for is a frame or one of its companions.
    for (const Bitmap* frame : ani->Frames) EXPECT_TRUE(frame->HasRunList()) << c.xml;
    // Deleting the definitions here lets the next case start with an empty list.
    world.definitions.animations.DeleteAll();
  }
  // The definitions are gone by now, yet the cache still lists their pictures. This also checks
  // that the last number of a pattern was loaded under its full formatted name.
  const std::vector<std::string> names = CachedNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "units\\jeep 0002.bmp"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "units\\ship c 0003.bmp"), names.end());
}

// A definition belongs to its XML element, a picture to its file name. Asking again with the same
// element returns the same Ani and uses no second pool slot. Another element naming the same file
// gets its own Ani, since its other attributes may differ, as FPS does here.
TEST_F(AniLoadTest, AnElementLoadsOnceAndDefinitionsShareTheirPictures) {
  WriteSolid("units\\tank.bmp", 4, 4, 0x00112233);
  Snippet first(R"(<animation Image="units\tank.bmp"/>)");
  Snippet second(R"(<animation Image="units\tank.bmp" FPS="5"/>)");
  Ani* ani = world.definitions.GetAni(&context, first.Root());
  ASSERT_NE(ani, nullptr);
  const int32_t cached = cache.Count();
  EXPECT_EQ(world.definitions.GetAni(&context, first.Root()), ani);
  EXPECT_EQ(world.pools.ani.Used(), 1u);
  Ani* other = world.definitions.GetAni(&context, second.Root());
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, ani);
  // This compares pointers, not pixels: both definitions hold the same Bitmap, and the cache has
  // gained no entry.
  EXPECT_EQ(other->Frames[0], ani->Frames[0]);
  EXPECT_EQ(cache.Count(), cached);
  EXPECT_EQ(world.definitions.animations.Count(), 2);
  world.definitions.animations.DeleteAll();
}

// A failed load must leave neither a pool slot in use nor an entry in the definition list, or
// repeated failures would use up the pool.
TEST_F(AniLoadTest, FailedLoadsGiveTheirSlotBackAndReturnNull) {
  WriteSolid("units\\tank 0000.bmp", 2, 2, 1);
  // Only picture 0000 exists, so FrameEnd="2" fails at 0001 although its first frame can be read:
  // a partly loaded animation is not kept. The other cases are a missing file, a path that climbs
  // with "..", a start past the end, and two bad patterns. The widest range spans 4294967294
  // numbers, more than a signed 32-bit count can hold.
  const char* failing[] = {
      R"(<animation Image="units\missing.bmp"/>)",
      R"(<animation Image="..\schema\units\tank 0000.bmp"/>)",
      R"(<animation Image="units\tank %04d.bmp" FrameEnd="2"/>)",
      R"(<animation Image="units\tank %04d.bmp" FrameStart="5" FrameEnd="2"/>)",
      R"(<animation Image="units\tank %04d.bmp" FrameStart="-2147483647" FrameEnd="2147483647"/>)",
      R"(<animation Image="units\tank %s.bmp"/>)",
      R"(<animation Image="units\tank %d %d.bmp"/>)",
  };
  for (const char* xml : failing) {
    Snippet snippet(xml);
    EXPECT_EQ(world.definitions.GetAni(&context, snippet.Root()), nullptr) << xml;
    EXPECT_EQ(world.pools.ani.Used(), 0u) << xml;
    EXPECT_EQ(world.definitions.animations.Count(), 0) << xml;
  }

  // A full pool gives no definition either.
  std::vector<Ani*> filling;
  while (Ani* taken = new Ani()) filling.push_back(taken);
  // new Ani() yields null once the pool is full, which is what ends the loop above; the number
  // taken is therefore the pool's capacity.
  EXPECT_EQ(filling.size(), kAniPoolSlots);
  // With no FrameEnd the pattern needs just number 0, the one picture written, so the null below
  // comes from the full pool and not from the files. The same load succeeds once the slots are
  // free.
  Snippet good(R"(<animation Image="units\tank %04d.bmp"/>)");
  EXPECT_EQ(world.definitions.GetAni(&context, good.Root()), nullptr);
  for (Ani* taken : filling) delete taken;
  EXPECT_NE(world.definitions.GetAni(&context, good.Root()), nullptr);
  world.definitions.animations.DeleteAll();
}

// Three layouts are checked: one picture for each angle, blocks of frames for each direction, and
// the offset that anchors a picture to its position.
TEST_F(AniLoadTest, AnglesDirectionsAndAnchorsLayTheFramesOut) {
  // Every picture has its own colour, 0x100 times its number plus one, so a drawn pixel tells
  // which picture was chosen.
  for (int k = 0; k < 64; ++k)
    WriteSolid("units\\walk " + std::string(k < 10 ? "000" : "00") + std::to_string(k) + ".bmp", 2, 2,
               0x000100u * uint32_t(k + 1));
  for (int k = 0; k < 16; ++k)
    WriteSolid("units\\gun " + std::string(k < 10 ? "000" : "00") + std::to_string(k) + ".bmp", 2, 2, 5);
  WriteSolid("units\\house.bmp", 40, 30, 7);
  WriteSolid("units\\odd.bmp", 41, 31, 7);

  Snippet angles(R"(<animation Image="units\gun %04d.bmp" NumAngles="16"/>)");
  Ani* gun = world.definitions.GetAni(&context, angles.Root());
  ASSERT_NE(gun, nullptr);
  EXPECT_EQ(gun->NumFrames, 16);
  EXPECT_TRUE(gun->HasClassFlags(ClassFlag::SpriteRot));
  EXPECT_EQ(gun->FPS, 0);
  // A whole second passes and the frame stays at 0. With NumAngles the frames stand for headings,
  // so FPS is 0 and time must not move them.
  context.TimeStep = 1.0f;
  gun->Update(&context);
  EXPECT_EQ(gun->Frame, 0);

  // The 64 pictures are split among 8 directions. NumFrames counts the 8 frames of one direction,
  // while Frames keeps all 64.
  Snippet directional(
      R"(<animation Image="units\walk %04d.bmp" FrameEnd="64" DirectionalAnimation="8" Render="normal"/>)");
  Ani* walk = world.definitions.GetAni(&context, directional.Root());
  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(walk->NumFrames, 8);
  EXPECT_EQ(walk->Frames.Count(), 64);
  Bitmap target;
  ASSERT_TRUE(target.Create(4, 4));
  context.Target = &target;
  // The picture index is direction times frames per direction plus frame: 3 * 8 + 2 = 26, whose
  // colour is 0x100 * 27. Direction 8 would give 8 * 8 + 2 = 66, past the last index of 63.
  walk->Direction = 3;
  walk->Frame = 2;
  EXPECT_EQ(walk->Draw(&context), 0);
  EXPECT_EQ(target.GetPixel(0, 0), 0x000100u * 27);
  // A direction past the pictures draws nothing rather than reading past the list.
  walk->Direction = 8;
  EXPECT_EQ(walk->Draw(&context), 1);

  // An anchor offset moves the picture back by its width, height or half of them. The 40 x 30
  // house gives (-20, -30) for "bc" and (-40, 0) for "tr". Odd sizes are halved in whole pixels,
  // so 41 x 31 centred gives (-20, -15). Two numbers are taken as they stand, and the unknown word
  // "middle" leaves the offset at zero.
  struct Anchor {
    const char* xml;
    Vector2D offset;
  } anchors[] = {
      {R"(<animation Image="units\house.bmp" Offset="bc"/>)", {-20, -30}},
      {R"(<animation Image="units\house.bmp" Offset="tr"/>)", {-40, 0}},
      {R"(<animation Image="units\odd.bmp" Offset="c"/>)", {-20, -15}},
      {R"(<animation Image="units\odd.bmp" Offset="cl"/>)", {0, -15}},
      {R"(<animation Image="units\odd.bmp" Offset="3 -4"/>)", {3, -4}},
      {R"(<animation Image="units\odd.bmp" Offset="middle"/>)", {0, 0}},
  };
  for (const Anchor& anchor : anchors) {
    Snippet snippet(anchor.xml);
    Ani* ani = world.definitions.GetAni(&context, snippet.Root());
    ASSERT_NE(ani, nullptr) << anchor.xml;
    EXPECT_FLOAT_EQ(ani->Offset.x, anchor.offset.x) << anchor.xml;
    EXPECT_FLOAT_EQ(ani->Offset.y, anchor.offset.y) << anchor.xml;
  }
  world.definitions.animations.DeleteAll();
}

TEST_F(AniLoadTest, NewCompanionsArePreparedOnceAndAlphaMasksAreGivenBack) {
  // The frame covers its right pixel, so the shadow keeps only the left one.
  WritePicture("units\\gun.bmp", 2, 1, [](int i) { return i == 0 ? 0u : 0x00123456u; });
  // The shadow file is black all over, so any difference between its two pixels after the load
  // comes from the preparation.
  WriteSolid("units\\gun s.bmp", 2, 1, 0x000000);
  // The mask's dark pixel is cleared; the bright one stays.
  WritePicture("units\\gun c.bmp", 2, 1, [](int i) { return i == 0 ? 0x00101010u : 0x00FF0000u; });
  Snippet rotated(R"(<animation Image="units\gun.bmp" Render="rotated"/>)");
  Ani* gun = world.definitions.GetAni(&context, rotated.Root());
  ASSERT_NE(gun, nullptr);
  ASSERT_EQ(gun->ShadowFrames.Count(), 1);
  const Bitmap& shadow = *gun->ShadowFrames[0];
  ASSERT_FALSE(shadow.HasRunList());
  // The kept shadow pixel has turned from black to white, and the one under the frame's opaque
  // pixel is now 0. The shadow of this rotated animation has no run list, so it is read by pixel.
  EXPECT_EQ(shadow.GetPixel(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(shadow.GetPixel(1, 0), 0u);
  ASSERT_EQ(gun->TeamFrames.Count(), 1);
  const Bitmap& team = *gun->TeamFrames[0];
  ASSERT_TRUE(team.HasRunList());
  EXPECT_EQ(team.runs[0], 1);  // one run of one pixel, at x 1
  EXPECT_EQ(team.runs[1], 1);
  // The rotated frame is cropped to its opaque pixel.
  EXPECT_EQ(gun->FrameWidth, 1);

  // The mask is a separate file with the prefix "A_". Its value 0x80 ends up in the top byte of
  // the frame's pixels, turning 0x00FF8000 into 0x80FF8000.
  WriteSolid("effects\\fire.bmp", 2, 2, 0x00FF8000);
  WriteSolid("effects\\A_fire.bmp", 2, 2, 0x00008000);
  Snippet alpha(R"(<animation Image="effects\fire.bmp" RenderOp="8"/>)");
  Ani* fire = world.definitions.GetAni(&context, alpha.Root());
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->Render, 5);
  EXPECT_EQ(fire->Frames[0]->GetPixel(1, 1), 0x80FF8000u);
  const std::vector<std::string> names = CachedNames();
  // Once merged into the frame the mask has no further use, so its name must not remain in the
  // cache.
  EXPECT_EQ(std::find(names.begin(), names.end(), "effects\\A_fire.bmp"), names.end());
  world.definitions.animations.DeleteAll();
}

TEST_F(AniLoadTest, LowResolutionShrinksNewFrames) {
  WriteSolid("units\\big.bmp", 48, 30, 0x00FFFFFF);
  context.SetResolution(true);
  Snippet snippet(R"(<animation Image="units\big.bmp" Render="normal" Pos="10 20"/>)");
  Ani* ani = world.definitions.GetAni(&context, snippet.Root());
  ASSERT_NE(ani, nullptr);
  // The figures fit a factor of 0.7 with the fraction of a pixel dropped: 48 becomes 33.6 and then
  // 33, 30 becomes 21, and the position's 10 becomes 7.
  EXPECT_EQ(ani->FrameWidth, 33);
  EXPECT_EQ(ani->FrameHeight, 21);
  EXPECT_FLOAT_EQ(ani->Pos.x, 7);
  world.definitions.animations.DeleteAll();
}

// Two worlds seeded alike pick the same random start frames for their definitions and instances, whatever the
// interface's pictures and the sounds draw from the shared stream in between.
TEST_F(AniLoadTest, WorldsOfOneSeedDrawAlikeWhilePicturesAndSoundsDraw) {
  constexpr int kFrames = 16;
  // Adding 1000 and cutting off the first digit pads the number to three places, as "%03d"
  // expects: 7 becomes 1007 and then "007".
  for (int i = 0; i < kFrames; ++i) WriteSolid("units\\spin " + std::to_string(1000 + i).substr(1) + ".bmp", 2, 2, 0x1);
  const char* const xml[] = {
      R"(<animation Image="units\spin %03d.bmp" FrameEnd="16" StartAtRandomFrame="1"/>)",
      R"(<animation Image="units\spin %03d.bmp" FrameEnd="16" StartAtRandomFrame="1" FPS="5"/>)",
      R"(<animation Image="units\spin %03d.bmp" FrameEnd="16" StartAtRandomFrame="1" FPS="7"/>)",
  };
  struct Drawn {
    std::vector<int32_t> frames;
    uint32_t state = 0;
  };
  // Plays one world through three loads and notes every start frame. The world's stream has the
  // same seed in both runs while the shared stream has different ones, so a world draw taken from
  // the shared stream would be likely to show up in the frames.
  auto play = [&](World& world, bool othersDraw) {
    world.random.Seed(2024);
    SeedRand(othersDraw ? 77 : 5);
    Drawn drawn;
    // The snippets outlive the loop because the definitions keep pointers to their elements until
    // DeleteAll.
    std::vector<Snippet> snippets(std::begin(xml), std::end(xml));
    for (Snippet& snippet : snippets) {
      Ani* ani = world.definitions.GetAni(&context, snippet.Root());
      EXPECT_NE(ani, nullptr);
      if (!ani) continue;
      drawn.frames.push_back(ani->Frame);
      if (othersDraw) {
        // A sound's variant and an interface picture's start frame, both from the shared stream.
        RandomRange(0, 100);
        Snippet gui(xml[0]);
        Ani interfacePicture;
        interfacePicture.Pictures = &pictures;
        FrameContext interfaceContext = context;
        // The picture draws from the stream in its context, so the interface's copy is pointed at
        // the shared one; the world's state is compared around the load to prove it was not
        // touched.
        interfaceContext.Random = &SharedRandom();
        const uint32_t worldState = world.random.State();
        EXPECT_EQ(interfacePicture.LoadXml(&interfaceContext, gui.Root()), 0);
        EXPECT_EQ(world.random.State(), worldState) << "the interface drew from the world's stream";
        // This Ani is a local and not in the world's definition list, so DeleteAll below does not
        // reach it and its frames are released by hand.
        interfacePicture.ReleaseFrames();
      }
      AniInst instance;
      // Binding draws a start frame for the instance, and copying it into an array draws another.
      // With the definition's own that makes three draws for each element.
      instance.Bind(ani);
      drawn.frames.push_back(instance.Frame);
      Array<AniInst> copies;
      EXPECT_TRUE(copies.Add(instance));
      if (copies.Count() > 0) drawn.frames.push_back(copies[0].Frame);
    }
    drawn.state = world.random.State();
    world.definitions.animations.DeleteAll();
    return drawn;
  };
  World quiet;
  World busy;
  const Drawn alone = play(quiet, false);
  const Drawn shared = play(busy, true);
  // Equal frames alone could hide an extra draw at the end, so the final state of the stream is
  // compared as well.
  EXPECT_EQ(alone.frames, shared.frames);
  EXPECT_EQ(alone.state, shared.state);
  // The frames were drawn, not left at 0: nine draws of sixteen frames are not all alike.
  EXPECT_NE(std::count(alone.frames.begin(), alone.frames.end(), alone.frames[0]),
            static_cast<std::ptrdiff_t>(alone.frames.size()));
  // The state has moved on from a freshly seeded stream, which shows that the draws came from the
  // world's stream.
  EXPECT_NE(alone.state, RandomStream(2024).State());
}

// A definition draws its random start frames only from the stream its load was handed: none at all without one,
// so a world's definition can never fall back on the shared stream.
TEST_F(AniLoadTest, RandomStartFramesComeOnlyFromTheStreamTheLoadWasHanded) {
  constexpr int kFrames = 16;
  for (int i = 0; i < kFrames; ++i) WriteSolid("units\\spin " + std::to_string(1000 + i).substr(1) + ".bmp", 2, 2, 0x1);
  Snippet snippet(R"(<animation Image="units\spin %03d.bmp" FrameEnd="16" StartAtRandomFrame="1"/>)");
  RandomStream own(31);
  struct Case {
    const char* what;
    RandomStream* stream;
    bool sharedDraws;
  };
  for (const Case& c : {Case{"no stream", nullptr, false}, Case{"its own stream", &own, false},
                        Case{"the shared stream", &SharedRandom(), true}}) {
    // Seeding again for each case makes a fresh RandomStream(5) the mark of an unused shared
    // stream, so any draw from it shows as a different state below.
    SeedRand(5);
    const uint32_t ownBefore = own.State();
    FrameContext loading = context;
    loading.Random = c.stream;
    Ani ani;
    ani.Pictures = &pictures;
    ASSERT_EQ(ani.LoadXml(&loading, snippet.Root()), 0) << c.what;
    AniInst instance;
    // Bind is handed the definition and no context, so an instance can reach the load's stream
    // only through its definition.
    instance.Bind(&ani);
    EXPECT_EQ(SharedRandom().State() != RandomStream(5).State(), c.sharedDraws) << c.what;
    // The private stream moves in its own case and stays put in the other two.
    EXPECT_EQ(own.State() != ownBefore, c.stream == &own) << c.what;
    if (!c.stream) {
      EXPECT_EQ(ani.Frame, 0) << "without a stream a definition starts at its first frame";
      EXPECT_EQ(instance.Frame, 0);
    }
    ani.ReleaseFrames();
  }
}

TEST(AniPlayTest, PassesWrapHoldAndStopAfterLoopFor) {
  FrameContext context;
  context.TimeStep = 0.1f;
  Ani ani;
  ani.NumFrames = 4;
  ani.FPS = 10;
  ani.LoopFor = 2;
  // A step of 0.1 at 10 frames a second is one frame. Seven steps go 1, 2, 3, 0, 1, 2, 3, which is
  // one finished pass and the last frame of the second.
  for (int step = 0; step < 7; ++step) ani.Update(&context);
  EXPECT_EQ(ani.Play, 1);
  EXPECT_EQ(ani.Plays, 1);
  EXPECT_EQ(ani.Frame, 3);
  // The eighth step ends the second pass and so meets LoopFor: play stops, the pass count returns
  // to 0 and the frame goes back to the first. The update after it changes nothing.
  ani.Update(&context);
  EXPECT_EQ(ani.Play, 0);
  EXPECT_EQ(ani.Plays, 0);
  EXPECT_EQ(ani.Frame, 0);
  ani.Update(&context);
  EXPECT_EQ(ani.Frame, 0);

  Ani holding;
  holding.NumFrames = 4;
  holding.FPS = 10;
  holding.AutoReset = 0;
  // Without AutoReset the animation holds its last frame. Steps 1 to 3 reach frame 3, and steps 4
  // to 9 each run into the end, giving six passes.
  for (int step = 0; step < 9; ++step) holding.Update(&context);
  EXPECT_EQ(holding.Frame, 3);
  EXPECT_EQ(holding.Plays, 6);  // every step that reaches the end counts a pass

  // Absurd steps neither hang nor leave the frames.
  for (float step : {1e30f, INFINITY, 1e6f}) {
    Ani fast;
    fast.NumFrames = 3;
    context.TimeStep = step;
    fast.Update(&context);
    // Just the range is checked, since an infinite step has no meaningful frame; the frame must
    // stay a valid index for drawing.
    EXPECT_GE(fast.Frame, 0);
    EXPECT_LT(fast.Frame, 3);
  }
}

// An AniInst has its own frame and play state, but drawing and direction go through the shared
// definition, so those steps write into it.
TEST(AniPlayTest, InstancesPlayTheirOwnFramesOfASharedDefinition) {
  World world;
  ASSERT_EQ(world.pools.Size(40), 0);
  Ani definition;
  definition.NumFrames = 8;
  definition.FPS = 8;
  definition.Play = 0;
  definition.ClassFlags = ClassFlag::Transform;
  definition.Pos = Vector2D(3, 4);
  AniInst instance;
  instance.Name = "own";
  instance.Bind(&definition);
  // Bind takes over the definition's flags and adds Animation; play state, speed and position are
  // copied too, so a stopped definition gives a stopped instance.
  EXPECT_EQ(instance.ClassFlags, ClassFlag::Transform | ClassFlag::Animation);
  EXPECT_EQ(instance.Playing, 0);
  EXPECT_FLOAT_EQ(instance.FPS, 8);
  EXPECT_FLOAT_EQ(instance.Pos.y, 4);

  // Eight frames cover 45 degrees each and the nearest one wins: 20 / 45 is 0.44 and gives 0,
  // while 23 / 45 is 0.51 and gives 1. At 350 degrees the result rounds to 8, which wraps to 0.
  struct Case {
    float angle;
    int16_t frame;
  } cases[] = {{0, 0}, {20, 0}, {23, 1}, {180, 4}, {337, 7}, {350, 0}};
  for (const Case& c : cases) {
    instance.SetFrameByProgress(c.angle);
    EXPECT_EQ(instance.Frame, c.frame) << c.angle;
  }
  // For a directional definition the angle picks the definition's Direction. The setting is
  // cleared again so that the steps below work on plain frames.
  definition.DirectionalAnimation = 8;
  instance.SetFrameByProgress(23);
  EXPECT_EQ(definition.Direction, 1);
  definition.DirectionalAnimation = 0;

  // SetFrame holds the number within the frames instead of wrapping it, so -4 gives 0 and 100
  // gives 7.
  instance.SetFrame(-4);
  EXPECT_EQ(instance.Frame, 0);
  instance.SetFrame(100);
  EXPECT_EQ(instance.Frame, 7);

  // An array of instances copies them through CopyFrom: the definition and frame, not the name.
  Array<AniInst> block;
  ASSERT_TRUE(block.Add(instance));
  ASSERT_TRUE(block.Add(instance));
  EXPECT_EQ(block[1].Ani, &definition);
  EXPECT_EQ(block[1].Frame, 7);
  EXPECT_TRUE(block[1].Name.IsEmpty());

  // Drawing writes the instance's frame into the definition, held within its frames.
  FrameContext context;
  // Writing the field directly bypasses the limit in SetFrame, so it is Draw that has to hold 30
  // down to 7.
  instance.Frame = 30;
  EXPECT_EQ(instance.Draw(&context), 1);  // no pictures to draw
  EXPECT_EQ(definition.Frame, 7);
  AniInst unbound;
  EXPECT_EQ(unbound.Update(&context), 1);
  EXPECT_EQ(unbound.Draw(&context), 1);
}

TEST(AniPlayTest, SavedStateRoundTripsAndRefusesOtherVersions) {
  Ani saved;
  saved.Frame = 5;
  saved.Plays = 2;
  saved.Render = 4;
  saved.FramePos = 5.5f;
  saved.Offset = Vector2D(-20, -30);
  // A counting archive measures the state first, so the buffer can be made to the exact size
  // before the same Serialize call writes into it.
  Archive counter;
  counter.BeginCount();
  const int32_t size = saved.Serialize(counter);
  ASSERT_EQ(size, 31 + 1 + 24);
  std::vector<uint8_t> bytes(size);
  Archive writer;
  writer.Attach(bytes.data(), bytes.size(), false);
  ASSERT_EQ(saved.Serialize(writer), size);
  Ani loaded;
  Archive reader;
  reader.Attach(bytes.data(), bytes.size());
  ASSERT_EQ(loaded.Serialize(reader), size);
  EXPECT_EQ(loaded.Frame, 5);
  EXPECT_EQ(loaded.Plays, 2);
  EXPECT_EQ(loaded.Render, 4);
  EXPECT_FLOAT_EQ(loaded.FramePos, 5.5f);
  EXPECT_FLOAT_EQ(loaded.Offset.y, -30);
  // The byte at offset 31, after the first 31 bytes of state, holds the version. Changing it to 2
  // makes the load return -1 instead of a size. Attaching again sets the reader back to the start
  // of the buffer.
  bytes[31] = 2;
  reader.Attach(bytes.data(), bytes.size());
  EXPECT_EQ(loaded.Serialize(reader), -1);
}

}  // namespace
