// The interface's background animations, owned outside the world's pools.
#include "game/shell/GameGuiAnimations.h"

#include "engine/core/Random.h"
#include "engine/core/Result.h"
#include "engine/graphics/Bitmap.h"
#include "game/world/Ani.h"
#include "game/world/FrameContext.h"

int32_t GameGuiAnimations::LoadAnimation(const TiXmlElement* element) {
  Ani* animation = MakeInterfaceAni();
  if (!animation) return E_OUTOFMEMORY;
  // The interface's pictures draw their random start frames from the shared stream, never the world's.
  FrameContext interfaceContext = context;
  interfaceContext.Random = &SharedRandom();
  // The schema stays loaded and unchanged for the whole run; the animation only keeps a pointer into it.
  const int32_t result = animation->LoadXml(&interfaceContext, const_cast<TiXmlElement*>(element));
  if (Failed(result)) {
    DestroyInterfaceAni(animation);
    return result;
  }
  animation->Element = const_cast<TiXmlElement*>(element);
  if (!animations.Add(animation)) {
    DestroyInterfaceAni(animation);
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

int32_t GameGuiAnimations::Count() const { return animations.Count(); }

void GameGuiAnimations::MoveAll(float dx, float dy) {
  for (Ani* animation : animations) animation->Pos += Vector2D(dx, dy);
}

void GameGuiAnimations::RemoveLast() {
  int32_t last = animations.Count() - 1;
  if (last < 0) return;
  DestroyInterfaceAni(animations[last]);
  animations.RemoveAt(last);
}

void GameGuiAnimations::BuildFirstRunList() {
  if (animations.Count() == 0) return;
  if (Bitmap* frame = animations[0]->GetFrame(-1)) frame->BuildRunList(0, 0);
}

void GameGuiAnimations::DestroyAll() {
  for (Ani* animation : animations) DestroyInterfaceAni(animation);
  animations.Clear();
}

void GameGuiAnimations::DrawAll() {
  // A copy of the context, so the world's drawing keeps its own position and shadows.
  FrameContext drawing = context;
  drawing.ShadowOp = 0;
  drawing.Opacity = 255;
  drawing.OverlayColor = 0;
  for (Ani* animation : animations) {
    drawing.DrawX = animation->Pos.x;
    drawing.DrawY = animation->Pos.y;
    animation->Draw(&drawing);
  }
}
