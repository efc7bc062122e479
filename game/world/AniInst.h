// AniInst: one object's use of a shared Ani, with its own frame, passes and speed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/world/Obj.h"

class Ani;

// An instance bound to a definition it never owns. Copied through CopyFrom, also by an Array of instances.
class AniInst : public Obj {
 public:
  AniInst();
  AniInst(const AniInst&) = delete;
  AniInst& operator=(const AniInst&) = delete;

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* object) noexcept;

  int32_t GetTypeId() const override;
  // Advances the instance's frame by the context's time step (Advance): 0, or 1 without a definition.
  int32_t Update(FrameContext* frameContext) override;
  // Advances the instance's frame by step seconds: 0, or 1 without a definition. The world's step calls it with
  // its own step, the view's drawing through Update.
  int32_t Advance(float step);
  // Writes the frame into the definition and draws it: the definition's result, or 1 without one.
  int32_t Draw(FrameContext* frameContext) override;

  // Copies the Obj fields except Name, the definition and the playing state; then the random start frame.
  virtual void CopyFrom(const AniInst& other);
  // The defaults of a new instance; 0.
  virtual int32_t Reset();

  // Binds the definition, taking its flags, placement and speed (and a random start frame when it asks).
  void Bind(class Ani* definition);
  // Shows frame n, held within the definition's frames.
  void SetFrame(int32_t n);
  // Picks the frame (or, for a directional definition, the direction) showing an angle in degrees.
  void SetFrameByProgress(float angle);

  class Ani* Ani = nullptr;
  int16_t Frame = 0;
  int16_t Plays = 0;
  uint8_t Playing = 1;
  float FramePos = 0;
  float FPS = 20;

 private:
  void StartAtRandomFrameIfAsked();
};
