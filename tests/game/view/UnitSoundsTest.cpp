// The sounds of world objects read after the world's step: the sound field by distance and fog, loops limited per
// name, the fly-by's wait on game time and the shared stream, the announcement of object events, the loading of
// the unit types' sounds, and silence without a player.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "game/services/GameSettings.h"
#include "game/services/SoundEvents.h"
#include "game/view/UnitSounds.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

// Keeps the sounds that play, as a sound manager would: the event and the object (or emitter) they belong to.
class SoundLog : public ObjectSoundPlayer {
 public:
  // The owner is kept as a plain number because it may come from an emitter as well as from an
  // object; 0 marks a sound that belongs to neither.
  struct Entry {
    int32_t event;
    uintptr_t owner;
    bool operator==(const Entry& other) const { return event == other.event && owner == other.owner; }
  };
  bool IsPlaying(int32_t event, const Obj* object) const override {
    return std::find(playing.begin(), playing.end(), Entry{event, Id(object)}) != playing.end();
  }
  // Owner 0 is ruled out before the cast. The others are read as live objects, so a unit must
  // outlive its entries for as long as this is called.
  int32_t CountPlaying(int32_t event, const char* name) const override {
    return int32_t(std::count_if(playing.begin(), playing.end(), [&](const Entry& entry) {
      return entry.event == event && entry.owner != 0 && reinterpret_cast<const Obj*>(entry.owner)->Name == name;
    }));
  }
  // Counts starts, not what plays now: Stop and clearing the playing list leave the values as they
  // are.
  int32_t CountPlayingWithValue(int32_t event, int32_t value) const override {
    return int32_t(std::count_if(values.begin(), values.end(), [&](const std::pair<int32_t, int32_t>& entry) {
      return entry.first == event && entry.second == value;
    }));
  }
  // An emitter takes precedence over the object as the owner, but the recorded value comes from
  // the object's firing sound, whatever the event is.
  int32_t Play(int32_t event, const SoundObject* object, const SoundObject* emitter, const Vector2D*) override {
    playing.push_back(Entry{event, emitter ? emitter->owner : object ? object->owner : 0});
    values.emplace_back(event, object ? object->soundIds[kUnitSoundFire] : 0);
    return 0;
  }
  // Event 0 matches every event, so it silences the object altogether.
  void Stop(int32_t event, const Obj* object) override {
    playing.erase(std::remove_if(playing.begin(), playing.end(),
                                 [&](const Entry& entry) {
                                   return entry.owner == Id(object) && (event == 0 || entry.event == event);
                                 }),
                  playing.end());
  }
  // Only the latest volume per object is kept, and it outlives the sound itself.
  void Adjust(const Obj* object, int32_t volume, int32_t) override { lastVolume[Id(object)] = volume; }
  int32_t PlayingCount() const override { return int32_t(playing.size()); }
  // The index must be below PlayingCount; a sound without an owner gives a null pointer.
  const Obj* PlayingOwner(int32_t index) const override {
    return reinterpret_cast<const Obj*>(playing[size_t(index)].owner);
  }
  // Every request is recorded, even one that fails. Names containing "missing" fail, which lets a
  // test play out a sound that cannot be loaded.
  bool Preload(const char* file) override {
    preloaded.push_back(file);
    return std::string(file).find("missing") == std::string::npos;
  }
  static uintptr_t Id(const Obj* object) { return reinterpret_cast<uintptr_t>(object); }

  std::vector<Entry> playing;
  std::vector<std::pair<int32_t, int32_t>> values;
  std::vector<std::string> preloaded;
  std::map<uintptr_t, int32_t> lastVolume;
};

