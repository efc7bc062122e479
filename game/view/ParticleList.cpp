// Particle lists: movement, ageing and expiry, removal in both modes, and the animated list's instance pool.
#include "game/view/ParticleList.h"

#include <new>

#include "engine/core/MathHelpers.h"
#include "game/world/AniInst.h"

// Keeps moving points in one flat array and drops those that leave the keep rectangle, outlive
// their lifetime or meet the extra test. Update moves them and passes the dropped ones to
// RemoveAt, which calls OnRemove before the slot is reused and Placed for whatever then lies at a
// new index. The animated list hangs its pool on these two hooks: OnRemove returns the instance to
// the free stack, Placed records the index, so a shift without Placed would leave FindParticle's
// map stale.
ParticleList::ParticleList() {
  particles.SetGrowBy(128);
  particles.Resize(1024, false);
}

ParticleList::~ParticleList() {
  // Derived lists run this themselves while their own OnRemove is still theirs.
  for (Particle& particle : particles) ParticleList::OnRemove(particle);
  particles.Free();
}

void ParticleList::Trim() {
  const int32_t count = particles.Count();
  if (maximumCount == 0 || count <= maximumCount) return;
  const int32_t excess = count - maximumCount;
  // Only a negative limit gets here, and it empties the list. With a limit of 100 and 130
  // particles the excess is 30: slots 0 to 29 leave and old slot 30 becomes slot 0.
  if (excess >= count) {
    Clear();
    return;
  }
  for (int32_t i = 0; i < excess; ++i) OnRemove(particles[i]);
  particles.RemoveRange(0, excess);
  for (int32_t i = 0; i < particles.Count(); ++i) Placed(i);
}

void ParticleList::OnRemove(Particle&) {}

bool ParticleList::ShouldRemove(const Particle&, float) { return false; }

void ParticleList::Clear() {
  for (Particle& particle : particles) OnRemove(particle);
  particles.Free();
}

bool ParticleList::Append(const Particle& particle) {
  if (!particles.Add(particle)) return false;
  Placed(particles.Count() - 1);
  return true;
}

void ParticleList::Placed(int32_t) {}

void ParticleList::RemoveAt(int32_t& index) {
  const int32_t count = particles.Count();
  if (index < 0 || index >= count) return;
  OnRemove(particles[index]);
  if (orderedRemoval) {
    particles.RemoveRange(index, 1);
    for (int32_t i = index; i < particles.Count(); ++i) Placed(i);
    --index;
  } else {
    // The slot is noted first because the array's removal gets the caller's index to step back.
    // When the last particle goes, nothing moves into the gap, hence the count test.
    const int32_t gap = index;
    particles.RemoveAt(index);
    if (gap < particles.Count()) Placed(gap);
  }
}

void ParticleList::Update(float step, float accelX, float accelY) {
  const bool accelerating = accelX != 0 || accelY != 0;
  const Vector2D push(accelX * step, accelY * step);
  const float fall = gravity * step;
  // Every particle present at the start is visited once: a removal brings an unvisited one into the slot.
  for (int32_t i = 0; i < particles.Count(); ++i) {
    Particle& particle = particles[i];
    if (accelerating) particle.velocity += push;
    if (gravity != 0) particle.velocity.y += fall;
    // The velocity was changed first, so the new speed already counts in this step: gravity 0.2
    // over 0.5 s adds 0.1 to the speed and 0.05 pixels to the position.
    particle.position += particle.velocity * step;
    particle.age += step;
    const int32_t x = static_cast<int32_t>(particle.position.x);
    const int32_t y = static_cast<int32_t>(particle.position.y);
    // With the default rectangle of four zeros no point is inside, so the bounds must be set
    // before the first Update or it removes everything.
    const bool inside = x >= left && y >= top && x < right && y < bottom;
    if (inside && particle.age <= particle.lifetime && !ShouldRemove(particle, step)) continue;
    RemoveAt(i);
  }
}

