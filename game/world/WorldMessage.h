// WorldMessage: a message the world sends a player, by language text number and arguments, filled by the layers
// above in the player's language.
#pragma once

#include <cstdint>

#include "engine/core/String.h"

class GameTexts;
class Player;
class Unit;

// One argument of a message: a text the world holds (a player's name), an object whose name the language gives,
// or a number.
struct MessageArgument {
  enum Kind : uint8_t { Text, ObjectName, Number, Amount };
  Kind kind = Text;
  const char* text = nullptr;
  const Unit* object = nullptr;
  int32_t number = 0;
  float amount = 0;  // written whole ("%.0f")
};

// A message for one player (null: every player): the language text's number, its English default, and its
// arguments in the order of the text's conversions ("%s" for texts and names, "%d" for numbers, "%.0f" for amounts).
// The world never formats it: it names no language and no text of one is ever used as a printf format.
struct WorldMessage {
  static constexpr int32_t kMaxArguments = 3;

  WorldMessage(const Player* to, int32_t textNumber, const char* englishText)
      : player(to), text(textNumber), english(englishText) {}

  // Appends an argument; past kMaxArguments an argument is dropped (the text then falls back to the English).
  WorldMessage& Text(const char* value);
  WorldMessage& Name(const Unit* object);
  WorldMessage& Number(int32_t value);
  WorldMessage& Amount(float value);

  const Player* player = nullptr;
  int32_t text = 0;
  const char* english = "";
  // A detail the player may turn off (the VerboseMessages setting).
  bool verbose = false;
  MessageArgument arguments[kMaxArguments];
  int32_t argumentCount = 0;
};

// The message in the language of texts (null: English), its arguments filled through the checked text filling:
// a language text whose conversions differ from the arguments gives the English default filled instead.
String FillWorldMessage(const WorldMessage& message, const GameTexts* texts);
