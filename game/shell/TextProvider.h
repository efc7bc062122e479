// The language texts as the game's parts ask for them: by number, with the English wording as the fallback.
#pragma once

#include <cstdint>

// Hands out the texts of the current language; the language table implements it.
class TextProvider {
 public:
  virtual ~TextProvider() = default;
  // The text of that number in the current language, or english when the language has none.
  virtual const char* GetText(int32_t number, const char* english) const = 0;
};

// The texts of a game without a language table: every answer is the English wording.
class EnglishTexts : public TextProvider {
 public:
  const char* GetText(int32_t, const char* english) const override { return english; }
};
