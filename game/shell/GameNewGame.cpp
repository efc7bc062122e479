// A new skirmish world from the settings: the reset every game start shares, the players with their countries,
// alliances and start regions, the map attempts with each player's starting objects, the terrain picture, the
// revealed map and the camera.
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Result.h"
#include "engine/platform/Stopwatch.h"
#include "game/shell/Game.h"
#include "game/services/UtcDate.h"
#include "game/shell/GameNewGame.h"

namespace {

// A new game tries this many maps before it gives up on placing every player's start.
constexpr int32_t kMapAttempts = 30;
// Credits that keep every starting object affordable while it is placed.
constexpr int32_t kPlacementCredits = 1000000;

// The players of a game of numPlayers, in order, with countries, computer-player types, numbers, bits and
// research points; false when one cannot be made.
bool MakePlayers(Game& game) {
  World& world = game.world;
  const GameSettings& settings = game.settings;
  const PlayerTables& countries = world.playerTables;
  for (int32_t i = 0; i < settings.NumPlayers; ++i) {
    Player* player = new Player();
    if (!player) return false;
    int32_t country = i == 0 ? settings.PlayerTeam : (i == settings.PlayerTeam ? i + 4 : i);
    if (settings.NumPlayers == 2 && settings.PlayerTeam == 0 && i == 1) country = 1 + world.random.Range(0, 5);
    if (country >= 0 && country < countries.Count()) {
      player->Name = countries.GetName(country);
      player->Color = countries.GetColor(country);
    }
    player->Type = (i > 0 || settings.AutoPlay) ? settings.Difficulty : PlayerHuman;
    player->Number = i + 1;
    player->Ally = nullptr;
    player->VisibilityBit = 1u << i;
    player->VisionMask = 1u << i;
    player->ResearchPoints = settings.StartingTechPoints;
    if (!world.players.Add(player)) {
      delete player;
      return false;
    }
  }
  world.localPlayer = world.players.Count() > 0 ? world.players[0] : nullptr;
  return true;
}

void Ally(Player* a, Player* b) {
  a->Ally = b;
  b->Ally = a;
}

// Alliances by AlignPlayers, only with more than two players; each allied player sees with its ally.
void MakeAlliances(World& world, int32_t alignPlayers) {
  Array<Player*>& players = world.players;
  const int32_t count = players.Count();
  if (alignPlayers != 0 && count > 2) {
    if (alignPlayers == 1) {
      Ally(players[0], players[1]);
      if (count == 4) Ally(players[2], players[3]);
    } else {
      Ally(players[1], players[2]);
      if (count == 4) {
        if (alignPlayers == 2)
          Ally(players[0], players[3]);
        else
          players[3]->Ally = players[1];
      }
    }
  }
  for (Player* player : players)
    if (player->Ally) player->VisionMask = player->VisibilityBit | player->Ally->VisibilityBit;
}

// The start regions in tiles, dealt over an order shuffled by one pass of neighbour swaps.
void DealStartRegions(World& world, int32_t mapWidth, int32_t mapHeight) {
  Array<Player*>& players = world.players;
  const int32_t count = players.Count();
  const int32_t w = mapWidth, h = mapHeight;
  const int32_t q = w / 8, a = w - q, b = h - q;
  const int32_t w4 = static_cast<int32_t>(w * 0.25f), h4 = static_cast<int32_t>(h * 0.25f);
  const int32_t w34 = static_cast<int32_t>(w * 0.75f), h34 = static_cast<int32_t>(h * 0.75f);
  int32_t order[4] = {0, 1, 2, 3};
  for (int32_t j = 0; j + 1 < count && j < 3; ++j) {
    if (world.random.Range(0, 2) == 1) {
      const int32_t kept = order[j];
      order[j] = order[j + 1];
      order[j + 1] = kept;
    }
  }
  Rect regions[4];
  int32_t made = 0;
  if (count == 2) {
    regions[0] = Rect(w4, q, w34, h4);
    regions[1] = Rect(w4, h34, w34, b);
    made = 2;
  } else if (count == 3) {
    regions[0] = Rect(q, q, w4, h4);
    regions[1] = Rect(w34, q, a, h4);
    regions[2] = Rect(q, h34, a, b);
    made = 3;
  } else if (count == 4) {
    regions[0] = Rect(q, q, w4, h4);
    regions[1] = Rect(w34, q, a, h4);
    regions[2] = Rect(q, h34, w4, b);
    regions[3] = Rect(w34, h34, a, b);
    made = 4;
  }
  for (int32_t k = 0; k < made; ++k) players[order[k]]->StartArea = regions[k];
}

// Completes a starting object that is not built yet and gives it full health.
void FinishStartingObject(World& world, Unit* object) {
  if (!object->HasClassFlags(ClassFlag::Built)) world.CompleteUnit(object);
  object->Health = object->MaxHealth;
}

// Places a completed object of the type near the player: 0, 1 when there is no room (the attempt fails), or a
// failure that ends the game start.
int32_t PlaceStartingUnit(World& world, Player* player, const char* typeName) {
  Unit* unit = nullptr;
  const int32_t placed = world.buildSites.PlaceUnitNear(player, typeName, 0, &unit);
  if (placed != 0) return placed;
  if (!unit) return 1;
  FinishStartingObject(world, unit);
  return 0;
}

}  // namespace

