// The sound events: the table and file names, loudness and pan, variant counts from the data, and events played
// by name through the sound manager under the silent audio output.
#include "game/services/SoundEvents.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/files/LoadFile.h"
#include "engine/os/Clock.h"
#include "engine/os/SoundLibrary.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/SoundFixtures.h"

namespace {

// Events 45 and 46 share one name, so the way back by name gives the first, 45. Event 0 is in the
// table with an empty name; 108 is the last one, and a number past either end gives null, not an
// empty string.
TEST(SoundEventsTest, NamesAndFilesFollowTheEventTable) {
  struct Case {
    int32_t event;
    const char* name;
  };
  const Case names[] = {{0, ""},
                        {1, "UnitFire"},
                        {45, "toinka01"},
                        {46, "toinka01"},
                        {54, "MenuSelect"},
                        {63, "LevelUp"},
                        {64, "UnitSelected"},
                        {91, "MegaUnitResponse"},
                        {96, "NotifyCountdown"},
                        {108, "NotifyBaseNone"}};
  for (const Case& c : names) EXPECT_STREQ(SoundEventName(c.event), c.name) << c.event;
  EXPECT_EQ(SoundEventName(109), nullptr);
  EXPECT_EQ(SoundEventName(-1), nullptr);
  EXPECT_EQ(FindSoundEvent("toinka01"), 45);
  EXPECT_EQ(FindSoundEvent("MenuChange"), 55);
  EXPECT_EQ(FindSoundEvent("NoSuchEvent"), -1);

  struct File {
    int32_t event;
    int32_t count;
    int32_t variant;
    const char* file;
  };
  // A file number appears only when the count is above one: count 1 gives MenuSelect.ogg, while
  // count 4 with variant 3 gives UnitMove 03.ogg, two digits after a space. Events 69 and 92 lie
  // in the voices folder, 54 and 63 directly in sounds.
  const File files[] = {
      {54, 1, 0, "sounds\\MenuSelect.ogg"},
      {69, 4, 3, "sounds\\voices\\UnitMove 03.ogg"},
      {63, 2, 1, "sounds\\LevelUp 01.ogg"},
      {92, 1, 0, "sounds\\voices\\NotifyOre.ogg"},
  };
  for (const File& f : files) EXPECT_TRUE(SoundEventFileName(f.event, f.count, f.variant) == f.file) << f.file;
  EXPECT_TRUE(SoundEventFileName(54, 0, 0).IsEmpty());
}

// Volume is 100 x (1 - distance / radius), and pan is 100 x sideways offset / radius, held between
// -100 and 100. A point 200 to the right gives 50 and 50. With an object and an emitter, the
// emitter sets the volume and the object the pan: an emitter 100 away gives 75, and an object 1600
// to the right comes to 400 and is held at 100.
TEST(SoundEventsTest, LoudnessFallsWithDistanceAndThePanStaysInRange) {
  const Vector2D centre(1000.0f, 1000.0f);
  const float radius = 400.0f;
  struct Case {
    const char* what;
    Vector2D object;
    Vector2D emitter;
    bool hasObject;
    Vector2D position;
    bool hasPosition;
    bool looping;
    // A volume of 0, reached exactly at the radius, refuses a sound that plays once; a looping one
    // is let through at volume 1.
    bool refused;
    int32_t volume;
    int32_t pan;
  };
  const Case cases[] = {
      {"nowhere", {}, {}, false, {}, false, false, false, 100, 0},
      {"at the centre", {}, {}, false, {1000, 1000}, true, false, false, 100, 0},
      {"half way right", {}, {}, false, {1200, 1000}, true, false, false, 50, 50},
      {"quarter left", {}, {}, false, {900, 1000}, true, false, false, 75, -25},
      {"exactly at the radius", {}, {}, false, {1400, 1000}, true, false, true, 0, 0},
      {"emitter near, object far", {2600, 1000}, {1100, 1000}, true, {}, false, false, false, 75, 100},
      {"object far left", {-900, 1000}, {1000, 1100}, true, {}, false, false, false, 75, -100},
      {"silent emitter", {1000, 1000}, {1400, 1000}, true, {}, false, false, true, 0, 0},
      {"silent looping emitter", {1000, 1000}, {1400, 1000}, true, {}, false, true, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SoundPlace place;
    // SoundPlace holds pointers, so the vectors must outlive the call; they lie in the cases
    // array, which does.
    if (c.hasObject) {
      place.objectPosition = &c.object;
      place.emitterPosition = &c.emitter;
    }
    if (c.hasPosition) place.position = &c.position;
    const SoundLevel level = ComputeSoundLevel(place, centre, radius, c.looping);
    EXPECT_EQ(level.refused, c.refused);
    // The volume and pan in a refused row are fillers and are not compared.
    if (c.refused) continue;
    EXPECT_EQ(level.volume, c.volume);
    EXPECT_EQ(level.pan, c.pan);
  }
}

TEST(SoundEventsTest, VariantCountsComeFromTheDataGroups) {
  TiXmlDocument document;
  document.Parse(
      "<sounds><group Name=\"UnitMove\" Num=\"3\"/><group Name=\"toinka01\" Num=\"2\"/>"
      "<group Name=\"MenuSelect\" Num=\"0\"/><group Name=\"Nothing\" Num=\"4\"/><group Name=\"Weld\" Num=\"x\"/>"
      "<group Name=\"Build\" Num=\"-3\"/><group Name=\"unitmove\" Num=\"9\"/>"
      "<group><property name=\"Name\" value=\"MenuChange\"/><property name=\"Num\" value=\"4\"/></group>"
      "<other Name=\"UnitMove\" Num=\"8\"/></sounds>");
  SoundEvents events;
  // Event 13 gets a count of 9 before the data is read, so the 1 found later shows that
  // CountSoundVariants resets old counts and does not just skip a group it cannot use.
  events.SetVariantCount(13, 9);
  // The 5 fits events, not groups: four groups have a known name and a usable number, and toinka01
  // serves both 45 and 46. A Num of 0 is usable; x and -3 are not.
  EXPECT_EQ(events.CountSoundVariants(&document), 5);
  EXPECT_EQ(events.GetVariantCount(69), 3) << "names match exactly; only groups count";
  EXPECT_EQ(events.GetVariantCount(55), 4) << "a group given through property children";
  EXPECT_EQ(events.GetVariantCount(45), 2);
  EXPECT_EQ(events.GetVariantCount(46), 2);
  EXPECT_EQ(events.GetVariantCount(54), 0);
  EXPECT_EQ(events.GetVariantCount(13), 1) << "a broken count leaves the event at one file";
  EXPECT_EQ(events.GetVariantCount(14), 1);
  // A null document gives 0 and still resets the counts, so 69 is back at 1.
  EXPECT_EQ(events.CountSoundVariants(nullptr), 0);
  EXPECT_EQ(events.GetVariantCount(69), 1);
}

// A sound manager on the silent output, reading the effects as loose files of a scratch folder.
class SoundEventsPlayTest : public testing::Test {
 protected:
  // The output and the loose file setting are in place before sounds.Init, and the effects are on
  // disk before a test asks for one. All the files hold the same click, so the tests tell sounds
  // apart by group and cached name. A new test that plays another file has to add it to the list
  // here.
  void SetUp() override {
    ASSERT_TRUE(SetSoundOutput(SoundOutput::None));
    looseFilesBefore = SetUseLooseFiles(true);
    const filetest::Bytes click = soundfixtures::Ogg(soundfixtures::Tone(2205, 1, 0.5f, 22050), 1, 22050);
    for (const char* name : {"MenuSelect.ogg", "MenuChange.ogg", "NewPopUp.ogg", "NotifyCountdown.ogg", "EnvWind.ogg",
                             "ConfirmMoveOrder.ogg", "GateOpen.ogg", "ExplodeUnitSurface.ogg", "InfantryDied.ogg",
                             "BulletHitMetal.ogg", "units/cannon.ogg"}) {
      // rfind with position 0 can match only at the start, so this is a prefix test:
      // NotifyCountdown.ogg goes to sounds/voices/, units/cannon.ogg to sounds/units/.
      const std::string folder = std::string(name).rfind("Notify", 0) == 0 ? "sounds/voices/" : "sounds/";
      filetest::WriteFile(scratch.Path() / (folder + name), click);
    }
    ASSERT_EQ(sounds.Init(false, 22050, true), S_OK);
    SetTestClock(&clock);
    clock.Advance(1000);
    // With this centre and a radius of 300, a point at 650, 500 is half way out and gives volume
    // 50 and pan 50.
    state.viewCentre = Vector2D(500.0f, 500.0f);
    state.radius = 300.0f;
  }
  // googletest calls TearDown even when an ASSERT in SetUp has failed, so these lines also run
  // after a partial start. The test clock is a member of the fixture and has to be taken out
  // before it is destroyed.
  void TearDown() override {
    SetTestClock(nullptr);
    sounds.Shutdown();
    SetUseLooseFiles(looseFilesBefore);
    SetSoundOutput(SoundOutput::Device);
  }
  bool Cached(const char* name) {
    for (int32_t i = 0; i < sounds.Effects().Count(); ++i)
      if (sounds.Effects().Name(i) == name) return true;
    return false;
  }

  // Members are built in this order and destroyed in reverse: current needs scratch.Path(), so
  // scratch has to stand first, and it outlives current.
  filetest::ScratchFolder scratch;
  filetest::CurrentFolder current{scratch.Path()};
  TestClock clock;
  SoundManager sounds;
  SoundEvents events;
  SoundEventState state;
  bool looseFilesBefore = false;
};

TEST_F(SoundEventsPlayTest, MenuSoundsAreRequestedByTheirNames) {
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, "MenuSelect"), S_OK);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, "MenuChange"), S_OK);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundNewPopUp), S_OK);
  ASSERT_EQ(sounds.PlayingCount(), 3);
  EXPECT_EQ(sounds.PlayingCopy(0)->group, kSoundMenuSelect);
  EXPECT_EQ(sounds.PlayingCopy(1)->group, kSoundMenuChange);
  EXPECT_EQ(sounds.PlayingCopy(2)->group, kSoundNewPopUp);
  EXPECT_EQ(sounds.PlayingCopy(0)->baseVolume, 100);
  EXPECT_EQ(sounds.PlayingCopy(0)->GetPan(), 0);
  EXPECT_TRUE(Cached("sounds\\MenuSelect.ogg"));
  EXPECT_TRUE(Cached("sounds\\MenuChange.ogg"));
  EXPECT_TRUE(Cached("sounds\\NewPopUp.ogg"));
  EXPECT_EQ(SoundEvents::CountPlayingSoundEvent(sounds, kSoundMenuChange), 1);

  EXPECT_EQ(events.PlaySoundEvent(sounds, state, "NoSuchSound"), S_FALSE);
  // 109 is one past the last event. An unknown event is S_FALSE, which is not an error code, while
  // the missing file below gives a negative result.
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, 109), S_FALSE);
  EXPECT_LT(events.PlaySoundEvent(sounds, state, "Thunder"), 0) << "a missing file is the manager's failure";
}