class UnitSoundsTest : public worldtest::PoolTest {
 protected:
  // Ten tiles of 48 make a map 480 wide, so the listening centre at 240 is its middle. The path
  // grid has to exist because its visibility words decide what is seen through the fog.
  void SetUp() override {
    PoolTest::SetUp();
    sounds.SetPlayer(&log);
    sounds.centre = Vector2D(240.0f, 240.0f);
    sounds.radius = 200.0f;
    ASSERT_TRUE(world.SetMapSize(10, 10, 48, 48));
    ASSERT_TRUE(world.pathGrid.InitPathGrid(10, 10));
  }
  // The world's list is emptied before the units are deleted, so it never points at a dead one;
  // the base class then takes down the rest.
  void TearDown() override {
    world.objects.Clear();
    for (Unit* unit : made) delete unit;
    PoolTest::TearDown();
  }
  // Gives each unit the Unit and OnScreen flags and the same owner. The made list keeps it for
  // deletion in TearDown, so a test must not delete it itself.
  Unit* Make(uint32_t flags, float x = 240.0f, float y = 240.0f) {
    Unit* unit = MakeUnit(x, y, flags | ClassFlag::Unit, ClassFlag2::OnScreen, &owner);
    made.Add(unit);
    world.objects.Add(unit);
    return unit;
  }
  // An order of this kind is what makes the move loop play; clearing the orders ends it.
  static void Move(Unit* unit) {
    Order move;
    move.Kind = OrderMove;
    unit->Orders.Add(move);
  }

  SoundLog log;
  UnitSounds sounds;
  Player owner;
  Array<Unit*> made;
};

TEST_F(UnitSoundsTest, TheFieldHoldsWhatIsNearTheViewAndSeen) {
  struct Case {
    const char* what;
    float x;
    bool fog;
    uint16_t seen;  // visibility word of the unit's tile
    bool inside;
  };
  // The radius of 200 is exclusive: 439 lies 199 from the centre and is heard, 440 lies exactly
  // 200 away and is not.
  const Case cases[] = {
      {"at the centre", 240.0f, false, 0, true},       {"just inside the radius", 439.0f, false, 0, true},
      {"at the radius", 440.0f, false, 0, false},      {"under the fog", 240.0f, true, 0, false},
      {"seen through the fog", 240.0f, true, 1, true},
  };
  world.localPlayer = &owner;
  // The owner sees with bit 1, so a visibility word of 1 shows a tile to it and a word of 0 hides
  // it.
  owner.VisionMask = 1;
  for (const Case& c : cases) {
    Unit* tank = Make(ClassFlag::Mobile, c.x, 240.0f);
    tank->Name = "Tank";
    tank->SoundIds[kUnitSoundMove] = 2;
    Move(tank);
    // Every tile gets the same word, so the result does not depend on which tile the unit stands
    // on.
    for (uint16_t& word : world.pathGrid.VisibilityArray) word = c.seen;
    sounds.fogOfWar = c.fog ? 1 : 0;
    sounds.UpdateUnitSoundField(world, tank);
    EXPECT_EQ(tank->HasClassFlags2(ClassFlag2::InSoundField), c.inside) << c.what;
    EXPECT_EQ(log.IsPlaying(kSoundUnitMoving, tank), c.inside) << c.what;
    // Leaving the field silences the object.
    tank->Pos = Vector2D(900.0f, 900.0f);
    sounds.UpdateUnitSoundField(world, tank);
    EXPECT_FALSE(tank->HasClassFlags2(ClassFlag2::InSoundField)) << c.what;
    EXPECT_FALSE(log.IsPlaying(kSoundUnitMoving, tank)) << c.what;
  }
  // This unit has since been moved out of the field, yet its last volume is the one from the
  // centre: leaving stops the loop without adjusting it.
  EXPECT_EQ(log.lastVolume[SoundLog::Id(made[0])], 100) << "the centre is heard fully";
}

