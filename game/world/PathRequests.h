// PathRequests: the queue of units waiting for a path, the path computation over the tile grid, and the Move
// orders a found path becomes.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"
#include "engine/core/Point.h"
#include "engine/core/Vector2D.h"

class PathBudget;
class Player;
class Unit;
class World;
struct PathRequest;

// The path-request queue and its per-frame counters; the searches run on the world's tile grid.
class PathRequests {
 public:
  explicit PathRequests(World& owner);
  // Frees the queue.
  ~PathRequests();
  PathRequests(const PathRequests&) = delete;
  PathRequests& operator=(const PathRequests&) = delete;

  // Tiles the path searches may expand in one step of a repeatable run: about 0.05 s of search on the benchmark
  // machine (bench_pathsearch's "path expansions per 0.05 s"), counted rather than timed so runs repeat.
  static constexpr int32_t kPathExpansionsPerFrame = 650000;

  // Empties the queue (each unit's PathState back to 0 is the caller's business) and the counters.
  void Clear();
  // Starts a step's path counters from 0; each world step does at its start.
  void ResetPathCounters();
  // Serves queued requests in order while the budget allows (the first always).
  void ServePathRequests(PathBudget& budget);
  // Withdraws the object's path requests and, with alsoRequestsAimedAtIt, those whose goal it is.
  void RemovePathRequests(Unit* object, uint8_t alsoRequestsAimedAtIt);
  // Appends the Move orders to the goal object or point: 1 done (or nothing needed), 2 no path.
  int32_t ComputePath(Unit* unit, Unit* goalObject, float goalX, float goalY, int32_t margin, bool freeGoal);
  // Takes a FindPath at the front of the queue out and computes its path at once.
  void StartQueuedFindPath(Unit* unit);
  // Sets or clears the goal mark over the goal object's tiles and, where free, the margin ring around them.
  void MarkGoalArea(const Unit* goalObject, int32_t tileX, int32_t tileY, int32_t margin, int32_t set);
  // Sets or clears the own mark under the unit (its circles, else its footprint).
  void MarkOwnTiles(const Unit* unit, int32_t set);
  // Opens every gate for a search by the player (restore 0; other sides' gates cost 400) or puts them back.
  void MarkGatesForPlayer(const Player* player, int32_t restore);
  // Drops the Move orders that a clear straight segment between two others can replace.
  void SmoothPath(Unit* unit);
  // Appends a straight Move to the point.
  void AppendMove(Unit* unit, Vector2D point);
  // Appends the turning-arc Moves of an aircraft from start to goal (radius 0: its TurnRadius); false when only
  // a straight Move was appended.
  bool PlanTurnArc(Unit* unit, Vector2D start, Vector2D goal, float radius);

  PathRequest* pathRequests = nullptr;  // the queue's head; owned
  int32_t pathCount = 0;                // ComputePath calls this step
  int32_t pathExpansions = 0;           // tiles the grid searches expanded this step

 private:
  bool AppendTurnArc(Unit* unit, Vector2D start, Vector2D goal, float radius);
  bool SegmentIsClear(const Unit* unit, Vector2D from, Vector2D to, int32_t unitTileX, int32_t unitTileY) const;
  // Replaces a taken goal tile by a random free one nearby; false when too few are free.
  bool FreeGoalTile(Unit* unit, int32_t& goalX, int32_t& goalY);

  World& world;
  Array<Point> pathTiles;
  Array<Point> freeGoalCandidates;
  bool lastPathSearched = false;  // the latest ComputePath ran a grid search
};
