// AniInst: binding to a definition, copying, playing and drawing through the definition.
#include "game/world/AniInst.h"

#include "game/world/Ani.h"
#include "game/world/FrameContext.h"
#include "game/world/ObjectPools.h"

// Gives one object its own playing position over an animation definition that many objects share.
// Bind attaches the definition and copies its placement, play flag and speed. Advance then moves
// the private frame, and Draw writes that frame into the definition immediately before the
// definition draws itself. Because the definition's current frame is shared state, it only holds
// this instance's value for the length of that draw.
AniInst::AniInst() { ClassFlags |= ClassFlag::Animation; }

void* AniInst::operator new(size_t size) noexcept {
  ObjectPools* pools = CurrentObjectPools();
  return pools ? pools->aniInst.Alloc(size) : nullptr;
}

void AniInst::operator delete(void* object) noexcept { FreeObjectSlot(&ObjectPools::aniInst, "AniInst", object); }

int32_t AniInst::GetTypeId() const { return 42; }

int32_t AniInst::Reset() {
  Ani = nullptr;
  Frame = 0;
  Plays = 0;
  Playing = 1;
  FramePos = 0;
  FPS = 20;
  return 0;
}

void AniInst::StartAtRandomFrameIfAsked() {
  if (!Ani || !Ani->StartAtRandomFrame) return;
  // With no frames both bounds are 0, for which RandomRange returns 0.
  Frame = static_cast<int16_t>(Ani->RandomRange(0, Ani->NumFrames > 0 ? Ani->NumFrames : 0));
  FramePos = Frame;
}

void AniInst::Bind(class Ani* definition) {
  Ani = definition;
  if (!definition) return;
  // Reset clears the Ani pointer too, so it has to be assigned again afterwards.
  Reset();
  Ani = definition;
  AssignPlacement(*definition);
  ClassFlags |= ClassFlag::Animation;
  Playing = definition->Play != 0 ? 1 : 0;
  FPS = definition->FPS;
  StartAtRandomFrameIfAsked();
}

void AniInst::CopyFrom(const AniInst& other) {
  if (this == &other) return;
  AssignPlacement(other);
  Ani = other.Ani;
  Frame = other.Frame;
  Plays = other.Plays;
  Playing = other.Playing;
  FramePos = other.FramePos;
  FPS = other.FPS;
  StartAtRandomFrameIfAsked();
}

void AniInst::SetFrame(int32_t n) {
  if (!Ani) return;
  const int32_t last = Ani->NumFrames - 1;
  // With 8 frames, 12 becomes 7 and -3 becomes 0. With no frames last is -1 and the result is 0.
  Frame = static_cast<int16_t>(n < 0 ? 0 : (n < last ? n : (last > 0 ? last : 0)));
  FramePos = Frame;
}

void AniInst::SetFrameByProgress(float angle) {
  if (!Ani) return;
  const bool directional = Ani->DirectionalAnimation != 0;
  const int32_t count = directional ? Ani->DirectionalAnimation : Ani->NumFrames;
  // Angles round to the nearest of count equal steps; the top step wraps to 0.
  const float x = count * angle / 360.0f - 0.5f;
  // With 8 steps, 45 degrees gives x = 0.5 and index 1, while 350 degrees gives about 7.28, past
  // the top step, and index 0.
  const int32_t index = x >= 0 && x < count - 1 ? static_cast<int32_t>(x) + 1 : 0;
  if (directional) {
    Ani->Direction = index;
  } else {
    Frame = static_cast<int16_t>(index);
  }
}

int32_t AniInst::Update(FrameContext* frameContext) {
  if (!Ani) return 1;
  if (!frameContext) return 0;
  return Advance(frameContext->TimeStep);
}

int32_t AniInst::Advance(float step) {
  if (!Ani) return 1;
  if (!Playing || !(FPS > 0) || (Ani->LoopFor != 0 && Plays >= Ani->LoopFor)) return 0;
  const int32_t count = Ani->NumFrames;
  int32_t plays = Plays;
  AdvanceFramePosition(FramePos, plays, Playing, step * FPS, count, Ani->AutoReset, Ani->LoopFor);
  // The pass count saturates, as a plain narrowing could turn it negative.
  Plays = static_cast<int16_t>(plays > INT16_MAX ? INT16_MAX : plays);
  int32_t frame = count > 0 ? static_cast<int32_t>(FramePos) : 0;
  if (frame >= count) frame = count - 1;
  // This clamp comes second so that a count of 0, which has just produced -1, ends at 0.
  if (frame < 0) frame = 0;
  Frame = static_cast<int16_t>(frame);
  return 0;
}

int32_t AniInst::Draw(FrameContext* frameContext) {
  if (!Ani) return 1;
  int32_t frame = Frame;
  if (frame >= Ani->NumFrames) frame = Ani->NumFrames - 1;
  if (frame < 0) frame = 0;
  Ani->Frame = frame;
  Ani->FramePos = float(frame);
  return Ani->Draw(frameContext);
}