GameRules GameRulesOf(const GameSettings& settings) {
  GameRules rules;
  rules.VictoryType = settings.VictoryType;
  rules.EditMode = settings.EditMode;
  rules.Difficulty = settings.Difficulty;
  rules.AIBuildGates = settings.AIBuildGates;
  rules.PowerOutputBasedOnHealth = settings.PowerOutputBasedOnHealth;
  rules.EbbUnits = settings.EbbUnits;
  rules.AutoCreateGroups = settings.AutoCreateGroups;
  rules.InstantBuild = settings.InstantBuild;
  rules.BuildScale = settings.BuildScale;
  rules.AccelerateBuildMult = settings.AccelerateBuildMult;
  rules.IgnorePrecedences = settings.IgnorePrecedences;
  rules.RestrictUnitsByTechLevel = settings.RestrictUnitsByTechLevel;
  rules.Population = settings.Population;
  rules.EnemyStatMult = settings.EnemyStatMult;
  rules.MoveAttackOn = settings.MoveAttackOn;
  rules.UnitHelpTileRadius = settings.UnitHelpTileRadius;
  return rules;
}

float StartDistanceScore(const Unit* object, Vector2D point) {
  const float dx = object->Pos.x - point.x, dy = object->Pos.y - point.y;
  const float squared = dx * dx + dy * dy;
  if (squared <= 4096.0f) return 0.0f;
  return std::sqrt(squared) * static_cast<float>(object->Debris / 2);
}

void Game::ResetGameState() {
  // A coupon that arrived since the last game start is kept before the offer is looked at.
  if (newGame.couponRequest.Poll(settings, CurrentUtcSeconds()) == CouponRequest::Status::Granted)
    Log("Coupon received\n");
  frontEnd.screens.ResetGameState();
}

