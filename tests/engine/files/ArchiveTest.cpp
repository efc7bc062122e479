// Tests of the archive's transfers and of whole-file loads and saves through Serializable.
#include "engine/files/Archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The smallest object with a mixed layout: an int32, then two Strings.
struct Sample : Serializable {
  // Zero here, so a load test can tell a field that was read from one left alone only if the saved
  // value is non-zero.
  int32_t number = 0;
  String first;
  String second;
  // One body serves counting, saving and loading; the archive's mode decides which way the bytes
  // go. The result is the byte count: with "" and "abc" it is 4 + 1 + 4 = 9.
  int32_t Serialize(Archive& archive) override {
    int32_t total = 0;
    // The braced list is evaluated left to right, which fixes the field order. All three transfers
    // run before the first result is looked at.
    for (int32_t result :
         {archive.TransferInt32(number), archive.TransferString(first), archive.TransferString(second)}) {
      if (result < 0) return result;
      total += result;
    }
    return total;
  }
};

// A tree of nodes: each has an id, a name, tags and children that the load creates.
struct Node : Serializable {
  int32_t id = 0;
  String name;
  Array<String> tags;
  // These pointers are owned: the destructor deletes them, and deleting a child deletes its own
  // children in turn. Only nodes made with new may be added.
  Array<Node*> children;
  ~Node() override {
    for (int i = 0; i < children.Count(); ++i) delete *children.Get(i);
  }
  // The order id, name, tags, children is the stored layout, so changing it changes the format.
  // The first negative result is returned as it stands and the later fields are not tried.
  int32_t Serialize(Archive& archive) override {
    int32_t total = 0;
    int32_t result = archive.TransferInt32(id);
    if (result < 0) return result;
    total += result;
    if ((result = archive.TransferString(name)) < 0) return result;
    total += result;
    if ((result = archive.TransferStringArray(tags)) < 0) return result;
    total += result;
    // With true the load creates the elements itself; with false it would read into those already
    // there.
    if ((result = archive.TransferObjectArray(children, true)) < 0) return result;
    return total + result;
  }
  // Adds a child and returns it.
  Node* Add(int32_t childId, const char* childName) {
    Node* child = new Node;
    child->id = childId;
    child->name = String(childName);
    children.Add(child);
    return child;
  }
  // Compares by value through the whole tree. The counts are compared first, so the loops below
  // can use one index for both arrays without passing the end of either.
  bool SameAs(const Node& other) const {
    if (id != other.id || !(name == other.name) || tags.Count() != other.tags.Count() ||
        children.Count() != other.children.Count()) {
      return false;
    }
    for (int i = 0; i < tags.Count(); ++i) {
      if (!(*tags.Get(i) == *other.tags.Get(i))) return false;
    }
    for (int i = 0; i < children.Count(); ++i) {
      if (!(*children.Get(i))->SameAs(**other.children.Get(i))) return false;
    }
    return true;
  }
};

// A root with three levels, strings with and without text, and an empty child list.
void BuildTree(Node& root) {
  root.id = 1;
  root.name = String("root");
  root.tags.Add(String("alpha"));
  // An empty tag still takes one byte in the stored form, its terminator.
  root.tags.Add(String());
  Node* branch = root.Add(2, "branch");
  branch->tags.Add(String("b"));
  // Add returns the new child, so node 4 hangs below node 3 and not beside it. The chain 1, 2, 3,
  // 4 exercises nested loads, while node 5 gives the root a second child.
  branch->Add(3, "leaf")->Add(4, "");
  root.Add(5, "second");
}

// The counting pass sizes the buffer and the writing pass must fill exactly that many bytes. A
// mismatch between the two modes is reported here for each test that saves this way.
Bytes SaveToBytes(Serializable& object) {
  Bytes bytes(static_cast<size_t>(object.MeasureSize()));
  EXPECT_EQ(object.SerializeBuffer(bytes.data(), bytes.size(), false), static_cast<int32_t>(bytes.size()));
  return bytes;
}

// A fresh folder per test under the build tree, removed afterwards.
class ArchiveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(TIDEFRONT_BINARY_DIR) / "scratch" / "Archive" /
             ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that was aborted never reached TearDown, so its remains are cleared before the folder
    // is made anew.
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  std::string PathOf(const char* name) const { return (folder / name).string(); }
  // Reads without the Archive, so a test sees the stored bytes themselves. A file that cannot be
  // opened gives an empty vector.
  static Bytes ReadRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteRaw(const std::string& path, const Bytes& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next load. Opening it this way also truncates an older, longer file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Counts files and folders directly inside the folder, which shows whether a save left anything
  // beside its target.
  size_t EntryCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(folder), {})); }

  fs::path folder;
};

