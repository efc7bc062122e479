// The section profiler's program-wide table and stopwatch stack, and the drawing of the table.
#include "engine/platform/Profiler.h"

#include <algorithm>
#include <cstring>

#include "engine/core/EngineLog.h"
#include "engine/platform/Stopwatch.h"
#include "engine/text/Font.h"

namespace {

constexpr int32_t kPreallocated = 100;
constexpr int32_t kGrowBy = 16;
constexpr int32_t kMaxNameLength = static_cast<int32_t>(sizeof(ProfileSection::name)) - 1;

// The profiler's state, built before the program's entry runs and kept for the whole run.
struct ProfilerState {
  Array<ProfileSection> sections;
  Array<Stopwatch> stack;
  bool enabled = false;    // requested or shown
  bool requested = false;  // InitProfiler asked for a profile
  bool shown = false;      // the statistics overlay shows it
  // Times the once-per-second update of the table.
  Stopwatch secondTimer;
  // Copied for each new section, so a push reads the clock only to start, not to learn its frequency again.
  Stopwatch sectionTemplate;
};

ProfilerState& State() {
  static ProfilerState state;
  return state;
}

// The row whose label is this very address: section names are the code's literals, so each call site finds its
// row without comparing text.
ProfileSection* FindSectionByLabel(Array<ProfileSection>& sections, const char* label) {
  for (ProfileSection& section : sections)
    if (section.label == label) return &section;
  return nullptr;
}

ProfileSection* FindSectionByName(Array<ProfileSection>& sections, const char* name, int32_t length) {
  // Lengths differ far more often than names agree, so they are compared first.
  for (ProfileSection& section : sections) {
    if (section.nameLength == length && std::memcmp(section.name, name, static_cast<size_t>(length)) == 0) {
      return &section;
    }
  }
  return nullptr;
}

// One line of the table; names come from code, so they are drawn as plain text.
void DrawProfileRow(Font& font, int32_t x, int32_t y, int32_t column, int32_t row, const ProfileSection& section,
                    bool showCalls, bool compact) {
  const bool withCalls = showCalls && section.calls != 0;
  if (compact) {
    font.Printf(x, y, 0, "%.1f", static_cast<double>(section.average) * 1000.0);
    if (withCalls) {
      font.Printf(x + column, y, 0, "%s %d", section.name, section.calls);
    } else {
      font.DrawText(x + column, y, 0, section.name);
    }
    return;
  }
  font.Printf(x, y, 0, "%d", row);
  font.DrawText(x + column, y, 0, section.name);
  font.Printf(x + 100, y, 0, "%.1f", static_cast<double>(section.time) * 1000.0);
  font.Printf(x + 130, y, 0, "%.1f", static_cast<double>(section.average) * 1000.0);
  if (withCalls) font.Printf(x + 160, y, 0, "%d", section.calls);
}

}  // namespace

void ReserveProfiler() {
  ProfilerState& state = State();
  state.sections.SetGrowBy(kGrowBy);
  state.stack.SetGrowBy(kGrowBy);
  if (state.sections.Count() > kPreallocated) state.sections.SetCount(kPreallocated);
  state.sections.Resize(kPreallocated, true);
  state.stack.Resize(kPreallocated, true);
  state.secondTimer.Restart();
  state.sectionTemplate = Stopwatch();
}

void InitProfiler() {
  ReserveProfiler();
  ProfilerState& state = State();
  state.requested = true;
  state.enabled = true;
}

void ShutdownProfiler() {
  ProfilerState& state = State();
  state.requested = false;
  state.shown = false;
  state.enabled = false;
  state.sections.Free();
  state.stack.Free();
}

void SetProfilerShown(bool shown) {
  ProfilerState& state = State();
  state.shown = shown;
  const bool enabled = state.requested || shown;
  // Sections begun while it was on and ended after it went off are dropped with the stack.
  if (!enabled) state.stack.SetCount(0);
  state.enabled = enabled;
}

bool IsProfilerOn() { return State().enabled; }

void ProfileBegin() {
  ProfilerState& state = State();
  if (!state.enabled) return;
  if (!state.stack.Add(state.sectionTemplate)) return;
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
  if (ProfileSection* section = FindSectionByLabel(state.sections, name)) {
    section->time += seconds;
    ++section->calls;
    return;
  }
  // A name at a new address (its first end, or the same text from another place) is matched by its text once.
  const int32_t length = static_cast<int32_t>(std::min<size_t>(std::strlen(name), kMaxNameLength));
  if (ProfileSection* section = FindSectionByName(state.sections, name, length)) {
    section->label = name;
    section->time += seconds;
    ++section->calls;
    return;
  }
  ProfileSection added{};
  std::memcpy(added.name, name, static_cast<size_t>(length));
  added.nameLength = length;
  added.label = name;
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
  const int32_t lineHeight = font ? font->GetLineHeight() : 0;
  const int32_t column = font ? font->GetTextWidth("0000") : 0;
  int32_t lineY = y;
  for (int32_t row = firstRow < 0 ? 0 : firstRow; row < state.sections.Count(); ++row) {
    ProfileSection& section = state.sections[row];
    if (font) {
      DrawProfileRow(*font, x, lineY, column, row, section, showCalls, compact);
      lineY += lineHeight;
    }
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