// Fresh players, the map and its objects, every player's starting objects and the computer players.
int32_t Game::StartingObjectsAttempt(int32_t attempt) {
  TerrainMap& map = terrainMap;
  const TiXmlNode* root = &startup.schema.Document();
  Stopwatch step;

  // Every attempt starts from fresh players, so a failed one leaves no statistics, credits or objects behind.
  world.DeleteAllObjects();
  world.DeletePlayers();
  if (!MakePlayers(*this)) return E_OUTOFMEMORY;
  MakeAlliances(world, settings.AlignPlayers);
  DealStartRegions(world, map.mapWidth, map.mapHeight);
  if (!world.pathGrid.InitPathGrid(map.mapWidth, map.mapHeight)) return E_OUTOFMEMORY;

  int32_t result = map.GenerateTerrain(root, newGame.landscapeName);
  Log("GenerateTerrain %s in %.1f\n", newGame.landscapeName.Text() ? newGame.landscapeName.Text() : "",
      static_cast<double>(step.Elapsed()));
  if (Failed(result)) return result;
  step.Restart();
  result = map.PlaceTerrainObjects(root, newGame.climateName, newGame.landscapeName);
  if (Failed(result)) return result;
  map.PaintTileKinds();
  world.pathGrid.CopyTilesToVisibility();
  map.ComputeMapBodies();
  Log("PlaceTerrainObjects %s in %.1f\n", newGame.climateName.Text() ? newGame.climateName.Text() : "",
      static_cast<double>(step.Elapsed()));
  step.Restart();

  for (int32_t i = 0; i < world.players.Count(); ++i) {
    Player* player = world.players[i];
    const StartSite site = i < map.startSites.Count() ? map.startSites[i] : StartSite{};
    const char* playerName = player->Name.Text() ? player->Name.Text() : "";
    player->counts.Credits = kPlacementCredits;
    // Technologies complete at once; the world gives nothing back for them.
    if (settings.StartingTechLevel > 1) world.StartBuilding("Tech 2", player, false);
    if (settings.StartingTechLevel > 2) world.StartBuilding("Tech 3", player, false);
    Unit* headquarters = world.StartBuilding("Headquarters", player, false);
    if (!headquarters) {
      Log("FAILED to make the Headquarters of %s\n", playerName);
      return E_FAIL;
    }
    result = world.placement.PlaceBuilding(headquarters, site.column, site.row, 1, 1);
    if (result != 0) {
      char reason[384];
      std::snprintf(reason, sizeof(reason),
                    "the Headquarters of %s (%d x %d tiles) found no room at its start (%d, %d)", playerName,
                    headquarters->Width, headquarters->Height, site.column, site.row);
      // A headquarters that is not in the world is destroyed at once, so its slot comes back.
      world.UnlinkObject(headquarters);
      if (Failed(result)) return result;
      return RefuseAttempt(attempt, reason);
    }
    if (settings.VictoryType == 1) {
      result = PlaceStartingUnit(world, player, "Transport One");
      if (result == 1)
        return RefuseAttempt(
            attempt, String("the Transport One of ") + playerName + String(" found no room near its Headquarters"));
      if (result != 0) return result;
    }
    FinishStartingObject(world, headquarters);
    world.ClampToMap(headquarters->Pos);
    for (int32_t k = 0; k < player->ai.FortifyMine; ++k) {
      PlayerBaseSite base;
      base.x = headquarters->Pos.x;
      base.y = headquarters->Pos.y;
      player->BaseSites.Add(base);
    }
    if (static_cast<float>(settings.StartingCredits) > headquarters->MetalStorage) {
      for (const char* name : {"Wind Turbine", "Wind Turbine", "Wind Turbine", "Storage", "Storage"}) {
        result = PlaceStartingUnit(world, player, name);
        if (result == 1)
          return RefuseAttempt(attempt, String("a ") + String(name) + String(" of ") + playerName +
                                            String(" found no room near its Headquarters"));
        if (result != 0) return result;
      }
    }
  }
  Log("Created starting objects in %.1f\n", static_cast<double>(step.Elapsed()));
  step.Restart();

  Array<Unit*> resources;
  world.CollectPlayerObjects(nullptr, String(), &resources, ClassFlag::Resource);
  Array<Unit*> headquarters;
  for (Player* player : world.players) {
    player->counts.Credits = settings.StartingCredits;
    player->CreditsAtStart = settings.StartingCredits;
    headquarters.Clear();
    world.CollectPlayerObjects(player, String("Headquarters"), &headquarters, ClassFlag::Unit | ClassFlag::Built);
    if (headquarters.Count() == 0) return RefuseAttempt(attempt, String("a Headquarters was lost while placing"));
    if (attempt < newGame.refusedStartAttempts) return RefuseAttempt(attempt, String("the start was refused"));
    float score = 0.0f;
    for (const Unit* resource : resources) score += StartDistanceScore(resource, headquarters[0]->Pos);
    player->StartScore = score;
  }

  world.UpdatePlayerStats(0.0f, world.gameTime);
  world.SortObjectList();
  const TiXmlElement* buildList = root->FirstChildElement("buildlist");
  for (Player* player : world.players) {
    result = computerPlayers.InitPlayerAI(player, buildList);
    if (Failed(result)) return result;
  }
  if (settings.EditMode != 0)
    for (int32_t i = 1; i < world.players.Count(); ++i) world.players[i]->Type = PlayerIdle;
  Log("Init player AI in %.1f\n", static_cast<double>(step.Elapsed()));
  return 0;
}

int32_t Game::RefuseAttempt(int32_t attempt, const String& reason) {
  newGame.failure = reason;
  Log("Map attempt %d refused: %s\n", attempt + 1, reason.Text() ? reason.Text() : "");
  return 1;
}

int32_t Game::InitGame() {
  newGame.failure = String();
  terrainMap.failure = String();
  const int32_t result = MakeNewWorld();
  if (Failed(result) && newGame.failure.IsEmpty()) {
    // The cause the pieces found: the data and why, or the pool that ran out.
    newGame.failure = !terrainMap.failure.IsEmpty() ? terrainMap.failure : world.pools.Shortage();
  }
  return result;
}

int32_t Game::CheckNewGameData() {
  String countries;
  if (Failed(world.playerTables.CheckForNewGame(settings.NumPlayers, countries))) {
    newGame.failure = countries;
    return E_FAIL;
  }
  // The types every start makes, looked for once here rather than failing each of the maps.
  const Unit* headquarters = world.definitions.FindUnitDef("Headquarters");
  const bool stores = headquarters && static_cast<float>(settings.StartingCredits) > headquarters->MetalStorage;
  const char* needed[] = {"Headquarters", settings.VictoryType == 1 ? "Transport One" : nullptr,
                          stores ? "Wind Turbine" : nullptr, stores ? "Storage" : nullptr};
  for (const char* name : needed) {
    if (!name || world.definitions.FindUnitDef(name)) continue;
    newGame.failure = String("schema.xml has no unit \"") + String(name) + String("\", which every player starts with");
    Log("FAILED to start a game: %s\n", newGame.failure.Text());
    return E_FAIL;
  }
  return terrainMap.CheckTerrainObjects(newGame.climateName);
}