TEST_F(ArchiveFileTest, IntEmptyStringAndAbcMakeNineBytesAndLoadBack) {
  Sample saved;
  saved.number = 0x01020304;
  saved.second = String("abc");
  EXPECT_EQ(saved.MeasureSize(), 9);
  const std::string path = PathOf("sample.bin");
  ASSERT_EQ(saved.Save(path.c_str()), 9);
  // Four bytes of the number, lowest first, then a lone zero for the empty first String, then
  // "abc" with its zero.
  EXPECT_EQ(ReadRaw(path), (Bytes{0x04, 0x03, 0x02, 0x01, 0x00, 0x61, 0x62, 0x63, 0x00}));
  EXPECT_TRUE(saved.Path() == path.c_str());

  Sample loaded;
  // A stored empty String must replace what the field held, so the field starts with text.
  loaded.first = String("stale");
  ASSERT_EQ(loaded.Load(path.c_str()), 9);
  EXPECT_EQ(loaded.number, 0x01020304);
  EXPECT_EQ(loaded.first.length, 0);
  EXPECT_TRUE(loaded.second == "abc");
  EXPECT_TRUE(loaded.Path() == path.c_str());

  // One byte short: the last String loses its terminator and keeps what was read.
  WriteRaw(path, Bytes{0x04, 0x03, 0x02, 0x01, 0x00, 0x61, 0x62, 0x63});
  EXPECT_EQ(loaded.Load(path.c_str()), E_ARCHIVE_END);
  EXPECT_TRUE(loaded.second == "abc");
}

TEST_F(ArchiveFileTest, WholeFileLoadErrors) {
  WriteRaw(PathOf("empty.bin"), Bytes{});
  struct Case {
    std::string path;
    int32_t expected;
  } cases[] = {
      {PathOf("missing.bin"), E_FILE_OPEN},
      {PathOf("empty.bin"), E_FILE_IO},
      {folder.string(), E_FILE_OPEN},
      {"", E_FILE_OPEN},
  };
  for (const auto& c : cases) {
    Sample sample;
    EXPECT_EQ(sample.Load(c.path.c_str()), c.expected) << c.path;
    // The path is kept even when the load fails. Text() is checked because building a std::string
    // from a null pointer is undefined.
    EXPECT_EQ(std::string(sample.Path().Text() ? sample.Path().Text() : ""), c.path);
  }
  // A FIFO in place of a saved game is refused at once (in a child, so a hang fails instead of waiting).
  const std::string fifo = PathOf("fifo.save");
  // Opening a FIFO for reading normally blocks until a writer appears, and this one has none.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(childprocess::Run([&] { return Sample().Load(fifo.c_str()) == E_FILE_OPEN ? 0 : 1; }, 10), 0);
  // The base class has no binary form.
  Serializable plain;
  Archive archive;
  EXPECT_EQ(plain.Serialize(archive), E_ARCHIVE_END);
  // The failed count shows up as size 0, not as a negative size.
  EXPECT_EQ(plain.MeasureSize(), 0);
}

// Fails its save once a given number of fields has been written, or measures wrong on request.
struct Faulty : Serializable {
  // The loop index starts at 0, so -1 never matches and no failure is forced.
  int32_t failAfter = -1;
  bool shortSave = false;
  bool empty = false;
  int32_t Serialize(Archive& archive) override {
    if (empty) return 0;
    int32_t total = 0;
    // A short save counts four fields, 16 bytes, but writes only two, 8 bytes.
    int32_t fields = (shortSave && !archive.IsCounting()) ? 2 : 4;
    for (int32_t i = 0; i < fields; ++i) {
      // Counting must succeed, or the save would stop before writing. With failAfter 2, two fields
      // are written before the failure.
      if (i == failAfter && !archive.IsCounting()) return -77;
      int32_t value = 1000 + i;
      int32_t result = archive.TransferInt32(value);
      if (result < 0) return result;
      total += result;
    }
    return total;
  }
};

