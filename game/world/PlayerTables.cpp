// PlayerTables: the country tables read from "players.xml", the names and colours new players take.
#include "game/world/PlayerTables.h"

#include <tinyxml.h>

#include <cstdio>
#include <string>

#include "engine/core/Result.h"
#include "engine/core/EngineLog.h"
#include "engine/os/Paths.h"
#include "engine/platform/SystemHelpers.h"
#include "game/services/GameTexts.h"
#include "game/services/XmlFile.h"
#include "game/services/XmlValues.h"

// Reads the countries of "players.xml" into two parallel lists, one of names and one of colours,
// where the same index means the same country. LoadPlayers fills them and records why a load
// failed. CheckForNewGame then decides whether the lists are long enough for a number of players
// and words the refusal.
PlayerTables::PlayerTables() {
  playerNames.SetGrowBy(1);
  playerColors.SetGrowBy(1);
}

int32_t PlayerTables::LoadPlayers(const GameTexts& texts, const char* fileName) {
  // Shared exit for a refused path and an unreadable file: it keeps the reason in loadFailure,
  // logs it and hands back E_FAIL.
  const auto fail = [&](const char* reason) {
    loadFailure = String(fileName != nullptr ? fileName : "players.xml") + String(": ") + String(reason);
    EngineLog("FAILED to load %s\n", loadFailure.Text());
    return E_FAIL;
  };
  std::string path;
  if (fileName == nullptr || !ResolvePath(fileName, PathSource::Program, path)) return fail("its name is refused");
  TiXmlDocument document;
  XmlFileFailure failure;
  if (Failed(ReadXmlFile(path.c_str(), XmlFileKind::Data, document, failure)))
    return fail(failure.missing ? "it is missing" : failure.reason.Text());
  loadFailure = String();

  // The elements are collected first so that their number is known before the old tables are
  // dropped.
  Array<const TiXmlElement*> elements;
  elements.SetGrowBy(16);
  const TiXmlElement* players = document.FirstChildElement("players");
  for (const TiXmlElement* player = players != nullptr ? players->FirstChildElement("player") : nullptr;
       player != nullptr; player = player->NextSiblingElement("player")) {
    if (!elements.Add(player)) return E_OUTOFMEMORY;
  }

  // Reached only once the file has been parsed, so a refused or unreadable file leaves the earlier
  // tables in use.
  playerNames.Free();
  playerColors.Free();
  if (!playerNames.Resize(elements.Count(), false) || !playerColors.Resize(elements.Count(), false)) {
    return E_OUTOFMEMORY;
  }
  loaded = true;
  for (int32_t i = 0; i < elements.Count(); ++i) {
    const char* name = GetXmlProperty(elements[i], "Name");
    playerNames.Add(String(texts.GetText(kFirstNameText + i, name != nullptr ? name : "")));
    // Starts at zero so that a component the scan does not fill counts as 0.
    int32_t rgb[3] = {0, 0, 0};
    ScanInts(GetXmlProperty(elements[i], "Color"), rgb, 3);
    // Packs the colour as 0x00RRGGBB: 255, 128, 0 becomes 16711680 + 32768 + 0 = 0xFF8000.
    // Components must lie between 0 and 255, as a larger one would carry into its neighbour.
    playerColors.Add(static_cast<uint32_t>(rgb[0]) * 65536u + static_cast<uint32_t>(rgb[1]) * 256u +
                     static_cast<uint32_t>(rgb[2]));
  }
  return S_OK;
}

// Turns the highest index into a count: 8 players reach index 11 and need 12 entries. Fewer than
// two players are treated as two, which gives 6.
int32_t PlayerTables::CountriesNeeded(int32_t numPlayers) {
  // The highest entry the new-game rule picks is (players - 1) + 4; a two-player game also draws 1 to 5.
  return (numPlayers < 2 ? 2 : numPlayers) + 4;
}

int32_t PlayerTables::CheckForNewGame(int32_t numPlayers, String& message) const {
  const int32_t needed = CountriesNeeded(numPlayers);
  // Both lists must be long enough; message is left untouched on success.
  if (playerNames.Count() >= needed && playerColors.Count() >= needed) return S_OK;
  char text[256];
  // Tells a list that was never loaded from one that loaded but is too short, such as a file
  // without any player element.
  if (!loaded) {
    std::snprintf(text, sizeof(text), "The country list \"players.xml\" could not be loaded, so no game can start.");
  } else {
    std::snprintf(text, sizeof(text),
                  "The country list \"players.xml\" holds %d countries; a game of %d players needs %d.",
                  static_cast<int>(playerNames.Count()), static_cast<int>(numPlayers), static_cast<int>(needed));
  }
  message = text;
  EngineLog("%s\n", text);
  return E_FAIL;
}