int32_t Game::MakeNewWorld() {
  Stopwatch total;
  ResetGameState();
  newGame.mapAttempts = 0;
  ++newGame.gamesStarted;
  clocks.gameOver = 0;
  // The world plays by the settings as they stand now, whatever the menus change during the game.
  world.rules = GameRulesOf(settings);

  if (Failed(CheckNewGameData())) return E_FAIL;
  if (!terrainMap.CreateMaps(settings.MapSize)) return E_OUTOFMEMORY;
  const int32_t width = terrainMap.mapWidth, height = terrainMap.mapHeight;
  if (!world.SetMapSize(width, height, frameContext.TileWidth, frameContext.TileHeight)) return E_OUTOFMEMORY;
  const int32_t worldWidth = width * world.tileWidth, worldHeight = height * world.tileHeight;
  worldView.ResetParticles(worldWidth, worldHeight);

  Stopwatch step;
  if (Failed(terrainMap.AllocateTerrainBitmap())) return E_OUTOFMEMORY;
  // The rendering paints every pixel, so the picture is not cleared first: a fresh one costs no pass of its own.
  Log("Allocated terrain %d KB in %.1f\n",
      static_cast<int32_t>(static_cast<int64_t>(terrainMap.terrainBitmap.width) * terrainMap.terrainBitmap.height * 4 /
                           1024),
      static_cast<double>(step.Elapsed()));
  Log("Init objects in %.1f\n", static_cast<double>(total.Elapsed()));
  total.Restart();

  int32_t result = 1;
  for (int32_t attempt = 0; attempt < kMapAttempts && result != 0; ++attempt) {
    ++newGame.mapAttempts;
    result = StartingObjectsAttempt(attempt);
    if (Failed(result)) {
      // A refusal of an earlier map is not why this one failed.
      newGame.failure = String();
      return result;
    }
  }
  if (result != 0) {
    Log("Init game gave up creating balanced map %.1f\n", static_cast<double>(total.Elapsed()));
    char tries[96];
    std::snprintf(tries, sizeof(tries),
                  "\" (terrain.xml) left room to start every player in %d tries; the last: ", kMapAttempts);
    newGame.failure = String("no map of the landscape \"") + newGame.landscapeName + String(tries) + newGame.failure;
    return E_FAIL;
  }

  Log("Init map in %.1f\n", static_cast<double>(total.Elapsed()));
  total.Restart();
  result = terrainMap.RenderTerrain(newGame.climateName, true, true);
  if (Failed(result)) return result;
  result = terrainMap.RenderMapOverview();
  if (Failed(result)) return result;

  // The revealed map: explored for everyone, and with RevealMap 2 also seen, without fog.
  worldView.fogOfWar = 1;
  if (settings.RevealMap == 1 || settings.RevealMap == 2) {
    const uint32_t bits =
        settings.RevealMap == 2 ? TileFlag::ExploredMask | TileFlag::VisibleMask : TileFlag::ExploredMask;
    for (TileCell& tile : world.pathGrid.TileCells) tile.flags |= bits;
    if (settings.RevealMap == 2) worldView.fogOfWar = 0;
  }
  world.pathGrid.CopyTilesToVisibility();
  worldView.terrainPicture = &terrainMap.terrainBitmap;

  // The camera looks at the local player's headquarters.
  Array<Unit*> headquarters;
  world.CollectPlayerObjects(world.localPlayer, String("Headquarters"), &headquarters, ClassFlag::Unit);
  const Rect& view = worldView.viewRect;
  if (headquarters.Count() > 0) {
    const Vector2D at = headquarters[headquarters.Count() - 1]->Pos;
    worldView.cameraOffset = Vector2D(at.x - static_cast<float>((view.left + view.right) / 2),
                                      at.y - static_cast<float>((view.top + view.bottom) / 2));
  }
  const int32_t offsetX = static_cast<int32_t>(worldView.cameraOffset.x);
  const int32_t offsetY = static_cast<int32_t>(worldView.cameraOffset.y);
  worldView.viewWorldRect = Rect(view.left + offsetX, view.top + offsetY, view.right + offsetX, view.bottom + offsetY);
  world.SelectionChanged();

  if (settings.EditMode == 0) messages.Clear();
  if (settings.VictoryType == 3 && (settings.NumPlayers < 3 || settings.AlignPlayers == 0))
    messages.AddText(nullptr, GetText(30,
                                      "Warning: Team Traitors is meant to be played with more than 2 players who "
                                      "are teamed aligned.  (Settings > Game > Align Players)"));
  Log("Init game in %.1f\n", static_cast<double>(total.Elapsed()));
  Log("Objects in pools: %s\n", world.pools.Use().Text());
  return S_OK;
}
