// Definitions: unit types loaded from a small schema (part trees, classes, attack masks, spheres, picture bounds,
// effects), one step at a time or all at once; failures that leave nothing behind; cloning at the pool limit;
// the computer players' type lists and the mission's name list.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <string>

#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/files/Loader.h"
#include "engine/files/ResourceCache.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/PictureFiles.h"
#include "game/world/AniInst.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"
#include "game/services/PictureSource.h"
#include "game/world/World.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/game/world/PictureFolderTest.h"
#include "tests/game/world/WorldTestSupport.h"
#include "tests/support/LogCapture.h"

using testsupport::LogCapture;

namespace {

// Ten units, of which the one with a CacheType makes no type, so nine are loaded. They are
// arranged in pairs and contrasts: Tank names a projectile that comes after it, Shell names one
// that does not exist, Tower and Gun differ in a class, and so do Tank and Lead. The order of the
// elements matters, because type indexes and the time at which names can be resolved follow from
// it. Adding or moving a unit changes the counts and indexes that the tests below compare.
constexpr const char* kSchema = R"(
<schema>
  <unit Name="Tank" Id="33" Speed="70" Range="200" RepeatRate="1.5" MaxHealth="300" Projectile="Shell" Width="40" Height="2">
    <classes><class Name="HasTurret"/><class Name="Gunnery"/><class Name="NotPlayerControlled"/></classes>
    <attack><class Name="Airborne"/></attack>
    <bounds><sphere Pos="0 -4" Radius="16"/><sphere Radius="8"/></bounds>
    <object StateGroup="Dead"><animation Image="units\wreck.bmp"/></object>
    <object StateGroup="Idle">
      <animation Image="units\hull.bmp"/>
      <unit Type="Barrel" RotVel="200"><animation Image="units\hull.bmp"/><object Type="Muzzle" Pos="0 -18"/></unit>
    </object>
  </unit>
  <unit Name="Cached" Id="34" CacheType="1"/>
  <unit Name="Shell" Id="35" Projectile="Nowhere" Speed="300">
    <classes><class Name="Airborne"/></classes>
    <attack/>
  </unit>
  <unit Name="Turbine" Id="2" PowerReserve="75" MetalStorage="100">
    <classes><class Name="Building"/><class Name="Power Cell"/><class Name="AI_BuildOne"/></classes>
    <object StateGroup="Idle"><params MaxHealth="5"/></object>
  </unit>
  <unit Name="Big Turbine" Id="3" PowerReserve="150"><classes><class Name="Power Cell"/></classes></unit>
  <unit Name="Tower" Id="11" RepeatRate="1"><classes><class Name="MissileDefense"/></classes></unit>
  <unit Name="Gun" Id="12" RepeatRate="1"/>
  <unit Name="Lead" Id="43" Speed="5" RepeatRate="1"><classes><class Name="AI_DontAutoBuild"/></classes></unit>
  <unit Name="Tech 2" Id="50" Type="Stat"/>
  <unit Name="Hold" Id="200" UnitOrder="1"/>
</schema>)";

// Each test gets its own world and its own document. The document has to outlive the loaded types,
// because a type keeps a pointer to its schema element. TearDown releases the types while the
// document still exists.
class DefinitionsTest : public worldtest::PictureFolderTest {
 protected:
  void SetUp() override {
    worldtest::PictureFolderTest::SetUp();
    // A 20 x 10 picture, opaque from (4, 2) to (11, 7) inclusive.
    WriteOpaque("units\\hull.bmp", 20, 10, [](int x, int y) { return x >= 4 && x < 12 && y >= 2 && y < 8; });
    WriteOpaque("units\\wreck.bmp", 4, 4, [](int, int) { return true; });
  }
  // Types and picture definitions are released before the base class takes down its set-up. A
  // world made inside a test is not covered by this and has to be released there.
  void TearDown() override {
    world.definitions.ReleaseUnitTypes();
    world.definitions.animations.DeleteAll();
    worldtest::PictureFolderTest::TearDown();
  }

