// Effects: loading the controllers, spawning emitters, their limits, tracking and mirroring, and the particle pass.
#include "game/view/Emitters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "game/terrain/TerrainMap.h"
#include "game/world/AniInst.h"
#include "game/world/ParticleController.h"
#include "tests/game/view/ViewTestSupport.h"
#include "tests/support/LogCapture.h"

using testsupport::LogCapture;

namespace {

// The loading bar's steps, each as stage x 10 + fraction.
class RecordedBar : public LoadingProgress {
 public:
  // Stage 0 at a quarter records 0.25, while stage 2 at a half would record 20.5, so one list
  // checks the stage, the fraction and the order of the calls together.
  void UpdateLoadingBar(int32_t stage, float fraction) override { steps.push_back(float(stage) * 10 + fraction); }
  std::vector<float> steps;
};

class EffectsTest : public viewtest::ViewTest {
 protected:
  // An emitter for a controller, set up without the spawn step's tests.
  Part* Emitter(ParticleController& controller, Unit* source = nullptr, Vector2D offset = {100, 100}) {
    // The emitter comes from the pool, is set up from the controller and only then joins the
    // view's list, so the next UpdateParticles runs it. Going this way round SpawnEffect lets a
    // test use a controller of its own that no effect byte refers to.
    Part* emitter = view->TakeEmitter();
    EXPECT_NE(emitter, nullptr);
    emitter->Init(context, &controller, source, &offset);
    EXPECT_EQ(view->AddEmitter(emitter), 0);
    return emitter;
  }
  // The lookup gives an index into particleControllers, and that index is used unchecked, so pass
  // only names the current schema defines. The reference lasts until the controllers are released.
  ParticleController& Controller(const char* name) {
    return *world.definitions.particleControllers[world.definitions.FindParticleController(name)];
  }
};

TEST_F(EffectsTest, ControllersFollowTheirAnimationsAndTheSchemasOrder) {
  LogCapture log;
  RecordedBar bar;
  ASSERT_TRUE(MakeView());
  view->loadingProgress = &bar;
  ASSERT_EQ(view->LoadParticleControllers(0), 0);
  // The loading line starts empty, then stands at the share of the animations loaded, over its first tenth.
  EXPECT_EQ(bar.steps, (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f}));
  // One automatic controller per animation, in animation order, then the schema's.
  ASSERT_EQ(world.definitions.particleControllers.Count(), 7);
  // The four automatic controllers take indices 0 to 3, so the first one from the schema stands at
  // 4 and the seven end at 6.
  EXPECT_EQ(world.definitions.FindParticleController("None"), 0);
  EXPECT_EQ(world.definitions.FindParticleController("Glow"), 3);
  EXPECT_EQ(world.definitions.FindParticleController("Pair"), 4);
  const ParticleController& pair = Controller("Pair");
  ASSERT_EQ(pair.Animations.Count(), 1) << "an Animation attribute wins over the children";
  EXPECT_STREQ(pair.Animations[0]->Name.Text(), "Glow");
  const ParticleController& both = Controller("Both");
  ASSERT_EQ(both.Animations.Count(), 2);
  EXPECT_STREQ(both.Animations[1]->Name.Text(), "Puff");
  EXPECT_FLOAT_EQ(world.definitions.particleControllers[1]->PosMax.x, 3.0f);
  // A second call succeeds without adding anything: the count stays at 7 instead of doubling.
  EXPECT_EQ(view->LoadParticleControllers(0), 0) << "loaded once";
  EXPECT_EQ(world.definitions.particleControllers.Count(), 7);
  EXPECT_FALSE(LogCapture::Contains("ERROR"));
}