TEST_F(ArchiveFileTest, FailedSaveLeavesTheOldFileUntouched) {
  const std::string path = PathOf("game.save");
  const Bytes old{'o', 'l', 'd', ' ', 'g', 'a', 'm', 'e'};
  struct Case {
    const char* what;
    int32_t failAfter;
    bool shortSave;
    bool empty;
    int32_t expected;
  } cases[] = {
      {"Serialize fails half-way", 2, false, false, -77},
      {"Serialize fails at once", 0, false, false, -77},
      {"nothing to write", -1, false, true, E_FILE_IO},
      {"save writes less than measured", -1, true, false, E_FILE_IO},
  };
  for (const auto& c : cases) {
    // Restored for each case, so one case cannot hide damage done by another.
    WriteRaw(path, old);
    Faulty faulty;
    faulty.failAfter = c.failAfter;
    faulty.shortSave = c.shortSave;
    faulty.empty = c.empty;
    EXPECT_EQ(faulty.Save(path.c_str()), c.expected) << c.what;
    EXPECT_EQ(ReadRaw(path), old) << c.what;
    // One entry means the old file alone: no partial or temporary file stays behind after a
    // failure.
    EXPECT_EQ(EntryCount(), 1u) << c.what;
  }

  // A file that cannot be created reports it, and a good save still replaces the old file whole.
  Faulty good;
  EXPECT_EQ(good.Save(PathOf("no folder/game.save").c_str()), E_FILE_OPEN);
  // Four int32 fields of 4 bytes each.
  ASSERT_EQ(good.Save(path.c_str()), 16);
  EXPECT_EQ(ReadRaw(path).size(), 16u);
  EXPECT_EQ(EntryCount(), 1u);
}

TEST(ArchiveTest, NumbersAreLittleEndianWhateverTheHost) {
  uint8_t byte = 0xFE;
  bool flag = true;
  int16_t shortValue = -2;
  uint16_t word = 0xBEEF;
  int32_t negative = -2;
  uint32_t big = 0xA1B2C3D4;
  float half = 0.5f;
  // The widths add up to the buffer exactly: 1 + 1 + 2 + 2 + 4 + 4 + 4 = 18. That is why nothing
  // remains after the save and why one more transfer must fail.
  Bytes buffer(18);
  Archive archive;
  archive.Attach(buffer.data(), buffer.size(), false);
  int32_t total = archive.TransferByte(byte) + archive.TransferBool(flag) + archive.TransferInt16(shortValue) +
                  archive.TransferUInt16(word) + archive.TransferInt32(negative) + archive.TransferUInt32(big) +
                  archive.TransferFloat(half);
  EXPECT_EQ(total, 18);
  EXPECT_EQ(archive.Remaining(), 0u);
  EXPECT_EQ(buffer, (Bytes{0xFE, 0x01, 0xFE, 0xFF, 0xEF, 0xBE, 0xFE, 0xFF, 0xFF, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 0x00,
                           0x00, 0x00, 0x3F}));

  // Cleared so that the checks below can pass only if the load really sets each variable.
  byte = 0;
  flag = false;
  shortValue = 0;
  word = 0;
  negative = 0;
  big = 0;
  half = 0;
  // Attaching again starts from the first byte, and true turns the archive to loading.
  archive.Attach(buffer.data(), buffer.size(), true);
  archive.TransferByte(byte);
  archive.TransferBool(flag);
  archive.TransferInt16(shortValue);
  archive.TransferUInt16(word);
  archive.TransferInt32(negative);
  archive.TransferUInt32(big);
  archive.TransferFloat(half);
  EXPECT_EQ(byte, 0xFE);
  EXPECT_TRUE(flag);
  EXPECT_EQ(shortValue, -2);
  EXPECT_EQ(word, 0xBEEF);
  EXPECT_EQ(negative, -2);
  EXPECT_EQ(big, 0xA1B2C3D4u);
  EXPECT_EQ(half, 0.5f);

  // Past the end nothing moves and the field keeps its value.
  EXPECT_EQ(archive.TransferInt32(negative), E_ARCHIVE_END);
  EXPECT_EQ(negative, -2);
  // The failed transfer did not move the position either.
  EXPECT_EQ(archive.Done(), 18u);
}

TEST(ArchiveTest, CountModeMovesNothing) {
  Archive archive;
  archive.BeginCount();
  int32_t value = 7;
  String text("four");
  Array<String> list;
  list.Add(String("x"));
  EXPECT_EQ(archive.TransferInt32(value), 4);
  // A null pointer is fine here because counting touches no memory.
  EXPECT_EQ(archive.Transfer(nullptr, 12), 12);
  EXPECT_EQ(archive.TransferString(text), 5);
  EXPECT_EQ(archive.TransferStringArray(list), 6);
  // The running total is 4 + 12 + 5 + 6 = 27; the list's 6 are a 4-byte count and "x" with its
  // terminator.
  EXPECT_EQ(archive.Done(), 27u);
  EXPECT_EQ(value, 7);
}

