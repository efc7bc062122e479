// Loads of many items from data or the command line: each costs time in proportion to the items, so start-up
// never stalls on a list of hundreds of thousands. Each runs in a child whose alarm ends a load that stalls.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

#include "engine/gui/OptionMenu.h"
#include "engine/sound/SoundManager.h"
#include "game/services/Languages.h"
#include "tests/game/shell/GameTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace gametest {
namespace {

constexpr unsigned kAlarmSeconds = 20;

TEST(LargeLoadsTest, ManyChoicesTracksAndLanguagesLoadInOnePass) {
  // 200 000 mutators or layouts as menu choices.
  EXPECT_EQ(childprocess::Run(
                [] {
                  OptionMenu menu;
                  menu.AddPage("Options", "options");
                  int32_t chosen = 0;
                  OptionItemRecord record;
                  record.name = "Mutator";
                  record.kind = OptionChoice;
                  record.value = &chosen;
                  if (!menu.AddItem(record)) return 2;
                  for (int i = 0; i < 200000; ++i) {
                    if (!menu.AddChoice(0, 0, "Mutator name")) return 3;
                  }
                  return 0;
                },
                kAlarmSeconds),
            0)
      << "choices";

  // 100 000 tracks in the playlist.
  EXPECT_EQ(childprocess::Run(
                [] {
                  SoundManager manager;
                  const String track("music\\track.ogg");
                  for (int i = 0; i < 100000; ++i) manager.AddTrack(track, nullptr, true);
                  return 0;
                },
                kAlarmSeconds),
            0)
      << "tracks";

  // 200 000 languages in the schema.
  std::string schema = "<languages>";
  for (int i = 0; i < 200000; ++i) schema += "<language Name=\"L" + std::to_string(i) + "\" Code=\"x\"/>";
  schema += "</languages>";
  TiXmlDocument document;
  document.Parse(schema.c_str());
  ASSERT_FALSE(document.Error());
  EXPECT_EQ(childprocess::Run(
                [&] {
                  Languages languages;
                  languages.BuildLanguageList(&document, false, "en");
                  return languages.GetLanguageNames().Count() == 200000 ? 0 : 2;
                },
                kAlarmSeconds),
            0)
      << "languages";
}

using LargeArgumentsTest = GameTest;

TEST_F(LargeArgumentsTest, EightyThousandArgumentsReachTheSettingsLoadAtOnce) {
  std::vector<std::string> texts(80000, "argument");
  texts.back() = "test";
  std::vector<const char*> arguments;
  for (const std::string& text : texts) arguments.push_back(text.c_str());
  const int status = childprocess::Run(
      [&] {
        TestGame game;
        int32_t seen = 0;
        game.loadSettings = [&] {
          seen = game.commandLine.Count();
          return E_FAIL;
        };
        const int code = RunGame(game, static_cast<int>(arguments.size()), arguments.data());
        return code == 1 && seen == 80000 ? 0 : 2;
      },
      kAlarmSeconds);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace gametest