TEST_F(EffectsTest, LoadingFaultsAreReported) {
  struct Case {
    const char* xml;
    const char* logged;
  } cases[] = {
      {"<particlecontrollers/>", "ERROR: the schema has no animations"},
      {R"(<animations><animation Name="A" Image="a.bmp"/></animations>)",
       "ERROR: the schema has no particlecontrollers"},
      {R"(<animations><animation Name="A" Image="a.bmp"/></animations>
          <particlecontrollers><c Name="X" Animation="B"/></particlecontrollers>)",
       "ERROR: Animation B not found for particle controller X"},
  };
  for (const Case& c : cases) {
    // The capture is made anew for each case, before the load it has to observe.
    LogCapture log;
    ASSERT_TRUE(MakeView(c.xml));
    EXPECT_EQ(view->LoadParticleControllers(0), E_FAIL) << c.xml;
    EXPECT_TRUE(LogCapture::Contains(c.logged)) << c.xml;
    // The definitions belong to the world and outlive the view. The third case gets as far as
    // defining animation A before it fails, so the leftovers are emptied here before the next
    // schema is loaded.
    view.reset();
    world.definitions.ReleaseParticleControllers();
    world.definitions.animations.DeleteAll();
  }
  // Flags read as whole numbers; anything else keeps the default.
  LogCapture log;
  // The entry "zero" combines SpawnMax 0 with no interval. That is logged but is no failure, so
  // the load still returns 0.
  ASSERT_TRUE(MakeView(R"(<animations><animation Name="A" Image="a.bmp"/></animations><particlecontrollers>
      <c Name="abc" OnlyGenWhenVisible="abc"/><c Name="zero" OnlyGenWhenVisible="0" SpawnMax="0" Animation="A"/>
      <c Name="two" OnlyGenWhenVisible="2"/></particlecontrollers>)"));
  EXPECT_EQ(view->LoadParticleControllers(0), 0);
  // The default is true, so "abc" and "2" end alike for different reasons: the first is not a
  // number and leaves the default, the second is a number other than 0.
  EXPECT_TRUE(Controller("abc").OnlyGenWhenVisible);
  EXPECT_FALSE(Controller("zero").OnlyGenWhenVisible);
  EXPECT_TRUE(Controller("two").OnlyGenWhenVisible);
  EXPECT_TRUE(LogCapture::Contains("Particle controller zero is unlimited without an interval"));
  // One step loads one animation.
  view.reset();
  world.definitions.ReleaseParticleControllers();
  ASSERT_TRUE(MakeView());
  RecordedBar bar;
  view->loadingProgress = &bar;
  // An argument of 1 does a single step and returns 1 while work remains; 0, as used above, loads
  // everything in one call.
  EXPECT_EQ(view->LoadParticleControllers(1), 1);
  EXPECT_EQ(world.definitions.effectAnimations.Count(), 1);
  EXPECT_TRUE(bar.steps.empty()) << "a step at a time draws no line";
}

TEST_F(EffectsTest, EmittersHonourLimitsDelaysAndSources) {
  Loaded();
  // A fixed seed makes the drawn limits the same on each run.
  SeedRand(11);
  ParticleController burst;
  burst.Animations.Add(world.definitions.effectAnimations[2]);
  // SpawnMax is exclusive: 1 and 5 give limits 1 to 4, and 3 and 3 leave nothing to emit. A
  // SpawnMax of 0 means unlimited, whatever SpawnMin says.
  struct Case {
    int32_t spawnMin, spawnMax;
    int32_t lowest, highest;
  } limits[] = {
      {3, 3, 0, 0}, {1, 5, 1, 4}, {1, 2, 1, 1}, {4, 0, ParticleController::kUnlimited, ParticleController::kUnlimited}};
  for (const Case& c : limits) {
    burst.SpawnMin = c.spawnMin;
    burst.SpawnMax = c.spawnMax;
    // low yields only to a limit below 1 << 30 and high only to one above -1, so the last row also
    // needs kUnlimited to lie within those two values.
    int32_t low = 1 << 30, high = -1;
    // With four equally likely limits, the chance that 200 draws miss one of the ends is about
    // 0.75 to the power 200, which is negligible.
    for (int i = 0; i < 200; ++i) {
      Part part;
      part.Init(context, &burst, nullptr, nullptr);
      low = std::min(low, part.limit);
      high = std::max(high, part.limit);
    }
    EXPECT_EQ(low, c.lowest) << c.spawnMin << "," << c.spawnMax;
    EXPECT_EQ(high, c.highest) << c.spawnMin << "," << c.spawnMax;
  }

  // Zero delay and interval: the whole limit in the first update, then the emitter goes.
  burst.SpawnMin = 5;
  // As the upper bound is exclusive, 5 and 6 fix the limit at exactly 5.
  burst.SpawnMax = 6;
  Emitter(burst);
  view->UpdateParticles(0.01f);
  EXPECT_EQ(view->particles.particles.Count(), 5);
  EXPECT_EQ(view->emitters.Count(), 0);
  // Leaving the view's list is not enough; the finished emitter's slot must also be back in the
  // pool.
  EXPECT_EQ(world.pools.emitter.Used(), 0u);

  // Unlimited without an interval: one update emits at most a pool's worth.
  burst.SpawnMax = 0;
  Part* runaway = Emitter(burst);
  view->UpdateParticles(0.01f);
  // There is no limit to reach and no interval to use up the time step, so this cap is what ends
  // the emission within one update.
  EXPECT_EQ(runaway->emitted, WorldView::kMaxEmissionsPerUpdate);
  // The reset has to remove the runaway emitter as well as its particles, or it would emit again
  // in the next update and spoil the count of 0 below.
  view->ResetParticles(768, 768);

  // A controller without animations emits nothing, and does not fail.
  ParticleController empty;
  empty.SpawnMin = 3;
  empty.SpawnMax = 4;
  Emitter(empty);
  view->UpdateParticles(0.01f);
  EXPECT_EQ(view->particles.particles.Count(), 0);

  // A source's footprint: CollisionRad 48 on 48-pixel tiles is pi tiles.
  Unit* source = worldtest::MakeUnit(200, 200);
  source->CollisionRad = 48;
  ParticleController scaled;
  scaled.SpawnMin = 2;
  // The range 2 to 3 fixes the limit at 2 before the unit's size is applied.
  scaled.SpawnMax = 2 + 1;
  scaled.NumGenBasedOnUnitSize = true;
  Part part;
  part.Init(context, &scaled, source, nullptr);
  // The radius is one tile, so the footprint is pi x 1 x 1 = 3.14 tiles and 2 x 3.14 = 6.28 comes
  // out as 7: a fraction counts as one more.
  EXPECT_EQ(part.limit, 7);
  // The rate factor is the reciprocal of the footprint, 1 / 3.14 = 0.318.
  EXPECT_NEAR(part.rateFactor, 0.318f, 0.001f);
  EXPECT_EQ(part.source, nullptr) << "only TrackUnit follows the source";
  delete source;
}