TEST_F(UnitSoundsTest, AtMostThreeUnitsOfOneNamePlayTheSameLoopAndNoneWhilePaused) {
  for (int i = 0; i < 4; ++i) {
    Unit* tank = Make(ClassFlag::Mobile);
    tank->Name = "Tank";
    Move(tank);
  }
  // All four stand at the centre and qualify. The first three take the loops, so the one added
  // last goes without.
  sounds.Update(world, 0.05f, 0.05f, 90);
  EXPECT_EQ(log.playing.size(), 3u);
  EXPECT_FALSE(log.IsPlaying(kSoundUnitMoving, made[3]));
  // A unit that stops gives its loop up; then the fourth may play.
  made[0]->Orders.Clear();
  // The order matters: the first unit has to release its loop before the fourth asks, or the
  // fourth would still find three playing.
  sounds.UpdateUnitSoundField(world, made[0]);
  sounds.UpdateUnitSoundField(world, made[3]);
  EXPECT_TRUE(log.IsPlaying(kSoundUnitMoving, made[3]));
  EXPECT_FALSE(log.IsPlaying(kSoundUnitMoving, made[0]));
  sounds.paused = 1;
  Move(made[0]);
  sounds.UpdateUnitSoundField(world, made[0]);
  EXPECT_FALSE(log.IsPlaying(kSoundUnitMoving, made[0]));
}

TEST_F(UnitSoundsTest, ATurretSoundsWhileTheWorldMarksItTurningAndTheMarkStays) {
  Unit* turret = Make(ClassFlag::Static);
  // The unit needs both flags: one says it has a turret, the other that the turret is turning now.
  turret->ClassFlags2 |= ClassFlag2::HasTurret | ClassFlag2::TurretMoving;
  turret->SoundIds[kUnitSoundTurret] = 3;
  sounds.UpdateUnitSoundField(world, turret);
  EXPECT_TRUE(log.IsPlaying(kSoundUnitTurret, turret));
  EXPECT_TRUE(turret->HasClassFlags2(ClassFlag2::TurretMoving)) << "the sounds only read the world's mark";
  turret->ClassFlags2 &= ~ClassFlag2::TurretMoving;
  sounds.UpdateUnitSoundField(world, turret);
  EXPECT_FALSE(log.IsPlaying(kSoundUnitTurret, turret));
}

TEST_F(UnitSoundsTest, JetFlybyWaitsOnGameTimeAndDrawsOnlyFromTheSharedStream) {
  Unit* jet = Make(ClassFlag::Mobile | ClassFlag::Airborne);
  jet->ClassFlags2 |= ClassFlag2::SoundJetFlyby | ClassFlag2::InSoundField;
  jet->Altitude = 1;
  // The wait goes from 1 to 0.4 in the first update, stays there through the paused 5 s, and
  // passes zero in the last update, which starts the sound.
  sounds.flybyTimer = 1;
  sounds.Update(world, 0.6f, 0.6f, 90);
  EXPECT_FALSE(log.IsPlaying(kSoundJetFlyby, jet));
  sounds.paused = 1;
  sounds.Update(world, 5.0f, 5.0f, 90);
  EXPECT_FALSE(log.IsPlaying(kSoundJetFlyby, jet)) << "a paused game does not hurry the next jet";
  sounds.paused = 0;
  SeedRand(9);
  // The world's stream is remembered because a draw from it for a sound would change the random
  // numbers the game itself gets next.
  const uint32_t worldStream = world.random.State();
  sounds.Update(world, 0.6f, 0.6f, 90);
  EXPECT_TRUE(log.IsPlaying(kSoundJetFlyby, jet));
  EXPECT_GE(sounds.flybyTimer, 0);
  EXPECT_LE(sounds.flybyTimer, 5);
  // A fresh stream with the same seed shows the state before any draw, so a difference means the
  // shared stream was used.
  EXPECT_NE(SharedRandom().State(), RandomStream(9).State()) << "the wait came from the shared stream";
  EXPECT_EQ(world.random.State(), worldStream);
}