  // A picture of one colour where opaque(x, y) holds, black elsewhere.
  template <typename Opaque>
  void WriteOpaque(const std::string& name, int width, int height, Opaque opaque) {
    // The picture is written by a running index, row after row, so the column is the remainder and
    // the row the quotient. For a width of 20, index 47 is the point (7, 2), which is opaque in
    // the hull picture.
    WritePicture(name, width, height, [&](int i) { return opaque(i % width, i / width) ? 0x00406080u : 0u; });
  }

  // The returned pointer belongs to the fixture and must not be deleted. A syntax error is
  // recorded as a failure, but the test goes on with whatever was parsed.
  TiXmlDocument* Parse(const char* xml) {
    document.Parse(xml);
    EXPECT_FALSE(document.Error());
    return &document;
  }

  World world;
  TiXmlDocument document;
};

// Loads the whole schema in one call and then looks at single types. The log is captured from
// before the load, since the held footprint and the missing effect show up there as lines of text.
TEST_F(DefinitionsTest, TypesLoadWithPartsClassesMasksSpheresBoundsAndEffects) {
  LogCapture log;
  ASSERT_EQ(world.definitions.LoadUnits(Parse(kSchema), &context, false), 0);
  ASSERT_EQ(world.definitions.unitTypes.Count(), 9) << "the cached child makes no type";
  Unit* tank = world.definitions.FindUnitDef("Tank");
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->TypeIndex, 0);
  // The cached unit stands between Tank and Shell in the schema, yet Shell gets index 1: a unit
  // that makes no type uses up no index.
  EXPECT_EQ(world.definitions.unitTypes[1]->TypeIndex, 1);
  // Ground is not in Tank's class list. It is what a type gets when it names no domain: Turbine,
  // which names only Building, has it as well, while Shell, which names Airborne, does not.
  EXPECT_TRUE(tank->HasClassFlags(ClassFlag::Transform | ClassFlag::Mobile | ClassFlag::Gun | ClassFlag::Ground));
  EXPECT_TRUE(tank->HasClassFlags2(ClassFlag2::HasTurret));
  EXPECT_EQ(tank->ClassFlags3 & ClassFlag3::NotPlayerControlled, ClassFlag3::NotPlayerControlled);
  // The mask is exactly Airborne, so a filled attack list replaces the default of ground and
  // surface and is not added to it.
  EXPECT_EQ(tank->AttackMask, ClassFlag::Airborne);
  ASSERT_EQ(tank->Spheres.Count(), 2);
  EXPECT_EQ(tank->Spheres[0].y, -4);
  EXPECT_EQ(tank->Spheres[0].radius, 16);
  // The second sphere gives no Pos and therefore sits at the origin.
  EXPECT_EQ(tank->Spheres[1].x, 0);
  // Parts in document order: the Dead group, then the Idle group with its animation and its barrel.
  ASSERT_EQ(tank->Children.Count(), 2);
  Obj* idle = tank->Children[1];
  EXPECT_EQ(idle->StateGroup, StateIdle);
  ASSERT_EQ(idle->Children.Count(), 2);
  EXPECT_TRUE(idle->Children[0]->HasClassFlags(ClassFlag::Animation));
  EXPECT_TRUE(idle->Children[1]->HasClassFlags(ClassFlag::Unit | ClassFlag::Barrel));
  EXPECT_EQ(Definitions::FindBarrelAnimation(idle->Children[1]), idle->Children[1]->Children[0]);
  // Both animation parts naming one element share its definition; the idle one gives the bounds.
  EXPECT_EQ(world.definitions.animations.Count(), 3);
  // Bounds are measured from the middle of the 20 x 10 picture, around the opaque part with a
  // margin of 4. Left is 4 - 4 - 10 = -10 and top 2 - 4 - 5 = -7. The right and bottom edges are
  // one past the last opaque point, so they use 12 and 8: 12 + 4 - 10 = 6 and 8 + 4 - 5 = 7.
  EXPECT_EQ(tank->Bounds[0], 4 - 4 - 10);
  EXPECT_EQ(tank->Bounds[1], 2 - 4 - 5);
  EXPECT_EQ(tank->Bounds[2], 12 + 4 - 10);
  EXPECT_EQ(tank->Bounds[3], 8 + 4 - 5);
  // A footprint wider than the placement tests sweep is held, with a log line.
  EXPECT_EQ(tank->Width, 16);
  // Only the width of 40 was cut; the height of 2 is within the limit and stays as written.
  EXPECT_EQ(tank->Height, 2);
  EXPECT_TRUE(LogCapture::Contains("held to 16 x 2"));

  Unit* shell = world.definitions.FindUnitDef("Shell");
  EXPECT_TRUE(shell->HasClassFlags(ClassFlag::Airborne));
  EXPECT_FALSE(shell->HasClassFlags(ClassFlag::Ground));
  EXPECT_EQ(shell->AttackMask, ClassFlag::Ground | ClassFlag::Surface) << "an empty attack list keeps the default";
  EXPECT_TRUE(world.definitions.FindUnitDef("Turbine")->HasClassFlags(ClassFlag::Ground | ClassFlag::Building));
  // The tank's projectile names a type loaded after it, so only an effect check after loading finds it.
  EXPECT_TRUE(LogCapture::Contains("Warning Unit Shell Effect Projectile Nowhere not found in PCD."));
  // A name that is not found leaves the index at 0. Tank's entry becomes 255 once the check is
  // repeated, because Shell exists by then.
  EXPECT_EQ(shell->EffectIndex[0], 0);
  world.definitions.CheckUnitEffects(tank);
  EXPECT_EQ(tank->EffectIndex[0], 255);
  EXPECT_FALSE(LogCapture::Contains("FAILED to load"));
  // A second call on a finished set reports success and adds nothing, so the count stays at 9.
  EXPECT_EQ(world.definitions.LoadUnits(&document, &context, false), 0) << "loading is done once";
  EXPECT_EQ(world.definitions.unitTypes.Count(), 9);
}