TEST(ArchiveTest, StringArrays) {
  // A String with a 0 byte inside is stored up to it, so it reads back as one String.
  Array<String> saved;
  saved.Add(String("one"));
  saved.Add(String());
  saved.Add(String("t\0o", 3));
  Bytes bytes(64);
  Archive archive;
  archive.Attach(bytes.data(), bytes.size(), false);
  ASSERT_EQ(archive.TransferStringArray(saved), 4 + 4 + 1 + 2);

  Array<String> loaded;
  loaded.Add(String("stale"));
  // Done() is evaluated before Attach starts over, so the load sees just the 11 bytes written and
  // not the rest of the 64.
  archive.Attach(bytes.data(), archive.Done());
  ASSERT_EQ(archive.TransferStringArray(loaded), 11);
  ASSERT_EQ(loaded.Count(), 3);
  EXPECT_TRUE(*loaded.Get(0) == "one");
  EXPECT_EQ(loaded.Get(1)->length, 0);
  EXPECT_TRUE(*loaded.Get(2) == "t");

  struct Case {
    const char* what;
    Bytes bytes;
    int32_t expected;
    int expectedCount;
  } cases[] = {
      {"count 0", {0, 0, 0, 0}, 4, 0},
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}, 4, 0},
      {"count cut short", {0, 0}, E_ARCHIVE_END, 0},
      {"huge count", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 0}, E_ARCHIVE_END, 0},
      {"more counted than present", {3, 0, 0, 0, 'a', 0, 'b', 0}, E_ARCHIVE_END, 2},
      {"last string unterminated", {2, 0, 0, 0, 'a', 0, 'b'}, E_ARCHIVE_END, 1},
  };
  // Strings read whole before a failure stay in the array: a count of 3 over "a" and "b" leaves 2.
  // The huge count leaves none although "a" could be read, so it is refused before the first
  // element. A negative count acts as 0.
  for (const auto& c : cases) {
    Array<String> items;
    // The old element must go in each case, even when the count itself is cut short.
    items.Add(String("stale"));
    archive.Attach(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(archive.TransferStringArray(items), c.expected) << c.what;
    EXPECT_EQ(items.Count(), c.expectedCount) << c.what;
  }
}

TEST(ArchiveTest, NestedObjectArraysRoundTrip) {
  Node saved;
  BuildTree(saved);
  Bytes bytes = SaveToBytes(saved);

  Node loaded;
  // Two levels of old children, which the load has to release as well as replace.
  loaded.Add(99, "stale")->Add(98, "stale too");
  ASSERT_EQ(loaded.SerializeBuffer(bytes.data(), bytes.size()), static_cast<int32_t>(bytes.size()));
  EXPECT_TRUE(loaded.SameAs(saved));
  EXPECT_EQ(SaveToBytes(loaded), bytes);
}

TEST(ArchiveTest, EveryCutAndEveryDamagedByteFailsCleanly) {
  Node saved;
  BuildTree(saved);
  Bytes bytes = SaveToBytes(saved);

  // Leaks and overruns on these paths show under the sanitizers.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Node loaded;
    // The tree ends in the last node's child count, so no shorter prefix can be a complete tree.
    EXPECT_LT(loaded.SerializeBuffer(bytes.data(), cut), 0) << "cut at " << cut;
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    for (uint8_t flip : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      Bytes damaged = bytes;
      // XOR with a non-zero value always changes the byte. On the top byte of a count, 0x80 makes
      // it negative.
      damaged[at] ^= flip;
      Node loaded;
      int32_t result = loaded.SerializeBuffer(damaged.data(), damaged.size());
      // A changed id or letter still loads, so success is allowed; only a result larger than the
      // buffer would be wrong.
      EXPECT_LE(result, static_cast<int32_t>(damaged.size())) << "byte " << at;
    }
  }

  // A count no file could hold fails before anything is allocated for it.
  Bytes hostile(bytes.begin(), bytes.end());
  const Bytes rootChildren{2, 0, 0, 0};
  auto where = std::search(hostile.begin(), hostile.end(), rootChildren.begin(), rootChildren.end());
  ASSERT_NE(where, hostile.end());
  // Writes 0x7FFFFFFF, the largest int32, lowest byte first. The length 4 leaves out the literal's
  // own terminator.
  std::memcpy(&*where, "\xff\xff\xff\x7f", 4);
  Node loaded;
  EXPECT_EQ(loaded.SerializeBuffer(hostile.data(), hostile.size()), E_ARCHIVE_END);
  EXPECT_EQ(loaded.children.Count(), 0);
}