TEST_F(EffectsTest, TrackedEmittersFollowMirrorAndGlue) {
  Loaded();
  Unit* source = worldtest::MakeUnit(300, 300, 0, ClassFlag2::OnScreen);
  ParticleController follow;
  follow.TrackUnit = true;
  follow.SpawnMin = 1;
  follow.SpawnMax = 4;
  // Five seconds is longer than all the updates below together, so no particle vanishes through
  // age and the counts depend on emission alone.
  follow.LifeMin = follow.LifeMax = 5;
  follow.IntervalMin = follow.IntervalMax = 0.1f;
  follow.Animations.Add(world.definitions.effectAnimations[3]);
  // Standing still, OnlyWhenMoving refuses, and every refusal counts.
  Part* standing = Emitter(follow, source, {0, 0});
  standing->limit = 3;
  view->UpdateParticles(0.35f);
  // emitted counts attempts, not particles: it reaches the limit of 3 although the list stays
  // empty.
  EXPECT_EQ(standing->emitted, 3);
  EXPECT_EQ(view->particles.particles.Count(), 0);
  view->RemoveEmittersOf(source);
  EXPECT_EQ(view->emitters.Count(), 0);

  // A build offset (10, 0) mirrors: particles at x - 10 and x + 10; (0, 10) gives one at y + 10.
  source->Velocity = {1, 0};
  follow.OnlyWhenMoving = true;
  struct Case {
    Vector2D build;
    std::vector<Vector2D> expected;
  } cases[] = {{{10, 0}, {{290, 300}, {310, 300}}}, {{0, 10}, {{300, 310}}}};
  for (const Case& c : cases) {
    source->BuildOffset = c.build;
    Part* emitter = Emitter(follow, source, {0, 0});
    // Init drew a limit between 1 and 3; setting it to 1 shows that a mirrored pair counts as one
    // emission, since the first case still yields two particles.
    emitter->limit = 1;
    // The step is tiny so that the particles are still within 0.01 of where they were spawned.
    view->UpdateParticles(0.001f);
    ASSERT_EQ(view->particles.particles.Count(), int32_t(c.expected.size()));
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_NEAR(view->particles.particles[int32_t(i)].position.x, c.expected[i].x, 0.01f);
      EXPECT_NEAR(view->particles.particles[int32_t(i)].position.y, c.expected[i].y, 0.01f);
    }
    view->RemoveEmittersOf(source);
    // Removing an emitter leaves its unglued particles alive, so they are cleared separately
    // before the next case counts its own.
    view->ResetParticles(768, 768);
  }

  // MapParticleToUnit glues the last particle to the source and emits nothing more while it lives.
  source->BuildOffset = {0, 0};
  follow.MapParticleToUnit = true;
  Part* glued = Emitter(follow, source, {0, 0});
  glued->limit = 10;
  view->UpdateParticles(0.001f);
  ASSERT_EQ(view->particles.particles.Count(), 1);
  source->Pos = {350, 320};
  // At an interval of 0.1, half a second would leave room for about five more emissions; the
  // living glued particle holds them back.
  view->UpdateParticles(0.5f);
  EXPECT_EQ(view->particles.particles.Count(), 1);
  EXPECT_NEAR(view->particles.particles[0].position.x, 350, 0.5f);
  EXPECT_EQ(glued->emitted, 1);
  // A tracking emitter keeps a pointer to its source, so it has to go before the unit is deleted.
  view->RemoveEmittersOf(source);
  EXPECT_EQ(view->particles.particles.Count(), 0) << "the glued particle goes with its emitter";
  delete source;
}

