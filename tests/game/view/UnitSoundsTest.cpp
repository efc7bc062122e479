// The sounds of world objects read after the world's step: loops limited per name, the fly-by's wait on game time
// and the shared stream, the announcement of object events by kind and size, and silence without a player.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "game/services/SoundEvents.h"
#include "game/view/UnitSounds.h"
#include "game/world/World.h"
#include "tests/game/world/WorldTestSupport.h"

using worldtest::MakeUnit;

namespace {

// Keeps the sounds that play, as a sound manager would.
class SoundLog : public ObjectSoundPlayer {
 public:
  bool IsPlaying(int32_t event, const Obj* object) const override {
    return std::find(playing.begin(), playing.end(), std::make_pair(event, object)) != playing.end();
  }
  int32_t CountPlaying(int32_t event, const char* name) const override {
    return int32_t(std::count_if(playing.begin(), playing.end(), [&](const auto& entry) {
      return entry.first == event && static_cast<const Obj*>(entry.second)->Name == name;
    }));
  }
  void Play(int32_t event, const Obj* object) override { playing.emplace_back(event, object); }
  void Stop(int32_t event, const Obj* object) override {
    playing.erase(std::remove(playing.begin(), playing.end(), std::make_pair(event, object)), playing.end());
  }
  void PlayUnitSound(int32_t event, const Obj* object) override { playing.emplace_back(event, object); }
  std::vector<std::pair<int32_t, const Obj*>> playing;
};

class UnitSoundsTest : public worldtest::PoolTest {
 protected:
  void SetUp() override {
    PoolTest::SetUp();
    sounds.SetPlayer(&log);
  }
  void TearDown() override {
    for (Unit* unit : made) delete unit;
    PoolTest::TearDown();
  }
  Unit* Make(uint32_t flags, uint32_t flags2 = ClassFlag2::InSoundField) {
    Unit* unit = MakeUnit(0, 0, flags, flags2);
    made.Add(unit);
    return unit;
  }

  SoundLog log;
  UnitSounds sounds;
  Array<Unit*> made;
};

TEST_F(UnitSoundsTest, AtMostThreeUnitsOfOneNamePlayTheSameLoop) {
  for (int i = 0; i < 4; ++i) {
    Unit* tank = Make(ClassFlag::Mobile);
    tank->Name = "Tank";
    Order move;
    move.Kind = OrderMove;
    tank->Orders.Add(move);
  }
  sounds.Update(made, 0.05f, false);
  EXPECT_EQ(log.playing.size(), 3u);
  EXPECT_FALSE(log.IsPlaying(2, made[3]));
  // A unit that stops gives its loop up; then the fourth may play.
  made[0]->Orders.Clear();
  sounds.UpdateLoops(made[0], false);
  sounds.UpdateLoops(made[3], false);
  EXPECT_TRUE(log.IsPlaying(2, made[3]));
  EXPECT_FALSE(log.IsPlaying(2, made[0]));
  // Nothing starts while paused.
  made[0]->Orders.Add(made[3]->Orders[0]);
  sounds.UpdateLoops(made[0], true);
  EXPECT_FALSE(log.IsPlaying(2, made[0]));
}

TEST_F(UnitSoundsTest, AFireSoundStartsWhileAtMostItsLimitOfOneNamePlay) {
  for (int i = 0; i < 4; ++i) {
    Unit* laser = Make(0);
    laser->Name = "Beam Tower";
    if (i < 3) log.Play(kSoundUnitFire, laser);
    EXPECT_EQ(sounds.CanStartSound(kSoundUnitFire, "Beam Tower", 3), true) << i;
  }
  log.Play(kSoundUnitFire, made[3]);
  EXPECT_FALSE(sounds.CanStartSound(kSoundUnitFire, "Beam Tower", 3));
  EXPECT_TRUE(sounds.CanStartSound(kSoundUnitFire, "Gun Turret", 3));
  sounds.SetPlayer(nullptr);
  EXPECT_FALSE(sounds.CanStartSound(kSoundUnitFire, "Gun Turret", 3));
}

TEST_F(UnitSoundsTest, JetFlybyWaitsOnGameTimeAndDrawsOnlyFromTheSharedStream) {
  Unit* jet = Make(ClassFlag::Mobile | ClassFlag::Airborne, ClassFlag2::InSoundField | ClassFlag2::SoundJetFlyby);
  jet->Altitude = 1;
  sounds.flybyTimer = 1;
  sounds.Update(made, 0.6f, false);
  EXPECT_FALSE(log.IsPlaying(15, jet));
  sounds.Update(made, 5.0f, true);
  EXPECT_FALSE(log.IsPlaying(15, jet)) << "a paused game does not hurry the next jet";
  SeedRand(9);
  const uint32_t worldStream = world.random.State();
  sounds.Update(made, 0.6f, false);
  EXPECT_TRUE(log.IsPlaying(15, jet));
  EXPECT_GE(sounds.flybyTimer, 0);
  EXPECT_LE(sounds.flybyTimer, 5);
  EXPECT_NE(SharedRandom().State(), RandomStream(9).State()) << "the wait came from the shared stream";
  EXPECT_EQ(world.random.State(), worldStream);
}

TEST_F(UnitSoundsTest, ObjectEventsSoundByKindAndSize) {
  struct Case {
    const char* what;
    ObjectEvent event;
    uint32_t flags;
    int32_t width, height;
    int32_t sound;
  };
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
    object->Width = c.width;
    object->Height = c.height;
    log.playing.clear();
    sounds.Announce(c.event, object);
    const std::vector<std::pair<int32_t, const Obj*>> expected = {{c.sound, object}};
    EXPECT_EQ(log.playing, expected) << c.what;
  }
}

TEST_F(UnitSoundsTest, NothingPlaysWithoutAPlayer) {
  UnitSounds silent;
  Unit* tank = Make(ClassFlag::Mobile | ClassFlag::Airborne, ClassFlag2::InSoundField | ClassFlag2::SoundJetFlyby);
  tank->Altitude = 1;
  silent.Update(made, 1.0f, false);
  silent.Announce(ObjectEvent::Completed, tank);
  EXPECT_EQ(silent.flybyTimer, 0) << "nothing runs";
  EXPECT_TRUE(log.playing.empty());
}

}  // namespace
