// What a new game's set-up offers beside the Game's own members.
#pragma once

#include <cstdint>

#include "engine/core/String.h"
#include "engine/core/Vector2D.h"
#include "game/shell/Offers.h"
#include "game/world/GameRules.h"

struct GameSettings;
class Unit;

// The rules a new game's world plays by, copied from the settings.
GameRules GameRulesOf(const GameSettings& settings);

// How much one resource counts for a start at the world point (pixels): 0 within 64 pixels, else the distance
// times half the resource's Debris (halved towards zero).
float StartDistanceScore(const Unit* object, Vector2D point);

// What starting a game chooses and keeps: the mutator, landscape and climate of the game, a saved game waiting
// to be loaded, the coupon request, and the map attempts of the last start.
struct GameStartState {
  String mutatorName;      // of the game being started or played
  String landscapeName;    // the chosen "terrainlayout"
  String climateName;      // the chosen "terraintexture"
  String pendingLoadFile;  // a saved game to load at the next game start; empty: a new world
  CouponRequest couponRequest;
  int32_t mapAttempts = 0;   // the maps the last InitGame generated
  int32_t gamesStarted = 0;  // worlds made in this run, counted from 1 by the summary line
  // Why the last InitGame failed, as the player is told: the data (file, element or unit) and the reason, or the
  // pool that ran out; empty when the cause is not known. While maps are tried, why the last one was refused.
  String failure;
  int32_t refusedStartAttempts = 0;  // attempts whose start is refused as if a headquarters were lost (tests)
};