// An effect index must fit in a byte. The controller at position 7 can be stored; the one at
// position 260 cannot, and cutting it to a byte would quietly select controller 260 - 256 = 4. It
// has to be treated as not found instead.
TEST_F(DefinitionsTest, EffectControllersPastTheByteRangeAreRefused) {
  ParticleController* controllers[300] = {};
  for (int i = 0; i < 300; ++i) {
    controllers[i] = new ParticleController();
    // The filler controllers share one name that the schema never uses, so a wrong match could not
    // pass for a right one.
    controllers[i]->Name = i == 7 ? "Seven" : (i == 260 ? "Far" : "Other");
    world.definitions.particleControllers.Add(controllers[i]);
  }
  LogCapture log;
  // In one-step mode the call returns 1 after loading a type, even when it was the only one; the
  // end is reported by the next call.
  ASSERT_EQ(world.definitions.LoadUnits(Parse(R"(<schema><unit Name="A" Trail="Seven" Smoke="Far"/></schema>)"),
                                        &context, true),
            1);
  EXPECT_EQ(world.definitions.FindParticleController("Seven"), 7);
  EXPECT_EQ(world.definitions.FindParticleController("None"), -1);
  Unit* unit = world.definitions.unitTypes[0];
  EXPECT_EQ(unit->EffectIndex[1], 7);
  // The refused name leaves its entry at 0 and a warning in the log, just like a name that does
  // not exist.
  EXPECT_EQ(unit->EffectIndex[8], 0);
  EXPECT_TRUE(LogCapture::Contains("Effect Smoke Far not found"));
  // The controllers belong to the test. They are deleted here and the list is emptied after that,
  // so the world is not left holding pointers to freed objects.
  for (ParticleController* controller : controllers) delete controller;
  world.definitions.particleControllers.Clear();
}