TEST_F(UnitSoundsTest, ALasersFireSoundNeedsNoFieldButIsLimitedPerSound) {
  Unit* laser = Make(ClassFlag::Static);
  laser->ClassFlags2 |= ClassFlag2::Laser;
  laser->SoundIds[kUnitSoundFire] = 4;
  // Far beyond the radius, and the laser has no sound field flag either, so the field cannot be
  // what lets it sound.
  const Vector2D muzzle(900.0f, 900.0f);
  // Calls one to four find 0, 1, 2 and 3 playing and start; the fifth and sixth find four and are
  // refused. The count goes by the firing sound's value, 4 here, and not by unit.
  for (int32_t i = 0; i < 6; ++i) sounds.PlayWorldSound(kSoundUnitFire, laser, nullptr, &muzzle);
  EXPECT_EQ(log.CountPlayingWithValue(kSoundUnitFire, 4), 4) << "started while at most three played";
  laser->SoundIds[kUnitSoundFire] = 0;
  sounds.PlayWorldSound(kSoundUnitFire, laser, nullptr, &muzzle);
  EXPECT_EQ(log.playing.size(), 4u) << "a laser without a firing sound is silent";
}

TEST_F(UnitSoundsTest, ObjectEventsSoundByKindAndSize) {
  struct Case {
    const char* what;
    ObjectEvent event;
    uint32_t flags;
    int32_t width, height;
    int32_t sound;
  };
  // Both sides count for a building: 3 by 1 gets the same sound 32 as 1 by 1, while 2 by 2 gets 30
  // and 3 by 3 gets 31. The mega unit is also 3 by 3 but sounds 100, since its event differs.
  const Case cases[] = {
      {"small building", ObjectEvent::Completed, ClassFlag::Building, 1, 1, 32},
      {"building", ObjectEvent::Completed, ClassFlag::Building, 2, 2, 30},
      {"big building", ObjectEvent::Completed, ClassFlag::Building, 3, 3, 31},
      {"long building", ObjectEvent::Completed, ClassFlag::Building, 3, 1, 32},
      {"wall", ObjectEvent::Completed, ClassFlag::Wall, 1, 1, 33},
      {"unit", ObjectEvent::Completed, ClassFlag::Mobile, 1, 1, 24},
      {"veteran", ObjectEvent::Promoted, ClassFlag::Mobile, 1, 1, 63},
      {"technology", ObjectEvent::Researched, ClassFlag::Stat, 1, 1, 58},
      {"mega unit", ObjectEvent::MegaUnitStarted, ClassFlag::MegaUnit, 3, 3, 100},
  };
  for (const Case& c : cases) {
    Unit* object = Make(c.flags);
    object->Width = static_cast<uint8_t>(c.width);
    object->Height = static_cast<uint8_t>(c.height);
    // Earlier cases must not remain, because the whole list is compared with a single expected
    // entry.
    log.playing.clear();
    sounds.Announce(c.event, object);
    const std::vector<SoundLog::Entry> expected = {{c.sound, SoundLog::Id(object)}};
    EXPECT_EQ(log.playing, expected) << c.what;
  }
}