TEST_F(SoundEventsPlayTest, SettingsStatesAndLimitsRefuseSounds) {
  struct Case {
    const char* what;
    SoundEventState change;
    int32_t event;
  };
  // These states are copies of the fixture's with one reason to refuse. The paused game needs both
  // flags: with paused alone, as in pausedMenu below, the menu sound plays.
  SoundEventState silent = state;
  silent.soundVolume = 0;
  SoundEventState pausedGame = state;
  pausedGame.paused = true;
  pausedGame.playing = true;
  SoundEventState demonstration = state;
  demonstration.silentState = true;
  SoundEventState noNotify = state;
  noNotify.enableNotifyVoices = 0;
  SoundEventState noVoices = state;
  noVoices.enableVoiceSounds = 0;
  const Case cases[] = {
      {"effects volume 0", silent, kSoundMenuSelect},
      {"paused game", pausedGame, kSoundMenuSelect},
      {"demonstration or loading", demonstration, kSoundMenuSelect},
      {"notification voices off", noNotify, kSoundNotifyCountdown},
      {"voices off", noVoices, kSoundNotifyCountdown},
      {"a unit's own sound without a unit", state, kSoundUnitFire},
      {"a selection voice without a unit", state, kSoundUnitSelected},
  };
  for (const Case& c : cases) EXPECT_EQ(events.PlaySoundEvent(sounds, c.change, c.event), S_FALSE) << c.what;
  SoundEventState pausedMenu = state;
  pausedMenu.paused = true;
  EXPECT_EQ(events.PlaySoundEvent(sounds, pausedMenu, kSoundMenuSelect), S_OK) << "a paused title still clicks";

  events.SetVariantCount(kSoundMenuChange, 0);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundMenuChange), S_FALSE);

  // A point outside the field is not heard; one inside sets loudness and pan, and loops where the event says.
  const Vector2D far(900.0f, 500.0f);
  const Vector2D near(650.0f, 500.0f);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundGateOpen, &far), S_FALSE);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, 36, &near), S_OK);
  // A new copy goes to the end of the playing list, so the last index is the sound just started.
  Sound* wind = sounds.PlayingCopy(sounds.PlayingCount() - 1);
  EXPECT_EQ(wind->group, 36);
  EXPECT_TRUE(wind->IsLooping());
  EXPECT_EQ(wind->baseVolume, 50);

  // Many sounds playing crowd the gates out, and the crowd factor lowers effects below 43.
  state.crowdFactor = 0.6f;
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundGateOpen, &near), S_OK);
  // The distance gives 50, and the crowd factor of 0.6 brings it to 30.
  EXPECT_EQ(sounds.PlayingCopy(sounds.PlayingCount() - 1)->baseVolume, 30);
}

