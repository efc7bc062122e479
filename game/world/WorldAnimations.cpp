// World: the shared animation definitions, each loaded once per schema element.
#include "game/world/World.h"

#include "engine/core/EngineLog.h"
#include "game/world/FrameContext.h"

Ani* World::GetAni(FrameContext* frameContext, TiXmlElement* element) {
  if (!element) return nullptr;
  for (Ani* definition : animations) {
    if (definition && definition->Element == element) return definition;
  }
  Ani* definition = new Ani();
  if (!definition) {
    EngineLog("FAILED: the Ani pool is full\n");
    return nullptr;
  }
  // The world's definitions draw their random frames from the world's own stream.
  FrameContext worldContext;
  if (frameContext) worldContext = *frameContext;
  worldContext.Random = &random;
  // Frames a failed load got stay in the picture cache, which may share them with other definitions;
  // only the definition itself goes.
  if (definition->LoadXml(&worldContext, element) < 0) {
    delete definition;
    return nullptr;
  }
  definition->Element = element;
  if (!animations.Add(definition)) {
    delete definition;
    return nullptr;
  }
  return definition;
}
