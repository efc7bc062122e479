// World messages: texts by number with their arguments, filled in a language by the layers above, never used as
// printf formats.
#include "game/world/WorldMessage.h"

#include <gtest/gtest.h>

#include <string>

#include "game/services/GameTexts.h"
#include "game/world/Player.h"
#include "game/world/Unit.h"

namespace {

// A language that names unit type 33 and gives text 22 in its own words, and text 23 with a conversion too many.
class Language : public GameTexts {
 public:
  const char* GetText(int32_t number, const char* englishText) const override {
    switch (number) {
      case 1066:
        return "Panzer";
      case 22:
        return "%s fertig.";
      case 23:
        return "%s %s gebaut.";
      default:
        return englishText;
    }
  }
};

TEST(WorldMessageTest, ArgumentsAreFilledInTheLanguageOrItsEnglishDefault) {
  Unit tank;
  tank.Name = "Rover Tank";
  tank.Id = 33;
  Player player;
  player.Name = "Bo%s%n";
  const Language language;
  struct Case {
    const char* what;
    WorldMessage message;
    const GameTexts* texts;
    const char* filled;
  };
  const Case cases[] = {
      {"a name in English", WorldMessage(nullptr, 22, "%s built.").Name(&tank), nullptr, "Rover Tank built."},
      {"a name in the language", WorldMessage(nullptr, 22, "%s built.").Name(&tank), &language, "Panzer fertig."},
      {"a language text that does not fit", WorldMessage(nullptr, 23, "%s built.").Name(&tank), &language,
       "Panzer built."},
      {"a player's name is shown as written", WorldMessage(nullptr, 41, "%s has started!").Text(player.Name.Text()),
       &language, "Bo%s%n has started!"},
      {"a number and a name", WorldMessage(nullptr, 21, "You created a level %d %s.").Number(5).Name(&tank), nullptr,
       "You created a level 5 Rover Tank."},
      {"too few arguments", WorldMessage(nullptr, 21, "You created a level %d %s.").Number(5), nullptr,
       "You created a level %d %s."},
  };
  for (const Case& c : cases) EXPECT_EQ(std::string(FillWorldMessage(c.message, c.texts).Text()), c.filled) << c.what;
}

}  // namespace