// Two worlds load the same document, one type at a time and all at once. Since they share it, the
// Element pointers can be compared directly and must be equal.
TEST_F(DefinitionsTest, OneStepLoadingGivesTheTypesOfFullLoading) {
  World stepped;
  int32_t steps = 0;
  int32_t result = 1;
  TiXmlDocument* schema = Parse(kSchema);
  while ((result = stepped.definitions.LoadUnits(schema, &context, true)) == 1) ++steps;
  EXPECT_EQ(result, 0);
  // Nine calls return 1, one for each type, and a tenth returns 0. The cached unit does not cost a
  // step of its own.
  EXPECT_EQ(steps, 9);
  ASSERT_EQ(world.definitions.LoadUnits(schema, &context, false), 0);
  ASSERT_EQ(stepped.definitions.unitTypes.Count(), world.definitions.unitTypes.Count());
  for (int32_t i = 0; i < world.definitions.unitTypes.Count(); ++i) {
    EXPECT_EQ(stepped.definitions.unitTypes[i]->Name, world.definitions.unitTypes[i]->Name);
    EXPECT_EQ(stepped.definitions.unitTypes[i]->Element, world.definitions.unitTypes[i]->Element);
    EXPECT_EQ(stepped.definitions.unitTypes[i]->TypeIndex, i);
    EXPECT_EQ(stepped.definitions.unitTypes[i]->Children.Count(), world.definitions.unitTypes[i]->Children.Count());
  }
  // TearDown releases only the fixture's world, so this one gives back its types and animations
  // itself.
  stepped.definitions.ReleaseUnitTypes();
  stepped.definitions.animations.DeleteAll();
  // Loading fails without a document, and below it also fails for a document whose root is not a
  // schema.
  EXPECT_EQ(World().definitions.LoadUnits(nullptr, &context, false), E_FAIL);
  TiXmlDocument other;
  other.Parse("<other/>");
  EXPECT_EQ(World().definitions.LoadUnits(&other, &context, false), E_FAIL);
}

// The bad unit is built so that it fails late: its group and the empty unit inside it exist
// already when the missing picture is reached. All of that has to be given back, which the counts
// of the three pools show.
TEST_F(DefinitionsTest, AFailingTypeLeavesNoSlotTakenAndIsTriedAgain) {
  LogCapture log;
  TiXmlDocument* schema = Parse(R"(<schema>
    <unit Name="Good"><object StateGroup="Idle"><animation Image="units\hull.bmp"/></object></unit>
    <unit Name="Bad"><object StateGroup="Idle"><unit/><animation Image="units\missing.bmp"/></object></unit>
  </schema>)");
  // Taken before loading, so that the later check counts only the slots this schema added.
  const uint32_t objsBefore = CurrentObjectPools()->obj.Used();
  EXPECT_EQ(world.definitions.LoadUnits(schema, &context, false), E_FAIL);
  // The unit and its part that failed are named, for the log and for the player's message.
  const std::string failure = world.definitions.loadFailure.Text() ? world.definitions.loadFailure.Text() : "";
  EXPECT_EQ(failure,
            "schema.xml: the unit \"Bad\": its picture \"units/missing.bmp\" cannot be loaded: it is missing");
  EXPECT_TRUE(LogCapture::Contains("FAILED to load " + failure)) << LogCapture::Text();
  ASSERT_EQ(world.definitions.unitTypes.Count(), 1);
  // Only the good type's parts remain: its group, its animation instance and the type itself.
  EXPECT_EQ(CurrentObjectPools()->obj.Used(), objsBefore + 1);
  // One slot for the good type; the failed type and the unit nested in it have returned theirs.
  EXPECT_EQ(CurrentObjectPools()->unit.Used(), 1u);
  EXPECT_EQ(CurrentObjectPools()->aniInst.Used(), 1u);
  // The next call tries the failing type again, and again leaves nothing behind.
  EXPECT_EQ(world.definitions.LoadUnits(schema, &context, false), E_FAIL);
  EXPECT_EQ(world.definitions.unitTypes.Count(), 1);
  EXPECT_EQ(CurrentObjectPools()->unit.Used(), 1u);
  EXPECT_EQ(CurrentObjectPools()->aniInst.Used(), 1u);
}

