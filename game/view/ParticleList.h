// Particle lists: short-lived points that move, age and show an animation instance until they expire.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Vector2D.h"

class Ani;
class AniInst;

// A plain record, copied by value into and within its list.
struct Particle {
  Vector2D position{0, 0};       // world pixels
  Vector2D velocity{0, 0};       // world pixels per second
  float age = 0;                 // seconds since it was added
  float lifetime = 0;            // it expires when its age exceeds this
  AniInst* animation = nullptr;  // owned by the list's pool, never freed through the particle
};

// The general list: movement, gravity, the keep rectangle, expiry and an optional maximum count.
class ParticleList {
 public:
  ParticleList();
  // Every particle still held is removed through OnRemove first.
  virtual ~ParticleList();
  ParticleList(const ParticleList&) = delete;
  ParticleList& operator=(const ParticleList&) = delete;

  // Enforces the maximum count by removing the oldest (front) particles.
  virtual void Trim();
  // Called for every particle just before it leaves the list, whatever the reason.
  virtual void OnRemove(Particle& particle);
  // An extra expiry test of each update; the base answers false.
  virtual bool ShouldRemove(const Particle& particle, float step);
  // Removes everything and frees the storage.
  virtual void Clear();

  // Moves, ages and expires every particle once; acceleration in pixels per second squared.
  void Update(float step, float accelX, float accelY);
  // Removes the particle at index (ordered or swap-with-last) and steps the index back; out of range: nothing.
  void RemoveAt(int32_t& index);
  // Appends a particle; false when the array cannot grow.
  bool Append(const Particle& particle);

  Array<Particle> particles;
  int32_t left = 0;  // the keep rectangle in world pixels; right and bottom exclusive
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  float gravity = 0.2f;
  int32_t maximumCount = 0;  // 0: no limit
  bool orderedRemoval = false;

 protected:
  // A particle has just come to rest at index (appended, or moved by a removal).
  virtual void Placed(int32_t index);
};

// The list the game draws: every particle holds an instance from the list's own fixed pool of kPoolSize, which
// also finds the particle holding an instance without a search.
class AnimatedParticleList : public ParticleList {
 public:
  static constexpr int32_t kPoolSize = 1024;

  AnimatedParticleList();
  ~AnimatedParticleList() override;

  // The game's lists never have a maximum count.
  void Trim() override;
  // Gives the particle's instance back to the pool.
  void OnRemove(Particle& particle) override;

  // A pool instance bound to the definition, or null when the pool is empty.
  AniInst* TakeInstance(Ani* definition);
  // A particle of the animation at point + distance along angle (whole degrees), moving at velocity + speed
  // along the same angle, for lifetime seconds: the instance it shows, or null when the pool (or the list) is
  // full and nothing was added.
  AniInst* AddAnimatedParticle(Ani* definition, Vector2D point, Vector2D velocity, int32_t angle, float distance,
                               float speed, float lifetime);
  // Index of the particle holding the instance, or -1.
  int32_t FindParticle(const AniInst* instance) const;
  // Removes the particle holding the instance (OnRemove first); false when none does.
  bool RemoveParticleOf(const AniInst* instance);
  // Instances on the free stack.
  int32_t FreeCount() const { return freeIndexes.Count(); }

 protected:
  void Placed(int32_t index) override;

 private:
  // The pool's index of an instance, or -1 for one not from this pool.
  int32_t PoolIndex(const AniInst* instance) const;

  AniInst* instancePool = nullptr;  // kPoolSize instances constructed in place
  Array<int32_t> freeIndexes;       // a stack: the next taken is the last
  int32_t particleOf[kPoolSize];    // per pool instance, the index of the particle holding it, or -1
};