TEST_F(SoundEventsPlayTest, VoicesWaitForTheVoiceClockAndTheCountdownForTenSeconds) {
  // Two waits are separate: clock time since the last voice and, for the countdown, game time. 300
  // ms is too short and 600 ms is enough. The loop moves the clock a full second per step, so only
  // the ten seconds of game time refuse there; after 32 the next would be at 42, past the end of
  // the loop.
  events.voiceClock.Restart();
  clock.Advance(300);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundNotifyCountdown), S_FALSE) << "0.3 s after the last voice";
  clock.Advance(300);
  state.gameTime = 12.0f;
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundNotifyCountdown), S_OK);
  int32_t played = 1;
  for (int32_t second = 13; second < 40; ++second) {
    clock.Advance(1000);
    state.gameTime = static_cast<float>(second);
    if (events.PlaySoundEvent(sounds, state, kSoundNotifyCountdown) == S_OK) ++played;
  }
  EXPECT_EQ(played, 3) << "at 12, 22 and 32 s of game time";

  // With no voice chance a move order is only confirmed.
  state.percChanceVoice = 0;
  clock.Advance(1000);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundUnitMove), S_OK);
  EXPECT_EQ(sounds.PlayingCopy(sounds.PlayingCount() - 1)->group, kSoundConfirmMoveOrder);
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundUnitDied), S_FALSE);
}