// A part is copied only while at least two slots are free. With two free, the first part leaves
// one and the second is refused. With three free, both fit and one slot remains. The type has two
// bare parts, so each costs exactly one slot of the Obj pool.
TEST_F(DefinitionsTest, CloningKeepsTwoSlotsFreeInEveryPool) {
  ASSERT_EQ(world.definitions.LoadUnits(Parse(R"(<schema><unit Name="Two"><object/><object/></unit></schema>)"),
                                        &context, false),
            0);
  const Unit* type = world.definitions.unitTypes[0];
  Array<Obj*> filler;
  // Leaves `free` slots of the Obj pool.
  auto fillTo = [&](uint32_t free) {
    while (CurrentObjectPools()->obj.Capacity() - CurrentObjectPools()->obj.Used() > free) filler.Add(new Obj());
  };
  Unit* instance = new Unit();
  fillTo(2);
  EXPECT_EQ(world.definitions.CloneUnitDefinition(instance, type, instance), E_OUTOFMEMORY);
  EXPECT_EQ(instance->Children.Count(), 1) << "the first part took one of the two free slots";
  // A failed clone keeps the parts it had already received, so whoever made the instance must
  // release it. The second attempt starts with a new one.
  world.UnlinkObject(instance);
  instance = new Unit();
  // The filler goes back before the pool is filled again to a different level.
  for (Obj* obj : filler) delete obj;
  filler.Clear();
  fillTo(3);
  EXPECT_EQ(world.definitions.CloneUnitDefinition(instance, type, instance), 0);
  EXPECT_EQ(instance->Children.Count(), 2);
  EXPECT_EQ(CurrentObjectPools()->obj.Capacity() - CurrentObjectPools()->obj.Used(), 1u);
  EXPECT_EQ(instance->Name, "Two");
  // Parts are copied and not shared, so releasing the instance leaves the type's own parts alone.
  EXPECT_NE(instance->Children[0], type->Children[0]);
  for (Obj* obj : filler) delete obj;
  world.UnlinkObject(instance);
}

// The lists are compared as text, with each name followed by a semicolon, so one comparison covers
// members, order and count, and an empty list gives an empty string.
TEST_F(DefinitionsTest, AiListsAndMissionNamesComeFromTheTypes) {
  ASSERT_EQ(world.definitions.LoadUnits(Parse(kSchema), &context, false), 0);
  // Added before the lists are built, because that call also extends the mission's names.
  world.definitions.missionAllowed.Add(String("Technologies"));
  world.definitions.BuildAiBaseLists();
  auto names = [](const Array<Unit*>& list) {
    std::string all;
    for (const Unit* type : list) all += std::string(type->Name.Text()) + ";";
    return all;
  };
  // Tank and Lead both have Speed and RepeatRate, but Lead carries AI_DontAutoBuild. Shell moves
  // as well, yet has no RepeatRate.
  EXPECT_EQ(names(world.definitions.aiAttackTypes), "Tank;") << "Lead is left to its own rules";
  // Neither Tower nor Gun has a Speed; of the two, only Tower carries the class MissileDefense,
  // and it is left out.
  EXPECT_EQ(names(world.definitions.aiDefenceTypes), "Gun;");
  // The order is not that of the schema, where Turbine comes first.
  EXPECT_EQ(names(world.definitions.aiPowerTypes), "Big Turbine;Turbine;");
  // Turbine appears in three lists, for its power, its MetalStorage and its class AI_BuildOne: a
  // type may belong to several.
  EXPECT_EQ(names(world.definitions.aiStorageTypes), "Turbine;");
  EXPECT_EQ(names(world.definitions.aiLimitedTypes), "Turbine;");
  EXPECT_EQ(names(world.definitions.aiMegaTypes), "");
  // One name has become three: Tech 2, whose Type is Stat, and Hold, which has a UnitOrder, have
  // joined the one that was put in.
  ASSERT_EQ(world.definitions.missionAllowed.Count(), 3);
  EXPECT_EQ(world.definitions.missionAllowed[0], "Hold");
  EXPECT_EQ(world.definitions.missionAllowed[1], "Tech 2");
  EXPECT_EQ(world.definitions.missionAllowed[2], "Technologies");
  world.definitions.BuildAiBaseLists();
  EXPECT_EQ(names(world.definitions.aiPowerTypes), "Big Turbine;Turbine;") << "the lists are built once";
}

}  // namespace
