// Particle lists: the keep rectangle, expiry, removal in both modes, gravity, the instance pool and trimming.
#include "game/view/ParticleList.h"

#include <gtest/gtest.h>

#include "game/world/Ani.h"
#include "game/world/AniInst.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

// Builds particles by hand, runs the lists' Update, Trim, RemoveAt and Clear on them, and checks
// which particles remain, in which slot and with what motion. Update ages and moves particles and
// drops those that expired or left the keep rectangle, so most tests first widen the rectangle.
// AnimatedParticleList adds a fixed pool of AniInst objects: TakeInstance hands one out, and
// removing the particle that holds it gives it back.
Particle At(float x, float y, float lifetime = 10) {
  Particle particle;
  particle.position = {x, y};
  particle.lifetime = lifetime;
  return particle;
}

class ParticleListTest : public worldtest::PoolTest {};

TEST_F(ParticleListTest, KeepRectangleAndLifetimeDecideWhoStays) {
  ParticleList list;
  list.gravity = 0;
  list.left = 0;
  list.top = 0;
  list.right = 100;
  list.bottom = 100;
  list.Append(At(100, 50));    // on the right edge: out
  list.Append(At(0, 50));      // on the left edge: in
  list.Append(At(-0.5f, 50));  // truncates to 0: in
  list.Append(At(50, 100));    // on the bottom edge: out
  list.Append(At(50, 50, 0.5f));
  list.Update(0.5f, 0, 0);
  ASSERT_EQ(list.particles.Count(), 3);
  // Age equal to the lifetime stays this frame and goes at the next.
  list.Update(0.25f, 0, 0);
  EXPECT_EQ(list.particles.Count(), 2);
}

TEST_F(ParticleListTest, UnorderedRemovalUpdatesTheMovedParticleOnceInTheSamePass) {
  ParticleList list;
  list.gravity = 0;
  list.right = list.bottom = 1000;
  list.Append(At(1, 1, 0.05f));
  list.Append(At(2, 2));
  Particle last = At(3, 3);
  last.velocity = {10, 0};
  list.Append(last);
  // Slot 0 expires, since 0.1 is past its 0.05 s, and the particle at x = 3 takes its place. One
  // move gives 3 + 10 * 0.1 = 4; skipping it would leave 3 and a second move would give 5.
  list.Update(0.1f, 0, 0);
  ASSERT_EQ(list.particles.Count(), 2);
  EXPECT_FLOAT_EQ(list.particles[0].position.x, 4.0f) << "the last moved into slot 0 and moved once";
  EXPECT_FLOAT_EQ(list.particles[0].age, 0.1f);
}

TEST_F(ParticleListTest, GravityAddsTheSameEveryUpdateAndStaysPut) {
  ParticleList list;
  list.right = list.bottom = 1000;
  list.Append(At(5, 5));
  for (int frame = 1; frame <= 3; ++frame) {
    list.Update(0.02f, 0, 0);
    // Each update adds 0.2 * 0.02 = 0.004, so the speed grows in a straight line: 0.004, 0.008,
    // 0.012.
    EXPECT_NEAR(list.particles[0].velocity.y, 0.004f * frame, 1e-7f);
  }
  EXPECT_FLOAT_EQ(list.gravity, 0.2f);
}

TEST_F(ParticleListTest, TrimRemovesTheOldestAboveTheMaximum) {
  ParticleList list;
  for (int i = 0; i < 15; ++i) list.Append(At(float(i), 0));
  list.Trim();
  EXPECT_EQ(list.particles.Count(), 15) << "a maximum of 0 is no limit";
  list.maximumCount = 10;
  list.Trim();
  ASSERT_EQ(list.particles.Count(), 10);
  // The five oldest went from the front, so the particle appended with x = 5 now leads and the
  // order is kept.
  EXPECT_FLOAT_EQ(list.particles[0].position.x, 5.0f);
}

TEST_F(ParticleListTest, InstancesComeFromTheFixedPoolAndGoBackOnRemoval) {
  Ani definition;
  definition.NumFrames = 1;
  AnimatedParticleList list;
  list.right = list.bottom = 1000;
  ASSERT_EQ(list.FreeCount(), AnimatedParticleList::kPoolSize);
  AniInst* first = list.TakeInstance(&definition);
  ASSERT_NE(first, nullptr);
  Particle particle = At(1, 1);
  particle.animation = first;
  list.Append(particle);
  EXPECT_EQ(list.FindParticle(first), 0);
  int32_t index = 0;
  list.RemoveAt(index);
  EXPECT_EQ(first->Ani, nullptr);
  EXPECT_EQ(list.TakeInstance(&definition), first) << "the index returned last is taken next";
  // The rest of the pool, then nothing until one expires.
  list.particles.Clear();
  // Starts at 1 because the instance just taken again is still out, held by no particle.
  for (int i = 1; i < AnimatedParticleList::kPoolSize; ++i) {
    // The modulo keeps x inside the right edge of 1000, so the rectangle removes none of them.
    // Only number 7, with 0.01 s to live, expires in the 0.02 s update below.
    Particle held = At(float(i % 900), 1, i == 7 ? 0.01f : 10.0f);
    held.animation = list.TakeInstance(&definition);
    ASSERT_NE(held.animation, nullptr) << i;
    list.Append(held);
  }
  EXPECT_EQ(list.TakeInstance(&definition), nullptr);
  list.Update(0.02f, 0, 0);
  EXPECT_NE(list.TakeInstance(&definition), nullptr) << "an expired particle frees its instance";
  // The particle map follows swap removals.
  for (int32_t i = 0; i < list.particles.Count(); ++i) EXPECT_EQ(list.FindParticle(list.particles[i].animation), i);
  list.Clear();
  // Clear gives back only instances that particles hold. The one retaken after RemoveAt and the
  // one taken after the expiry stay out.
  EXPECT_EQ(list.FreeCount(), AnimatedParticleList::kPoolSize - 2) << "two instances were taken without particles";
}

}  // namespace