TEST_F(SoundEventsPlayTest, ObjectSoundsTakeTheTypesFilesAndDomainsAndTheEmittersPlace) {
  // The soundIds are indexes into this list: 2 is a sound file of the unit's own, and 1 is
  // SmallArms, for which a hit plays the common metal sound. The state keeps only a pointer, so
  // names has to live as long as events are played with it.
  const Array<String> names = [] {
    Array<String> list;
    for (const char* name : {"temp", "SmallArms", "sounds\\units\\cannon.ogg"}) list.Add(String(name));
    return list;
  }();
  state.unitSoundNames = &names;
  SoundObject tank;
  tank.owner = 7;
  tank.position = Vector2D(650.0f, 500.0f);
  tank.flags = SoundObject::Ground | SoundObject::Surface | SoundObject::InSoundField;
  tank.soundIds[kUnitSoundFire] = 2;
  tank.soundIds[kUnitSoundHit] = 1;
  // soldier and outside copy the tank and then replace its flags, which drops InSoundField. That
  // refuses outside as an emitter, yet soldier is still heard, as its case gives no emitter.
  SoundObject soldier = tank;
  soldier.flags = SoundObject::Infantry | SoundObject::MegaUnit | SoundObject::Ground;
  SoundObject outside = tank;
  outside.flags = SoundObject::Ground;

  struct Case {
    const char* what;
    int32_t event;
    const SoundObject* object;
    const SoundObject* emitter;
    int32_t result;
    int32_t group;  // of the copy that started
  };
  const Case cases[] = {
      {"the type's firing sound", kSoundUnitFire, &tank, &tank, S_OK, kSoundUnitFire},
      {"an emitter outside the field", kSoundUnitFire, &outside, &outside, S_FALSE, 0},
      {"a hit of the common metal sound", kSoundBulletHit, &tank, nullptr, S_OK, kSoundBulletHitMetal},
      {"a ground and sea unit explodes as a ship", kSoundExplode, &tank, nullptr, S_OK, 19},
      {"an infantry mega unit dies as a soldier", kSoundExplode, &soldier, nullptr, S_OK, kSoundInfantryDied},
      {"no moving sound named", kSoundUnitMoving, &tank, &tank, S_FALSE, 0},
  };
  for (const Case& c : cases) {
    // The count before the call is also the index of the new copy, if one starts.
    const int32_t before = sounds.PlayingCount();
    EXPECT_EQ(events.PlaySoundEvent(sounds, state, c.event, c.object, c.emitter, nullptr), c.result) << c.what;
    if (c.result != S_OK) continue;
    ASSERT_EQ(sounds.PlayingCount(), before + 1) << c.what;
    EXPECT_EQ(sounds.PlayingCopy(before)->group, c.group) << c.what;
  }
  Sound* fire = sounds.PlayingCopy(0);
  EXPECT_TRUE(Cached("sounds\\units\\cannon.ogg"));
  EXPECT_EQ(fire->userValue, 2);
  EXPECT_EQ(fire->owner, 7u) << "the emitter owns its sounds";
  EXPECT_NEAR(fire->baseVolume, 50, 1) << "half the radius away";
  EXPECT_NEAR(fire->GetPan(), 50, 1);

  // Four copies of one firing sound are the most; a fifth waits.
  for (int32_t i = 0; i < 3; ++i) {
    tank.position.x += 1.0f;  // not merged into the copy that has just started
    clock.Advance(50);
    sounds.UpdatePlaying(0.05f);
    EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundUnitFire, &tank, &tank, nullptr), S_OK) << i;
  }
  // The first case and the three turns of the loop make the four copies.
  EXPECT_EQ(events.PlaySoundEvent(sounds, state, kSoundUnitFire, &tank, &tank, nullptr), S_FALSE);
}