TEST_F(UnitSoundsTest, LoadingGivesEachTypeThePositionsOfItsSounds) {
  // Covers a file shared by two types, the placeholder temp, the common SmallArms and a file the
  // log refuses to load.
  worldtest::Snippet xml(
      "<a><unit Name='Tank' SoundFire='sounds\\units\\cannon.ogg' SoundMove='temp' SoundHit='SmallArms'/>"
      "<unit Name='Gunboat' SoundFire='sounds\\units\\cannon.ogg' SoundTurret='sounds\\units\\missing.ogg'/></a>");
  TiXmlElement* tankElement = xml.Root()->FirstChildElement("unit");
  Unit* tank = Make(0);
  Unit* boat = Make(0);
  // The types point into the parsed snippet, so it has to stay alive while the sounds are loaded.
  tank->Element = tankElement;
  boat->Element = tankElement->NextSiblingElement("unit");
  world.definitions.unitTypes.Add(tank);
  world.definitions.unitTypes.Add(boat);
  SoundEvents events;
  GameSettings settings;
  settings.EnableVoiceSounds = 0;

  // Neither of the first two calls, one at volume 0 and one with the last argument false, may mark
  // the sounds as loaded, or the third would skip its work and leave the positions below unset.
  settings.SoundVolume = 0;
  EXPECT_EQ(sounds.LoadSounds(world, events, settings, false, true), 1);
  EXPECT_TRUE(log.preloaded.empty()) << "a silent game reads no sound";
  settings.SoundVolume = 100;
  EXPECT_EQ(sounds.LoadSounds(world, events, settings, false, false), 0);
  EXPECT_EQ(sounds.soundsLoaded, 0) << "without sound a later call loads";
  EXPECT_EQ(sounds.LoadSounds(world, events, settings, false, true), 0);
  // The units belong to the made list, which deletes them in TearDown, so the definitions must let
  // go of them first.
  world.definitions.unitTypes.Clear();

  // A position of 0 means no sound and 1 is the common hit, so the first file of a type's own
  // lands at 2.
  EXPECT_EQ(tank->SoundIds[kUnitSoundFire], 2);
  EXPECT_EQ(boat->SoundIds[kUnitSoundFire], 2) << "one name, one position";
  EXPECT_EQ(tank->SoundIds[kUnitSoundMove], 0) << "temp is no sound";
  EXPECT_EQ(tank->SoundIds[kUnitSoundHit], 1) << "SmallArms is the common hit";
  EXPECT_EQ(boat->SoundIds[kUnitSoundTurret], 0) << "a sound that does not load";
  ASSERT_EQ(world.unitSounds.Count(), 4);
  for (const std::string& file : log.preloaded) {
    EXPECT_EQ(file.find("voices"), std::string::npos) << file << ": voices are off";
    EXPECT_NE(file, "sounds\\UnitFire.ogg") << "the type's sounds have no own files";
  }
  EXPECT_NE(std::find(log.preloaded.begin(), log.preloaded.end(), "sounds\\Thunder.ogg"), log.preloaded.end());
  const size_t loaded = log.preloaded.size();
  EXPECT_EQ(sounds.LoadSounds(world, events, settings, false, true), 0);
  EXPECT_EQ(log.preloaded.size(), loaded) << "once per run";

  // Past 255 names the byte would wrap onto another sound: nothing more is added.
  for (int32_t i = world.unitSounds.Count(); i < 256; ++i) world.unitSounds.Add(String("sounds\\units\\x.ogg"));
  // The 9 is a marker: it is still there afterwards only if the refused load leaves the caller's
  // index alone.
  uint8_t index = 9;
  worldtest::Snippet more("<unit SoundFire='sounds\\units\\new.ogg'/>");
  tank->Element = more.Root();
  sounds.LoadUnitSound(world, tank, "SoundFire", index);
  EXPECT_EQ(index, 9);
  EXPECT_EQ(world.unitSounds.Count(), 256);
}

TEST_F(UnitSoundsTest, NothingPlaysWithoutAPlayer) {
  UnitSounds silent;
  Unit* jet = Make(ClassFlag::Mobile | ClassFlag::Airborne);
  jet->ClassFlags2 |= ClassFlag2::SoundJetFlyby;
  jet->Altitude = 1;
  // The field is centred on a jet in the air, so only the lack of a player can keep it quiet.
  silent.radius = 200.0f;
  silent.centre = jet->Pos;
  silent.Update(world, 1.0f, 1.0f, 90);
  silent.Announce(ObjectEvent::Completed, jet);
  EXPECT_FALSE(silent.CanStartSound(kSoundUnitFire, 1, 3));
  // A full second has passed, yet the timer was neither counted down nor given a new wait.
  EXPECT_EQ(silent.flybyTimer, 0) << "nothing runs";
  EXPECT_TRUE(log.playing.empty());
}

}  // namespace