TEST_F(EffectsTest, SpawnEffectReadsTheObjectsEffectBytes) {
  Loaded();
  Unit* tank = worldtest::MakeUnit(100, 100);
  tank->EffectIndex[EffectExplosion] = static_cast<uint8_t>(world.definitions.FindParticleController("Both"));
  tank->EffectIndex[EffectProjectile] = static_cast<uint8_t>(world.definitions.FindParticleController("Pair"));
  // The bytes 0 and 255 both mean that the object has no such effect, which gives the quiet result
  // 1. A byte such as 200, past the loaded controllers, is an error once it is looked up.
  tank->EffectIndex[EffectSparks] = 255;
  tank->EffectIndex[EffectTrail] = 200;
  struct Case {
    int32_t kind;
    int32_t result;
  } cases[] = {
      {EffectSmoke, 1},       // byte 0
      {EffectSparks, 1},      // byte 255
      {EffectProjectile, 1},  // off screen
      {EffectExplosion, 0},   // off screen, still spawned
      {EffectTrail, 1},       // off screen before the controller is looked at
  };
  for (const Case& c : cases) EXPECT_EQ(view->SpawnEffect(c.kind, tank, nullptr, nullptr), c.result) << c.kind;
  tank->ClassFlags2 |= ClassFlag2::OnScreen;
  EXPECT_EQ(view->SpawnEffect(EffectProjectile, tank, nullptr, nullptr), 0);
  // The same byte gave 1 above: the screen test comes first, and only now that the tank is on
  // screen is the index looked up.
  EXPECT_EQ(view->SpawnEffect(EffectTrail, tank, nullptr, nullptr), E_FAIL) << "no controller 200";
  EXPECT_EQ(view->SpawnEffect(EffectExplosion, nullptr, nullptr, nullptr), 1);
  settings.DrawParticles = 0;
  EXPECT_EQ(view->SpawnEffect(EffectExplosion, tank, nullptr, nullptr), 1);
  settings.DrawParticles = 2;
  // The pool full: the effect is missing and nothing breaks.
  std::vector<Part*> taken;
  while (Part* emitter = view->TakeEmitter()) taken.push_back(emitter);
  EXPECT_EQ(view->SpawnEffect(EffectExplosion, tank, nullptr, nullptr), E_OUTOFMEMORY);
  // The two are the explosion spawned off screen in the loop and the projectile spawned on screen;
  // the refused calls added none.
  EXPECT_EQ(view->emitters.Count(), 2);
  for (Part* emitter : taken) {
    // These emitters never joined the view, so the test returns them itself. The memory is the
    // pool's, hence a destructor call and Free instead of delete.
    emitter->~Part();
    world.pools.emitter.Free(emitter);
  }
  // Scorch and tracks are animations of the named controller.
  tank->EffectIndex[EffectScorch] = static_cast<uint8_t>(world.definitions.FindParticleController("Both"));
  // "Both" has two animations, and the lookup returns the first.
  EXPECT_EQ(world.definitions.GetEffectAnimation(tank, EffectScorch), world.definitions.effectAnimations[1]);
  EXPECT_EQ(world.definitions.GetEffectAnimation(tank, EffectTracks), nullptr);
  EXPECT_EQ(world.definitions.GetEffectAnimation(tank, EffectTrail), nullptr) << "out of range";
  EXPECT_EQ(world.definitions.GetEffectAnimation(tank, 12), nullptr);
  // A contrail shows at the high particle setting only, whatever the world asks.
  tank->EffectIndex[EffectContrail] = static_cast<uint8_t>(world.definitions.FindParticleController("Both"));
  settings.DrawParticles = 1;
  EXPECT_EQ(view->SpawnEffect(EffectContrail, tank, nullptr, nullptr), 1);
  EXPECT_EQ(view->emitters.Count(), 2);
  settings.DrawParticles = 2;
  EXPECT_EQ(view->SpawnEffect(EffectContrail, tank, nullptr, nullptr), 0);
  EXPECT_EQ(view->emitters.Count(), 3);
  delete tank;
}

