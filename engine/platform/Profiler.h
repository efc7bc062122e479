// The section profiler: named stretches of each frame timed between ProfileBegin and ProfileEnd, and their table.
#pragma once

#include <cstdint>

#include "engine/core/Array.h"

class Font;

// One row of the table: the time a named section took since the last draw, and its per-second averages.
struct ProfileSection {
  // At most 31 characters; longer names are cut.
  char name[32];
  int32_t nameLength;
  // The name as the code last handed it; the row is found by this address, so a section's end compares no text.
  const char* label;
  // Seconds accumulated since the last draw.
  float time;
  // Seconds per frame over the last whole second.
  float average;
  float minimum;
  float maximum;
  // Seconds and frames of the current second, which become the average when it ends.
  float sum;
  int32_t frames;
  // Set once the row has been drawn; until then the first time sets minimum and maximum.
  uint8_t seen;
  int32_t calls;
};

// Sizes the table and the stopwatch stack (100 entries each, growing by 16) without turning profiling on: until
// a profile is asked for or the statistics overlay shows it, sections read no clock.
void ReserveProfiler();
// Sizes the table and the stack as ReserveProfiler does and turns profiling on: a profile is asked for.
void InitProfiler();
// Turns profiling off and forgets the table and the stack.
void ShutdownProfiler();
// Whether the statistics overlay shows the profile; profiling runs while it does or while a profile is asked for.
void SetProfilerShown(bool shown);
// Whether sections are timed now.
bool IsProfilerOn();

// Starts timing a section; sections nest, and a section's time includes the sections inside it.
void ProfileBegin();
// Ends the innermost section and adds its time and one call to the row of that name. An end without a
// begin is ignored with a log line.
void ProfileEnd(const char* name);

// Draws the table from row firstRow down from (x, y) with the font, and updates it: the times since the last
// draw go into the per-second figures, and once a second the averages are taken and the rows sorted by name.
// Compact rows show the average and the name; full rows also the row number and the time. A null font updates
// without drawing.
void DrawProfile(int32_t x, int32_t y, Font* font, bool showCalls, bool compact, int32_t firstRow);

// Orders two rows by their names as unsigned bytes (negative, 0 or positive).
int CompareProfileSections(const ProfileSection& a, const ProfileSection& b);

// The table as it stands, and how many sections are open.
const Array<ProfileSection>& ProfileSections();
int32_t ProfileDepth();
