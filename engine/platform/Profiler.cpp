// The section profiler's program-wide table and stopwatch stack, and the drawing of the table.
#include "engine/platform/Profiler.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/EngineLog.h"
#include "engine/platform/Stopwatch.h"

namespace {

constexpr int32_t kPreallocated = 100;
constexpr int32_t kGrowBy = 16;
constexpr int32_t kMaxNameLength = static_cast<int32_t>(sizeof(ProfileSection::name)) - 1;

// The profiler's state, built before the program's entry runs and kept for the whole run.
struct ProfilerState {
  Array<ProfileSection> sections;
  Array<Stopwatch> stack;
  bool enabled = false;
  // Times the once-per-second update of the table.
  Stopwatch secondTimer;
};

ProfilerState& State() {
  static ProfilerState state;
  return state;
}

ProfileSection* FindSection(Array<ProfileSection>& sections, const char* name, int32_t length) {
  // Lengths differ far more often than names agree, so they are compared first.
  for (ProfileSection& section : sections) {
    if (section.nameLength == length && std::memcmp(section.name, name, static_cast<size_t>(length)) == 0) {
      return &section;
    }
  }
  return nullptr;
}

}  // namespace

void InitProfiler() {
  ProfilerState& state = State();
  state.sections.SetGrowBy(kGrowBy);
  state.stack.SetGrowBy(kGrowBy);
  if (state.sections.Count() > kPreallocated) state.sections.SetCount(kPreallocated);
  state.sections.Resize(kPreallocated, true);
  state.stack.Resize(kPreallocated, true);
  state.secondTimer.Restart();
  state.enabled = true;
}

void ShutdownProfiler() {
  ProfilerState& state = State();
  state.enabled = false;
  state.sections.Free();
  state.stack.Free();
}

void ProfileBegin() {
  ProfilerState& state = State();
  if (!state.enabled) return;
  if (!state.stack.Add(Stopwatch())) return;
  state.stack[state.stack.Count() - 1].Restart();
}

void ProfileEnd(const char* name) {
  ProfilerState& state = State();
  if (!state.enabled) return;
  if (state.stack.Count() == 0) {
    EngineLog("ProfileEnd(\"%s\") without a ProfileBegin ignored\n", name ? name : "");
    return;
  }
  const float seconds = static_cast<float>(state.stack[state.stack.Count() - 1].Elapsed());
  state.stack.SetCount(state.stack.Count() - 1);
  if (!name) name = "";
  const int32_t length = static_cast<int32_t>(std::min<size_t>(std::strlen(name), kMaxNameLength));
  if (ProfileSection* section = FindSection(state.sections, name, length)) {
    section->time += seconds;
    ++section->calls;
    return;
  }
  ProfileSection added{};
  std::memcpy(added.name, name, static_cast<size_t>(length));
  added.nameLength = length;
  added.time = seconds;
  added.calls = 1;
  state.sections.Add(added);
}

int CompareProfileSections(const ProfileSection& a, const ProfileSection& b) {
  // strcmp orders by unsigned bytes, so uppercase names come before lowercase ones.
  const int order = std::strcmp(a.name, b.name);
  return (order > 0) - (order < 0);
}

void DrawProfile(int32_t x, int32_t y, Font* font, bool showCalls, bool compact, int32_t firstRow) {
  ProfilerState& state = State();
  const long double sinceUpdate = state.secondTimer.Elapsed();
  if (sinceUpdate > 1.0L) state.secondTimer.Restart();
  const bool secondPassed = sinceUpdate >= 1.0L;
  (void)x;
  (void)y;
  (void)font;
  (void)showCalls;
  (void)compact;
  for (int32_t row = firstRow < 0 ? 0 : firstRow; row < state.sections.Count(); ++row) {
    ProfileSection& section = state.sections[row];
    section.calls = 0;
    if (section.time < section.minimum || !section.seen) section.minimum = section.time;
    if (section.time > section.maximum || !section.seen) section.maximum = section.time;
    section.sum += section.time;
    ++section.frames;
    if (secondPassed) {
      section.average = section.sum / static_cast<float>(section.frames);
      section.sum = 0.0f;
      section.frames = 0;
    }
    section.time = 0.0f;
    section.seen = 1;
  }
  if (secondPassed) {
    std::sort(state.sections.begin(), state.sections.end(),
              [](const ProfileSection& a, const ProfileSection& b) { return CompareProfileSections(a, b) < 0; });
  }
}

const Array<ProfileSection>& ProfileSections() { return State().sections; }

int32_t ProfileDepth() { return State().stack.Count(); }