TEST_F(EffectsTest, ThePassFreezesWhilePausedAndFadesAndHidesOnDrawing) {
  Loaded();
  SeedRand(5);
  // Effects draw from the generator seeded above, the world from its own stream. Saving the state
  // here lets the check below cover the spawn as well as the updates.
  const uint32_t worldRandom = world.random.State();
  Unit* tank = worldtest::MakeUnit(100, 100);
  tank->EffectIndex[EffectExplosion] = static_cast<uint8_t>(world.definitions.FindParticleController("Both"));
  ASSERT_EQ(view->SpawnEffect(EffectExplosion, tank, nullptr, nullptr), 0);
  // A time step of 0 is the pause. Even an emitter that is due at once must not emit.
  view->UpdateParticles(0);
  EXPECT_EQ(view->particles.particles.Count(), 0) << "nothing advances while paused";
  view->UpdateParticles(0.01f);
  ASSERT_EQ(view->particles.particles.Count(), 2);
  const Particle before = view->particles.particles[0];
  view->UpdateParticles(0);
  EXPECT_EQ(view->particles.particles[0].age, before.age);
  EXPECT_EQ(world.random.State(), worldRandom) << "effects never draw from the world's numbers";

  Bitmap target;
  target.Create(64, 64);
  FrameContext drawing = context;
  drawing.Target = &target;
  // Fading over the last tenth: age 0.95 of 1.0 draws at 127 of 255, age 0.5 at full strength.
  uint32_t drawn[2] = {};
  // At 0.95 half of the last tenth is left, so the opacity is 0.05 / 0.1 x 255 = 127 after
  // truncation.
  const float ages[2] = {0.95f, 0.5f};
  for (int32_t k = 0; k < 2; ++k) {
    AnimatedParticleList list;
    list.right = list.bottom = 1000;
    Particle particle;
    particle.position = {20, 20};
    particle.age = ages[k];
    particle.lifetime = 1.0f;
    particle.animation = list.TakeInstance(world.definitions.effectAnimations[3]);
    list.Append(particle);
    target.Clear();
    view->RenderParticles(drawing, list);
    // The shift binds tighter than the mask, so this reads bits 16 to 23, a single colour channel.
    drawn[k] = target.GetPixel(20, 20) >> 16 & 0xFF;
    // RenderParticles lowers the opacity of the context it is given and must put it back, or
    // whatever is drawn next would be faded too.
    EXPECT_EQ(drawing.Opacity, 255);
  }
  // Without this check two black pixels would satisfy the ratio below.
  ASSERT_GT(drawn[1], 0u);
  EXPECT_NEAR(double(drawn[0]), double(drawn[1]) * 127 / 255, 1.5);
  // Fogged tiles hide their particles; a point outside the visibility array is drawn.
  Array<uint16_t>& visibility = world.pathGrid.VisibilityArray;
  // The array covers 16 x 16 tiles of 48 pixels. A particle at y 5000 is in row 104, whose words
  // would start at 104 x 16 = 1664, far past the 256 present.
  visibility.SetSize(16 * 16, false);
  visibility.SetCount(16 * 16);
  for (uint16_t& word : visibility) word = 0;
  view->fogOfWar = 1;
  Player local;
  local.VisionMask = 1;
  world.localPlayer = &local;
  AnimatedParticleList list;
  // The bounds are wider than in the fading lists because one particle lies at y 5000.
  list.right = list.bottom = 100000;
  for (Vector2D at : {Vector2D(20, 20), Vector2D(20, 5000)}) {
    Particle particle;
    particle.position = at;
    particle.lifetime = 1;
    particle.animation = list.TakeInstance(world.definitions.effectAnimations[3]);
    list.Append(particle);
  }
  // The camera brings y 5000 to 5000 - 4980 = 20 and moves the other particle far above the
  // target. With the camera back at 0 the roles swap, so one pixel serves both checks.
  view->cameraOffset = {0, 4980};
  target.Clear();
  view->RenderParticles(drawing, list);
  EXPECT_NE(target.GetPixel(20, 20) & 0xFFFFFF, 0u) << "outside the map's visibility array";
  view->cameraOffset = {0, 0};
  target.Clear();
  view->RenderParticles(drawing, list);
  EXPECT_EQ(target.GetPixel(20, 20) & 0xFFFFFF, 0u) << "on a tile the player does not see";
  // The player is a local of this test, and the world must not keep its address once the test body
  // ends.
  world.localPlayer = nullptr;
  delete tank;
}

}  // namespace