// The share comes from the file counts: three common files and one for aircraft make 1 in 4, about
// 1000 of 4000 draws. The standard deviation is about 27, so 120 leaves ample room, and the fixed
// seed makes the run repeatable.
TEST(SoundEventsTest, VoiceFamiliesTakeTheirDomainFormByItsShareOfTheFiles) {
  SoundEvents events;
  events.SetVariantCount(kSoundUnitMove, 3);
  events.SetVariantCount(kSoundUnitMove + 1, 1);
  SoundObject jet;
  jet.flags = SoundObject::Airborne;
  SeedRand(3);
  int32_t air = 0;
  for (int32_t i = 0; i < 4000; ++i) {
    // PickSoundVariant takes the event by reference and may change it, so it is set anew for each
    // draw.
    int32_t event = kSoundUnitMove;
    events.PickSoundVariant(event, &jet, false);
    air += event == kSoundUnitMove + 1 ? 1 : 0;
  }
  EXPECT_NEAR(air, 1000, 120) << "one time in four";
  int32_t forced = kSoundUnitMove;
  events.PickSoundVariant(forced, &jet, true);
  EXPECT_EQ(forced, kSoundUnitMove + 1);
  SoundObject landAndSea;
  // Ground and Surface together give no single domain for a voice, so even the forced pick leaves
  // the event alone. Explosions differ: in the test above the same two flags lead to event 19.
  landAndSea.flags = SoundObject::Ground | SoundObject::Surface;
  int32_t none = kSoundUnitDied;
  events.PickSoundVariant(none, &landAndSea, true);
  EXPECT_EQ(none, kSoundUnitDied) << "no domain keeps the family's event";
}

}  // namespace
