// The run-list form of a picture: only the runs of pixels that differ from the key colour, row by row.
#pragma once

#include <cstdint>

// A run list is an array of int32 entries: for each run its count (at least 1), x and y, then `count` pixel
// words unless the bitmap's runsShapeOnly is set; a count of 0 ends the list. Runs never cross a row and
// appear row by row from the top, left to right within a row.
using RunList = int32_t;

// Entries before a run's pixel words.
constexpr int RunHeaderEntries = 3;

// A walk goes on only while the next count is a real run no wider than the picture, so a damaged list
// ends the walk instead of being read beyond its end.
inline bool IsWalkableRunCount(int32_t count, int pictureWidth) { return count > 0 && count <= pictureWidth; }
