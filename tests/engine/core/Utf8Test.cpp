// UTF-8 decoding: well-formed and malformed sequences and cursors on every result.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Utf8.h"

namespace {

// What one decoding call leaves behind: its result, the units written and how many source bytes
// its cursor passed.
struct Decoded {
  int32_t result;
  std::vector<uint16_t> units;
  size_t consumed;
};

Decoded Decode16(const std::vector<uint8_t>& bytes, size_t room, int32_t mode) {
  // The buffer holds one unit more than room, but the limit given to the decoder is still room, so
  // that last unit is out of bounds for it.
  std::vector<uint16_t> out(room + 1, 0xEEEE);
  const uint8_t* source = bytes.data();
  uint16_t* target = out.data();
  Decoded decoded;
  decoded.result = Utf8ToUtf16(&source, bytes.data() + bytes.size(), &target, out.data() + room, mode);
  // The call moves both cursors, so the distance each has travelled gives the units written and
  // the bytes read.
  decoded.units.assign(out.data(), target);
  decoded.consumed = size_t(source - bytes.data());
  return decoded;
}

TEST(Utf8Test, DecodesToUtf16AndStopsAtEveryFault) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t room;
    int32_t result;
    std::vector<uint16_t> units;
    // After a fault the source cursor stands at the start of the sequence that failed, not inside
    // it. In "cut at the end" only 'a' is consumed, so the caller can retry once more bytes
    // arrive. A surrogate pair is written whole or not at all: with one unit left, neither half
    // appears.
    size_t consumed;
  } cases[] = {
      {"ascii", {'a', 'b'}, 8, Utf8Ok, {'a', 'b'}, 2},
      {"two bytes", {0xC3, 0xA9}, 8, Utf8Ok, {0xE9}, 2},
      {"euro sign", {0xE2, 0x82, 0xAC}, 8, Utf8Ok, {0x20AC}, 3},
      {"outside the plane", {0xF0, 0x9F, 0x98, 0x80}, 8, Utf8Ok, {0xD83D, 0xDE00}, 4},
      {"last code point", {0xF4, 0x8F, 0xBF, 0xBF}, 8, Utf8Ok, {0xDBFF, 0xDFFF}, 4},
      {"overlong nul", {'a', 0xC0, 0x80}, 8, Utf8SourceIllegal, {'a'}, 1},
      {"overlong three bytes", {0xE0, 0x80, 0xAF}, 8, Utf8SourceIllegal, {}, 0},
      {"encoded surrogate", {0xED, 0xA0, 0x80}, 8, Utf8SourceIllegal, {}, 0},
      {"above the last code point", {0xF4, 0x90, 0x80, 0x80}, 8, Utf8SourceIllegal, {}, 0},
      {"lone continuation", {'x', 0x80, 'y'}, 8, Utf8SourceIllegal, {'x'}, 1},
      {"five-byte lead", {0xF8, 0x88, 0x80, 0x80, 0x80}, 8, Utf8SourceIllegal, {}, 0},
      {"bad trailing byte", {0xE2, 0x41, 0xAC}, 8, Utf8SourceIllegal, {}, 0},
      {"cut at the end", {'a', 0xE2, 0x82}, 8, Utf8SourceExhausted, {'a'}, 1},
      {"no room", {'a', 'b', 'c'}, 2, Utf8TargetExhausted, {'a', 'b'}, 2},
      {"no room for the second half", {'a', 0xF0, 0x9F, 0x98, 0x80}, 2, Utf8TargetExhausted, {'a'}, 1},
  };
  for (const Case& c : cases) {
    // Both modes must agree on each row, so the lenient mode doesn't let these malformed sequences
    // through.
    for (int32_t mode : {Utf8Strict, Utf8Lenient}) {
      const Decoded decoded = Decode16(c.bytes, c.room, mode);
      EXPECT_EQ(decoded.result, c.result) << c.what << " mode " << mode;
      EXPECT_EQ(decoded.units, c.units) << c.what << " mode " << mode;
      EXPECT_EQ(decoded.consumed, c.consumed) << c.what << " mode " << mode;
    }
  }
}

TEST(Utf8Test, Utf32WritesCodePoints) {
  const std::vector<uint8_t> bytes = {'A', 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80};
  uint32_t out[4] = {};
  const uint8_t* source = bytes.data();
  uint32_t* target = out;
  EXPECT_EQ(Utf8ToUtf32(&source, bytes.data() + bytes.size(), &target, out + 4, Utf8Strict), Utf8Ok);
  // Eight bytes make three code points of 1, 3 and 4 bytes. The last stays one unit here, where
  // UTF-16 needs a pair.
  ASSERT_EQ(target - out, 3);
  EXPECT_EQ(out[0], 0x41u);
  EXPECT_EQ(out[1], 0x20ACu);
  EXPECT_EQ(out[2], 0x1F600u);
}

TEST(Utf8Test, LegalSequencesAndTexts) {
  struct Case {
    std::vector<uint8_t> bytes;
    // The rows sit on either side of each limit. C2 80 is the first legal two-byte form, while C1
    // BF would spell 0x7F in more bytes than needed. ED 9F BF is the last code point before the
    // surrogates, and F4 8F BF BF is the last of all.
    bool legal;
  } cases[] = {
      {{0x7F}, true},
      {{0x80}, false},
      {{0xC1, 0xBF}, false},
      {{0xC2, 0x80}, true},
      {{0xE0, 0x9F, 0x80}, false},
      {{0xE0, 0xA0, 0x80}, true},
      {{0xED, 0x9F, 0xBF}, true},
      {{0xED, 0xA0, 0x80}, false},
      {{0xF0, 0x8F, 0xBF, 0xBF}, false},
      {{0xF0, 0x90, 0x80, 0x80}, true},
      {{0xF4, 0x8F, 0xBF, 0xBF}, true},
      {{0xF4, 0x90, 0x80, 0x80}, false},
      {{0xF5, 0x80, 0x80, 0x80}, false},
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, false},
      {{}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsLegalUtf8(c.bytes.data(), int(c.bytes.size())), c.legal)
        << std::hex << int(c.bytes.empty() ? 0 : c.bytes[0]);
  const std::string good = "na\xC3\xAFve \xE2\x82\xAC";
  // The text ends on the lead byte 0xC3 without its continuation, so it is not legal as a whole
  // although "caf" is.
  const std::string cut = "caf\xC3";
  EXPECT_TRUE(IsLegalUtf8Text(reinterpret_cast<const uint8_t*>(good.data()),
                              reinterpret_cast<const uint8_t*>(good.data() + good.size())));
  EXPECT_FALSE(IsLegalUtf8Text(reinterpret_cast<const uint8_t*>(cut.data()),
                               reinterpret_cast<const uint8_t*>(cut.data() + cut.size())));
}

}  // namespace
