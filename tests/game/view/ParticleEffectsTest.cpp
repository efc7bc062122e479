// The particle effects the world asks for: the sparking arcs of blasts and stuns, the weld sparks over construction,
// the flash request and the rest of the mega unit's voice.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "game/world/Player.h"
#include "tests/game/view/ViewTestSupport.h"

namespace {

// Asks a WorldView for shock arcs, weld sparks, a flash and the mega voice, then reads the
// particles, timers and flash fields it leaves. Tests that need particles load this schema through
// WithArcs, while Loaded gives a view without a shock animation. The view keeps its timers between
// calls, so a test sets them by hand before each request it wants judged on another condition.
// Random results are checked as ranges.
constexpr const char* kArcsSchema = R"(
<animations>
  <animation Name="None" Image="effects\none.bmp"/>
  <animation Name="Shock Arc" Image="effects\shock %04d.bmp" FrameEnd="6" FPS="15" Offset="c"/>
  <animation Name="Weld Spark" Image="effects\weld %04d.bmp" FrameEnd="4" FPS="16" Offset="c"/>
</animations>
<particlecontrollers/>
)";

class ParticleEffectsTest : public viewtest::ViewTest {
 protected:
  // Uses EXPECT because the ASSERT macros return without a value and so do not compile in a
  // function that returns a reference.
  WorldView& WithArcs() {
    EXPECT_TRUE(MakeView(kArcsSchema));
    EXPECT_EQ(view->LoadParticleControllers(0), 0);
    return *view;
  }
};

TEST_F(ParticleEffectsTest, ArcsFallInsideTheirDiscAndNeedAShockAnimation) {
  WorldView& plain = Loaded();
  plain.AddShockParticles(Vector2D(200, 200), 40, 10, 1.5f);
  EXPECT_EQ(plain.particles.particles.Count(), 0) << "no Shock animation: no arcs";
  // The view goes before the definitions it was built on, and the animations are emptied so that
  // WithArcs loads the schema into a clean set.
  view.reset();
  world.definitions.ReleaseParticleControllers();
  world.definitions.animations.DeleteAll();

  WorldView& arcs = WithArcs();
  SeedRand(3);
  arcs.AddShockParticles(Vector2D(200, 200), 40, 30, 1.5f);
  ASSERT_EQ(arcs.particles.particles.Count(), 30);
  for (const Particle& particle : arcs.particles.particles) {
    const Vector2D offset = particle.position - Vector2D(200, 200);
    EXPECT_LE(offset.x * offset.x + offset.y * offset.y, 40.0f * 40.0f);
    // Lifetimes spread by a tenth either way around the 1.5 s asked for, 1.35 to 1.65; the small
    // margin takes up float rounding.
    EXPECT_GE(particle.lifetime, 1.35f - 1e-4f);
    EXPECT_LE(particle.lifetime, 1.65f + 1e-4f);
    EXPECT_EQ(particle.velocity, Vector2D(0, 0));
  }
  // A disc smaller than a pixel keeps every arc on its centre.
  arcs.particles.Clear();
  arcs.AddShockParticles(Vector2D(50, 60), 0.5f, 3, 2.0f);
  ASSERT_EQ(arcs.particles.particles.Count(), 3);
  EXPECT_EQ(arcs.particles.particles[0].position, Vector2D(50, 60));
}

TEST_F(ParticleEffectsTest, WeldSparksWaitForTheSoundFieldAndTheTimer) {
  WorldView& arcs = WithArcs();
  Player owner;
  Unit* site = worldtest::MakeUnit(100, 100, 0, 0, &owner);
  // A timer below zero has run out, so only the missing sound field flag can refuse this spark.
  arcs.weldTimer = -1;
  EXPECT_FALSE(arcs.SpawnWeldEffect(site, 10, 20)) << "not in the sound field";
  site->ClassFlags2 |= ClassFlag2::InSoundField;
  arcs.weldTimer = 0.5f;
  EXPECT_FALSE(arcs.SpawnWeldEffect(site, 10, 20)) << "the timer has not run out";
  arcs.weldTimer = -1;
  arcs.cameraOffset = Vector2D(300, 400);
  EXPECT_TRUE(arcs.SpawnWeldEffect(site, 10, 20));
  EXPECT_GE(arcs.weldTimer, 0);
  ASSERT_EQ(arcs.particles.particles.Count(), 1);
  // The spark's place is given relative to the view: camera (300, 400) plus (10, 20) is (310,
  // 420).
  EXPECT_EQ(arcs.particles.particles[0].position, Vector2D(310, 420));
  EXPECT_FLOAT_EQ(arcs.particles.particles[0].lifetime, 4.0f / 16.0f) << "one play of its four frames";
  EXPECT_FALSE(arcs.SpawnWeldEffect(site, 10, 20)) << "the timer runs again";
  // Three sites of one owner share one rate: about one turn in three comes.
  owner.ai.UnderConstruction = 3;
  SeedRand(11);
  int32_t turns = 0;
  for (int32_t i = 0; i < 3000; ++i) {
    // Each turn starts with the timer run out, which leaves the shared rate as the one thing that
    // can refuse.
    arcs.weldTimer = -1;
    turns += arcs.SpawnWeldEffect(site, 10, 20) ? 1 : 0;
  }
  // A chance of one in three over 3000 turns gives 1000 with a standard deviation of about 26, so
  // 120 is a wide margin.
  EXPECT_NEAR(turns, 1000, 120);
  delete site;
}

TEST_F(ParticleEffectsTest, TheMegaVoiceRestsAndTheFlashStarts) {
  WorldView& plain = Loaded();
  Unit* victim = worldtest::MakeUnit(100, 100);
  EXPECT_FALSE(plain.TakeMegaVoice(victim)) << "off screen";
  victim->ClassFlags2 |= ClassFlag2::OnScreen;
  EXPECT_TRUE(plain.TakeMegaVoice(victim));
  EXPECT_GE(plain.megaVoiceTimer, 5.0f);
  EXPECT_LE(plain.megaVoiceTimer, 60.0f);
  EXPECT_FALSE(plain.TakeMegaVoice(victim));
  // The longest rest is 60 s, so this step ends whichever rest was drawn.
  plain.AdvanceEffectTimers(60.0f);
  EXPECT_TRUE(plain.TakeMegaVoice(victim));
  // A flash already under way shows that StartFlash rewinds the time as well as setting the
  // duration.
  plain.flashTime = 3;
  plain.StartFlash(0.7f);
  EXPECT_EQ(plain.flashTime, 0);
  EXPECT_FLOAT_EQ(plain.flashDuration, 0.7f);
  delete victim;
}

}  // namespace
