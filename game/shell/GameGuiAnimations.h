// GameGuiAnimations: the interface's background animations of the GUI config, made outside the world's pools.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "game/services/GuiLayout.h"

class Ani;
struct FrameContext;

// Owns the GUI config's animations; each is made and destroyed outside the world's "Ani" pool.
class GameGuiAnimations final : public GuiAnimationList {
 public:
  explicit GameGuiAnimations(FrameContext& context) : context(context) {}
  ~GameGuiAnimations() { DestroyAll(); }
  GameGuiAnimations(const GameGuiAnimations&) = delete;
  GameGuiAnimations& operator=(const GameGuiAnimations&) = delete;

  int32_t LoadAnimation(const TiXmlElement* element) override;
  int32_t Count() const override;
  void MoveAll(float dx, float dy) override;
  void RemoveLast() override;
  void BuildFirstRunList() override;
  // Destroys every animation.
  void DestroyAll();
  // Draws every animation at its own position into the context's target (the HUD behind the panels).
  void DrawAll();

 private:
  FrameContext& context;
  Array<Ani*> animations;
};
