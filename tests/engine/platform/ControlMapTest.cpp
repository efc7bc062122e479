// Tests of key names, bindings and the archive form of the key bindings.
#include "engine/platform/ControlMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A String can hand out a null pointer, and building a std::string from null is undefined, so null
// is turned into the empty string before comparing.
std::string Text(const String& text) { return text.Text() ? text.Text() : ""; }

// The archive form written out word by word.
Bytes Words(std::initializer_list<int32_t> words) {
  Bytes bytes;
  for (int32_t word : words) {
    // Each word goes out low byte first, so 58 becomes 3A 00 00 00. The cast to unsigned comes
    // before the shift so that a negative word keeps its bit pattern: -5 becomes FB FF FF FF.
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
  }
  return bytes;
}

// A map with actions 0 to count - 1 bound to keys 100 + i.
void AddActions(ControlMap& map, int32_t count) {
  for (int32_t i = 0; i < count; ++i) map.AddAction(String(("Action " + std::to_string(i)).c_str()), 100 + i, 0);
}

Bytes Save(ControlMap& map) {
  // The buffer is exactly as large as MeasureSize says, and the write must return that same count,
  // so the two are checked against each other on each save. Passing false selects writing; the
  // loads below leave that argument out.
  Bytes bytes(static_cast<size_t>(map.MeasureSize()));
  EXPECT_EQ(map.SerializeBuffer(bytes.data(), bytes.size(), false), static_cast<int32_t>(bytes.size()));
  return bytes;
}