// Makes elements until its budget runs out, as a full object pool would.
struct BudgetMaker {
  // A pointer, so copies of the maker draw on the same budget.
  int* budget;
  // The value before the decrement is tested: a budget of 2 gives two nodes, then null.
  Node* operator()() const { return (*budget)-- > 0 ? new Node : nullptr; }
};

TEST(ArchiveTest, ElementThatCannotBeMadeEndsTheLoad) {
  Node saved;
  for (int32_t i = 0; i < 4; ++i) saved.Add(i, "child");
  Bytes bytes = SaveToBytes(saved);
  Archive archive;
  archive.Attach(bytes.data(), bytes.size());
  int32_t id = 0;
  String name;
  Array<String> tags;
  // The root's first three fields are read by hand to bring the archive to its child array, where
  // a custom maker can be passed.
  archive.TransferInt32(id);
  archive.TransferString(name);
  archive.TransferStringArray(tags);

  Array<Node*> children;
  int budget = 2;
  EXPECT_EQ(archive.TransferObjectArray(children, true, BudgetMaker{&budget}), E_OUTOFMEMORY);
  // The third of four children could not be made, but the two before it stay in the array, fully
  // read. The caller owns them, hence the deletes below.
  ASSERT_EQ(children.Count(), 2);
  EXPECT_EQ((*children.Get(1))->id, 1);
  for (int i = 0; i < children.Count(); ++i) delete *children.Get(i);
}

TEST(ArchiveTest, FillModeReadsInPlaceAndNeverPastTheArray) {
  Node first, second;
  Array<Node*> source;
  first.id = 10;
  second.id = 20;
  source.Add(&first);
  source.Add(&second);
  Bytes bytes(64);
  Archive archive;
  archive.Attach(bytes.data(), bytes.size(), false);
  ASSERT_GT(archive.TransferObjectArray(source, false), 0);
  // Taken before the archive is attached again, so the loads below end where the save ended.
  const size_t used = archive.Done();

  // Fewer stored than present: only those are read, the rest stay as they were.
  Node a, b, c;
  c.id = 33;
  Array<Node*> three;
  three.Add(&a);
  three.Add(&b);
  three.Add(&c);
  archive.Attach(bytes.data(), used);
  EXPECT_EQ(archive.TransferObjectArray(three, false), static_cast<int32_t>(used));
  EXPECT_EQ(a.id, 10);
  EXPECT_EQ(b.id, 20);
  EXPECT_EQ(c.id, 33);
  EXPECT_EQ(three.Count(), 3);

  // More stored than present: a failure, and nothing is read into the one element there is.
  Node only;
  only.id = 5;
  Array<Node*> one;
  one.Add(&only);
  archive.Attach(bytes.data(), used);
  EXPECT_EQ(archive.TransferObjectArray(one, false), E_ARCHIVE_END);
  // The count of 2 is checked against the array before any element is read, otherwise the id would
  // have become 10.
  EXPECT_EQ(only.id, 5);
  EXPECT_EQ(one.Count(), 1);
}

TEST(ArchiveTest, BufferFilters) {
  struct Case {
    Bytes input;
    Bytes expected;
  } cases[] = {
      {{}, {}},
      {{0x5A}, {0x5A}},
      {{0x0F, 0x00, 0xF0, 0x0F}, {0x0F, 0x0F, 0xFF, 0x00}},
  };
  for (const auto& c : cases) {
    Bytes buffer = c.input;
    EXPECT_EQ(FilterBufferNone(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(buffer, c.input);
    // In the four-byte case the first byte stays and the others are XORed with it: 0x00 gives
    // 0x0F, 0xF0 gives 0xFF, 0x0F gives 0x00.
    EXPECT_EQ(FilterBufferXor(buffer.data(), buffer.size()), 0);
    EXPECT_EQ(buffer, c.expected);
    // The first byte is unchanged, so a second pass uses the same value and undoes the first.
    FilterBufferXor(buffer.data(), buffer.size());
    EXPECT_EQ(buffer, c.input);
  }
}

}  // namespace