AnimatedParticleList::AnimatedParticleList() {
  instancePool = static_cast<AniInst*>(::operator new(sizeof(AniInst) * kPoolSize, std::nothrow));
  freeIndexes.SetGrowBy(1);
  for (int32_t i = 0; i < kPoolSize; ++i) particleOf[i] = -1;
  // Without memory the free stack stays empty, so TakeInstance answers null and nothing is added.
  if (!instancePool) return;
  for (int32_t i = 0; i < kPoolSize; ++i) ::new (static_cast<void*>(&instancePool[i])) AniInst();
  freeIndexes.Resize(kPoolSize, false);
  // Index 0 is taken first.
  for (int32_t i = kPoolSize - 1; i >= 0; --i) freeIndexes.Add(i);
}

AnimatedParticleList::~AnimatedParticleList() {
  // Must come before the instances are destroyed, since OnRemove writes to them. The base
  // destructor then finds no particle left.
  for (Particle& particle : particles) OnRemove(particle);
  particles.Free();
  if (instancePool) {
    for (int32_t i = 0; i < kPoolSize; ++i) instancePool[i].~AniInst();
    ::operator delete(instancePool);
  }
}

void AnimatedParticleList::Trim() {}

int32_t AnimatedParticleList::PoolIndex(const AniInst* instance) const {
  if (!instance || !instancePool || instance < instancePool || instance >= instancePool + kPoolSize) return -1;
  return static_cast<int32_t>(instance - instancePool);
}

void AnimatedParticleList::OnRemove(Particle& particle) {
  if (!particle.animation) return;
  const int32_t index = PoolIndex(particle.animation);
  particle.animation->Ani = nullptr;
  // With the pointer cleared a second call does nothing, so an index cannot enter the free stack
  // twice. An instance from outside the pool is unbound but not stacked.
  particle.animation = nullptr;
  if (index < 0) return;
  particleOf[index] = -1;
  freeIndexes.Add(index);
}

void AnimatedParticleList::Placed(int32_t index) {
  const int32_t pooled = PoolIndex(particles[index].animation);
  if (pooled >= 0) particleOf[pooled] = index;
}

AniInst* AnimatedParticleList::TakeInstance(Ani* definition) {
  const int32_t free = freeIndexes.Count();
  if (free == 0) return nullptr;
  const int32_t index = freeIndexes[free - 1];
  freeIndexes.SetCount(free - 1);
  AniInst* instance = &instancePool[index];
  instance->Bind(definition);
  return instance;
}

AniInst* AnimatedParticleList::AddAnimatedParticle(Ani* definition, Vector2D point, Vector2D velocity, int32_t angle,
                                                   float distance, float speed, float lifetime) {
  AniInst* instance = TakeInstance(definition);
  if (!instance) return nullptr;
  const Vector2D direction(CosDeg(angle), SinDeg(angle));
  Particle particle;
  particle.position = point + direction * distance;
  particle.velocity = velocity + direction * speed;
  particle.lifetime = lifetime;
  particle.animation = instance;
  // No slot of the list holds the instance now, so OnRemove on the local copy unbinds it and gives
  // its index back.
  if (!Append(particle)) {
    OnRemove(particle);
    return nullptr;
  }
  return instance;
}

int32_t AnimatedParticleList::FindParticle(const AniInst* instance) const {
  const int32_t pooled = PoolIndex(instance);
  if (pooled < 0) return -1;
  const int32_t index = particleOf[pooled];
  // The map is only trusted when the particle there still holds the instance.
  if (index < 0 || index >= particles.Count() || particles[index].animation != instance) return -1;
  return index;
}

bool AnimatedParticleList::RemoveParticleOf(const AniInst* instance) {
  int32_t index = FindParticle(instance);
  if (index < 0) return false;
  RemoveAt(index);
  return true;
}
