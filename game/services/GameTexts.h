// GameTexts: the numbered user-visible texts, as the world and the other game folders reach them.
#pragma once

#include <cstdint>

// The one way a subsystem asks for a user-visible text: by its number, with the English text used when the
// chosen language has none (or has one that cannot stand in for it). The shell's text table implements it.
class GameTexts {
 public:
  // The translation of text `number`, or englishText; the result stays valid until the language changes.
  virtual const char* GetText(int32_t number, const char* englishText) const = 0;

 protected:
  ~GameTexts() = default;
};