TEST(ControlMapTest, KeyNames) {
  ControlMap map;
  map.SetKeyName(32, String("Space"));
  map.SetKeyName(112, String("F1"));
  map.SetKeyName(-1, String("Unassigned"));
  // Code 32 is named three times in all, and the last name must replace the earlier ones.
  map.SetKeyName(32, String("Blank"));
  map.SetKeyName(32, String("Spacebar"));
  // Codes without a set name fall back to their own character when it is visible, as 33 to 126 are
  // here, and otherwise to lower-case hex of at least two digits: 13 gives 0x0d and 127, just past
  // the tilde, gives 0x7f.
  struct Case {
    int32_t code;
    const char* name;
  } cases[] = {
      {32, "Spacebar"}, {112, "F1"},  {-1, "Unassigned"}, {65, "A"},   {33, "!"}, {126, "~"},
      {127, "0x7f"},    {13, "0x0d"}, {200, "0xc8"},      {0, "0x00"}, {58, ":"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(map.GetKeyName(c.code)), c.name) << c.code;

  map.ClearKeyNames();
  // A space would be invisible as a name, so 32 falls on the hex side of the fallback, while 112
  // is the character p once F1 is forgotten.
  EXPECT_EQ(Text(map.GetKeyName(32)), "0x20");
  EXPECT_EQ(Text(map.GetKeyName(112)), "p");
}

TEST(ControlMapTest, BindingsAndTheSpareKey) {
  ControlMap map;
  map.AddAction(String("Action"), 32, 0);
  map.AddAction(String("Set Selection"), 16, 0);
  map.AddAction(String("Clear Selection"), 32, 0);
  EXPECT_EQ(map.GetBoundKey(1), 16);
  // Key 32 is bound to actions 0 and 2, and the lookup returns the lower index.
  EXPECT_EQ(map.FindActionForKey(32), 0);
  EXPECT_EQ(std::string(map.GetActionNameForKey(16)), "Set Selection");
  EXPECT_EQ(map.FindActionForKey(99), -1);
  EXPECT_EQ(map.GetActionNameForKey(99), nullptr);

  // GetBoundKey returns a reference into the map, so assigning to the call is how a key is
  // rebound.
  map.GetBoundKey(1) = 67;
  EXPECT_EQ(map.GetBoundKey(1), 67);

  // Out of range hands out the spare key: 0 until written, and writing it binds nothing.
  EXPECT_EQ(map.GetBoundKey(-1), 0);
  EXPECT_EQ(map.GetBoundKey(3), 0);
  map.GetBoundKey(3) = 65;
  EXPECT_EQ(map.FindActionForKey(65), -1);
  // Indexes below and above the range share one spare key, so the 65 written through index 3 is
  // read back through -1.
  EXPECT_EQ(map.GetBoundKey(-1), 65);

  map.ClearActions();
  EXPECT_EQ(map.ActionCount(), 0);
  EXPECT_EQ(map.FindActionForKey(32), -1);
}

TEST(ControlMapTest, ArchiveFormAndRoundTrip) {
  ControlMap small;
  small.AddAction(String("Left"), 37, 0);
  small.AddAction(String("Group 10"), 58, 7);
  // The words are version 1, the key count 2, the keys 37 and 58, then the value count 2 and the
  // third AddAction arguments 0 and 7. Action names are not stored, so a load matches keys to
  // actions by position alone.
  EXPECT_EQ(Save(small), Words({1, 2, 37, 58, 2, 0, 7}));

  ControlMap saved;
  AddActions(saved, 53);
  // A negative key among ordinary ones shows that the sign survives the trip through bytes.
  saved.GetBoundKey(26) = -1;
  Bytes bytes = Save(saved);

  ControlMap loaded;
  AddActions(loaded, 53);
  // Both maps start with the same keys from AddActions, so these are overwritten first; otherwise
  // a load that did nothing would pass for all but action 26.
  for (int32_t i = 0; i < 53; ++i) loaded.GetBoundKey(i) = 5;
  ASSERT_EQ(loaded.SerializeBuffer(bytes.data(), bytes.size()), static_cast<int32_t>(bytes.size()));
  for (int32_t i = 0; i < 53; ++i) EXPECT_EQ(loaded.GetBoundKey(i), saved.GetBoundKey(i)) << i;
  EXPECT_EQ(Save(loaded), bytes);
}

TEST(ControlMapTest, ShorterArchivePadsTheMissingKeys) {
  ControlMap older;
  AddActions(older, 50);
  Bytes bytes = Save(older);

  ControlMap map;
  AddActions(map, 53);
  ASSERT_EQ(map.SerializeBuffer(bytes.data(), bytes.size()), static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(map.BoundKeyCount(), 53);
  EXPECT_EQ(map.GetBoundKey(49), 149);
  // Actions 50 to 52 had keys 150 to 152 before the load. They must end with no key, not keep
  // those, while action 49 takes 149 from the archive.
  for (int32_t i = 50; i < 53; ++i) EXPECT_EQ(map.GetBoundKey(i), ControlMap::kNoKey) << i;
  // The second values are padded too, so a save carries 53 of each.
  EXPECT_EQ(Save(map).size(), 4u * (3 + 53 + 53));
}

// An accepted version is the dividing line. Before it the map keeps 100, 101 and 102; after it the
// old keys are given up even though the load fails, so {1, 3, 7, 8} leaves 7 and 8 and pads the
// third with -1. A count is not believed beyond the words that follow it: 0x7FFFFFFF with one word
// behind it yields one key.
TEST(ControlMapTest, DamagedArchivesReportFailure) {
  struct Case {
    const char* what;
    Bytes bytes;
    std::vector<int32_t> keys;  // the bound keys afterwards, padded to the three actions
  } cases[] = {
      {"unknown version leaves the map as it was", Words({2, 3, 7, 8, 9, 0}), {100, 101, 102}},
      {"cut inside the keys keeps those read", Words({1, 3, 7, 8}), {7, 8, -1}},
      {"huge key count", Words({1, 0x7FFFFFFF, 7}), {7, -1, -1}},
      {"negative key count", Words({1, -5, 0}), {-1, -1, -1}},
      {"values missing", Words({1, 3, 7, 8, 9}), {7, 8, 9}},
      {"huge value count", Words({1, 1, 7, 0x7FFFFFFF}), {7, -1, -1}},
      {"cut inside the version", Bytes{1, 0}, {100, 101, 102}},
  };
  for (const auto& c : cases) {
    // A fresh map for each case keeps one damaged load from colouring the next.
    ControlMap map;
    AddActions(map, 3);
    EXPECT_LT(map.SerializeBuffer(c.bytes.data(), c.bytes.size()), 0) << c.what;
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < map.BoundKeyCount(); ++i) keys.push_back(map.GetBoundKey(i));
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

}  // namespace
