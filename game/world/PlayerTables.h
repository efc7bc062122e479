// PlayerTables: the country tables read from "players.xml", the names and colours new players take.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/String.h"

class GameTexts;

// The names and colours of the countries, in file order; a new game gives each player one entry.
class PlayerTables {
 public:
  // Text number of the first country's translated name; country i uses kFirstNameText + i.
  static constexpr int32_t kFirstNameText = 500;

  PlayerTables();

  // Reads the "player" children of the first "players" element of the XML file (a name in the current folder):
  // "Name" (translated by text 500 + i) and "Color" ("%d %d %d", missing numbers 0). 0, or E_FAIL with a log
  // line when the file cannot be read or parsed, which leaves the tables as they were.
  int32_t LoadPlayers(const GameTexts& texts, const char* fileName = "players.xml");

  // Countries a new game of that many players may draw from: the local player's own, entry i or i + 4 for
  // the others, and entries 1 to 5 for the single computer player of a two-player game.
  static int32_t CountriesNeeded(int32_t numPlayers);
  // 0 when the tables hold enough countries for a game of that many players; otherwise E_FAIL with a message
  // for the player naming "players.xml", so a game never starts over empty or short tables.
  int32_t CheckForNewGame(int32_t numPlayers, String& message) const;

  // Why the last LoadPlayers failed ("players.xml: not readable XML ..."); empty after a good one.
  const String& LoadFailure() const { return loadFailure; }

  int32_t Count() const { return playerNames.Count(); }
  const Array<String>& GetNames() const { return playerNames; }
  const Array<uint32_t>& GetColors() const { return playerColors; }
  // Country i's name and colour 0x00RRGGBB; the caller keeps i below Count().
  const String& GetName(int32_t i) const { return playerNames[i]; }
  uint32_t GetColor(int32_t i) const { return playerColors[i]; }

 private:
  Array<String> playerNames;
  Array<uint32_t> playerColors;
  // Whether a file was ever read, so the message can tell a missing file from a short one.
  bool loaded = false;
  String loadFailure;
};
