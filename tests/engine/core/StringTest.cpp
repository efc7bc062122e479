// String: the operations that can go wrong, as tables of cases, and the bounded C-text helpers.
#include "engine/core/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// The String's bytes, embedded 0s included, for exact comparisons.
std::string Bytes(const String& s) {
  // The length is passed on explicitly because a 0 byte inside the text would otherwise end the
  // copy early. An empty String has a null Text(), which std::string can't take.
  return s.Text() ? std::string(s.Text(), static_cast<size_t>(s.length)) : std::string();
}

}  // namespace

TEST(StringTest, ConstructionGivesEmptyOrExactText) {
  // Null and "" both give the same empty state, a null Text() with length 0, so callers can't
  // count on a pointer to a terminator.
  EXPECT_EQ(String(static_cast<const char*>(nullptr)).Text(), nullptr);
  EXPECT_EQ(String("").Text(), nullptr);
  EXPECT_EQ(String("").length, 0);
  EXPECT_EQ(Bytes(String("a\0b", 3)), std::string("a\0b", 3));
  // A null source wins over the given count: the length becomes 0 instead of 4, and nothing is
  // read.
  EXPECT_EQ(String(static_cast<const char*>(nullptr), 4).length, 0);
  EXPECT_EQ(Bytes(String('\0')), std::string(1, '\0'));
  EXPECT_EQ(Bytes(MakeString("abc")), "abc");
}

TEST(StringTest, NumberFormsPrintEveryValueOfTheirType) {
  struct Case {
    String value;
    const char* expected;
  };
  // Mostly the extremes of each type, where a sign or a digit is easiest to lose. The long rows
  // expect 64-bit values, so they hold only where long has 64 bits.
  const Case cases[] = {
      {String(static_cast<short>(-32768)), "-32768"},
      {String(static_cast<unsigned short>(65535)), "65535"},
      {String(INT_MIN), "-2147483648"},
      {String(4294967295u), "4294967295"},
      {String(LONG_MIN), "-9223372036854775808"},
      {String(ULONG_MAX), "18446744073709551615"},
      {String(LLONG_MAX), "9223372036854775807"},
      {String(0.5f), "0.500000"},
      {String(-2.25), "-2.250000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Bytes(c.value), c.expected);
  // The longest "%f" of a double still fits whole.
  const String huge(1e308);
  // 1e308 has 309 digits before the point, and ".000000" adds 7 more.
  EXPECT_EQ(huge.length, 309 + 7);
  EXPECT_EQ(huge.Find(".000000", 0), 309);
}

TEST(StringTest, SelfAppendAndSelfInsertCopyBeforeFreeing) {
  String s("abc");
  s += s;
  EXPECT_EQ(Bytes(s), "abcabc");
  // In "abcabc" offset 4 is "bc". The source lies in the block that growing may replace, so its
  // bytes have to be copied before that block goes.
  s += s.Text() + 4;  // a NUL-terminated text that lies inside the String itself
  EXPECT_EQ(Bytes(s), "abcabcbc");

  String t("xyz");
  // The insertion splits the text it reads from: "x", then the whole "xyz", then the remaining
  // "yz".
  t.Insert(t, 1);
  EXPECT_EQ(Bytes(t), "xxyzyz");
  t.Insert(t.Text() + 4, 0);
  EXPECT_EQ(Bytes(t), "yzxxyzyz");

  String u("hello");
  // Source and target overlap here, since the three bytes from offset 1 become the new text of the
  // same String.
  u.Assign(u.Text() + 1, 3);
  EXPECT_EQ(Bytes(u), "ell");
  // Assigned to itself through a reference, the way real code meets it, a String keeps its text.
  const String& same = u;
  u = same;
  EXPECT_EQ(Bytes(u), "ell");
}

TEST(StringTest, AppendingAndAssigning) {
  String s;
  s += static_cast<const char*>(nullptr);
  s += "";
  s += String();
  // Appending nothing, in any of the three forms, allocates no block, so the text is still null.
  EXPECT_EQ(s.Text(), nullptr);
  s += 'a';
  s += "bc";
  EXPECT_EQ(Bytes(s + String("d")), "abcd");
  EXPECT_EQ(Bytes(s), "abc");

  // Assign stops at a 0 byte of the source and pads, reading no further than it must.
  const char source[3] = {'x', '\0', 'y'};
  String padded;
  padded.Assign(source, 3);
  EXPECT_EQ(Bytes(padded), std::string("x\0\0", 3));
  const char unterminated[2] = {'p', 'q'};
  // The array has no terminator, so reading a third byte would leave its bounds; the count alone
  // must stop the copy.
  padded.Assign(unterminated, 2);
  EXPECT_EQ(Bytes(padded), "pq");
  padded.Assign("zz", 0);
  EXPECT_EQ(padded.Text(), nullptr);

  String grown("abc");
  // Growing fills the new bytes with 0 and counts them in the length. Shrinking cuts the text, and
  // a size of 0 returns to the null Text() of an empty String.
  grown.Resize(5);
  EXPECT_EQ(Bytes(grown), std::string("abc\0\0", 5));
  grown.Resize(1);
  EXPECT_EQ(Bytes(grown), "a");
  grown.Resize(0);
  EXPECT_EQ(grown.Text(), nullptr);
}

TEST(StringTest, AppendsGrowTheBlockGeometrically) {
  // A long text built a byte at a time (the start-up log, a decoded profile) moves to a new block only a few
  // dozen times, not once per byte; the bytes past the text stay 0, so Resize and the terminator still hold.
  String built;
  int32_t moves = 0;
  const char* block = nullptr;
  for (int32_t i = 0; i < 200000; ++i) {
    built += static_cast<char>('a' + i % 26);
    // A changed address is taken as a move to a new block. The first append counts too, because
    // block starts out null.
    if (built.Text() != block) {
      ++moves;
      block = built.Text();
    }
    ASSERT_GE(built.Capacity(), built.length);
  }
  // Doubling from one byte passes 200000 after 18 steps and growth by half after about 30, so 40
  // allows either but fails for growth by a fixed amount.
  EXPECT_LT(moves, 40);
  EXPECT_EQ(built.length, 200000);
  EXPECT_EQ(built.Text()[built.length], '\0');
  EXPECT_EQ(built.Text()[199999], static_cast<char>('a' + 199999 % 26));

  built += built;
  EXPECT_EQ(built.length, 400000);
  // The text was appended to itself, so both halves must match even if the block moved during the
  // append.
  EXPECT_EQ(std::memcmp(built.Text(), built.Text() + 200000, 200000), 0);
  const int32_t spare = built.Capacity() - built.length;
  if (spare > 0) {
    // This grows the text exactly to the capacity; the last byte then shows that the spare room
    // held 0.
    built.Resize(built.length + spare);
    EXPECT_EQ(built.Text()[built.length - 1], '\0');
  }

  // Copies and literals never share the spare room: writing into one changes nothing else.
  String copy = built;
  copy += "x";
  EXPECT_EQ(built.length, 400000 + (spare > 0 ? spare : 0));
  String literal;
  literal.AttachLiteral("fixed");
  // A capacity of 0 marks text that the String only borrows. Forget then detaches it before the
  // destructor runs.
  EXPECT_EQ(literal.Capacity(), 0);
  literal.Forget();
}

TEST(StringTest, EqualityAndByteOrder) {
  const String empty;
  EXPECT_TRUE(String("abc") == String("abc"));
  EXPECT_FALSE(String("abc") == String("abd"));
  EXPECT_TRUE(empty == String());
  // An empty String has a null text, so it equals a null pointer but not "", although String("")
  // is itself empty.
  EXPECT_FALSE(empty == "");
  EXPECT_TRUE(empty == static_cast<const char*>(nullptr));
  EXPECT_FALSE(String("a") == static_cast<const char*>(nullptr));
  EXPECT_TRUE(String("abc").Equals("abc"));
  EXPECT_TRUE(String("abc") != "abd");

  // Bytes order as unsigned values: 0xE9 sorts after every ASCII letter.
  struct Case {
    String left;
    String right;
  };
  // Upper case sorts before lower case, a prefix before the longer text, and the empty String
  // before any text.
  const Case less[] = {
      {String("B"), String("a")}, {String("a"), String("ab")}, {String(), String("a")}, {String("z"), String("\xE9")}};
  for (const Case& c : less) {
    EXPECT_TRUE(c.left < c.right) << c.left.Text();
    EXPECT_TRUE(c.right > c.left) << c.left.Text();
    EXPECT_TRUE(c.left <= c.right);
    EXPECT_FALSE(c.left >= c.right);
  }
  EXPECT_FALSE(empty < String());
  EXPECT_FALSE(empty > String());
  EXPECT_TRUE(empty <= String());
}

TEST(StringTest, MidEraseAndDropLeftClipToTheText) {
  const String hello("hello");
  struct Case {
    int32_t pos;
    int32_t count;
    const char* mid;
    const char* erased;
  };
  // Mid and Erase treat odd ranges differently. Mid(-2, 4) covers -2 to 2 and is clipped to "he",
  // while Erase with a negative position removes nothing. A count of -1 gives an empty Mid but
  // makes Erase remove everything from the position on. The INT_MIN row must not overflow when its
  // end is worked out.
  const Case cases[] = {
      {1, 3, "ell", "ho"}, {-2, 4, "he", "hello"}, {3, String::kToEnd, "lo", "hel"}, {9, 2, "", "hello"},
      {1, -1, "", "h"},    {5, 1, "", "hello"},    {0, String::kToEnd, "hello", ""}, {INT_MIN, INT_MAX, "", "hello"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(hello.Mid(c.pos, c.count)), c.mid) << c.pos << "," << c.count;
    String erased(hello);
    erased.Erase(c.pos, c.count);
    EXPECT_EQ(Bytes(erased), c.erased) << c.pos << "," << c.count;
  }
  EXPECT_EQ(Bytes(String("hello").Mid(1, 2)), "el");

  struct DropCase {
    int32_t count;
    const char* left;
  };
  // Zero and negative counts change nothing; a count at or above the length empties the text, and
  // the length must not drop below 0.
  const DropCase drops[] = {{0, "hello"}, {-3, "hello"}, {2, "llo"}, {5, ""}, {6, ""}, {INT_MAX, ""}};
  for (const DropCase& c : drops) {
    String dropped(hello);
    dropped.DropLeft(c.count);
    EXPECT_EQ(Bytes(dropped), c.left) << c.count;
    EXPECT_GE(dropped.length, 0);
    EXPECT_EQ(Bytes(hello.DroppedLeft(c.count)), c.left);
  }
}

TEST(StringTest, FindFindLastAndSpans) {
  const String banana("banana");
  struct Case {
    const char* needle;
    int32_t offset;
    int32_t found;
  };
  // A negative offset searches from the start, and one past the length finds nothing. The needle
  // "" is found at the offset itself, even at 6, the end of "banana".
  const Case cases[] = {{"an", 2, 3}, {"an", 7, -1}, {"", 2, 2}, {"an", -5, 1}, {"x", 0, -1}, {"a", 6, -1}, {"", 6, 6}};
  for (const Case& c : cases) EXPECT_EQ(banana.Find(c.needle, c.offset), c.found) << c.needle << "@" << c.offset;
  EXPECT_EQ(banana.Find(static_cast<const char*>(nullptr), 0), -1);
  // A String without text acts as a null needle and is not found, unlike the literal "", which
  // matches at once.
  EXPECT_EQ(banana.Find(String(), 0), -1);
  EXPECT_EQ(String().Find("a", 0), -1);

  EXPECT_EQ(String("a\\b\\c").FindLast(String("\\"), String::kToEnd), 3);
  EXPECT_EQ(String("\\ab").FindLast(String("\\"), String::kToEnd), 0);
  // The limit bounds the end of a match: "an" also stands at 3, but it would reach to 5, past 4,
  // so the one at 1 is found.
  EXPECT_EQ(banana.FindLast(String("an"), 4), 1);
  EXPECT_EQ(banana.FindLast(String("an"), -1), -1);
  EXPECT_EQ(banana.FindLast(String("bananas"), String::kToEnd), -1);

  EXPECT_EQ(String("  x").SpanOf(" ", 0), 2);
  EXPECT_EQ(String("ab,c").SpanNotOf(",", -4), 2);
  // An offset past the end or a null set gives -1, which keeps failure apart from a span of 0.
  EXPECT_EQ(String("ab").SpanOf("a", 3), -1);
  EXPECT_EQ(String("ab").SpanOf(nullptr, 0), -1);
}

TEST(StringTest, ReplaceNeverSearchesInsertedText) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
    int32_t replaced;
  };
  // The search goes on after the inserted text. Otherwise "a" to "aa" would never finish, and
  // "abab" with "ab" to "b" could match across a replacement. An empty needle replaces nothing.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa", 3}, {"a.b.c", ".", "", "abc", 2}, {"abc", "", "x", "abc", 0},
      {"abab", "ab", "b", "bb", 2},    {"xyz", "q", "r", "xyz", 0},  {"aa", "aa", "", "", 1},
  };
  for (const Case& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.Replace(String(c.from), String(c.to)), c.replaced) << c.text;
    EXPECT_EQ(Bytes(s), c.result) << c.text;
  }
  String path("a\\b\\c");
  EXPECT_EQ(path.ReplaceChar('\\', '/'), 2);
  EXPECT_EQ(Bytes(path), "a/b/c");
}

TEST(StringTest, TrimFieldAndRemoveBetween) {
  struct TrimCase {
    const char* text;
    const char* set;
    const char* left;
    const char* right;
    const char* both;
  };
  // The set is a list of single bytes, not a word, and an empty set trims nothing.
  const TrimCase trims[] = {{"  x ", " ", "x ", "  x", "x"},
                            {"   ", " ", "", "", ""},
                            {"x", "", "x", "x", "x"},
                            {"\t x\n", " \t\n", "x\n", "\t x", "x"}};
  for (const TrimCase& c : trims) {
    String left(c.text), right(c.text), both(c.text);
    left.TrimLeft(c.set);
    right.TrimRight(c.set);
    both.Trim(c.set);
    EXPECT_EQ(Bytes(left), c.left);
    EXPECT_EQ(Bytes(right), c.right);
    EXPECT_EQ(Bytes(both), c.both);
  }
  String untouched("ab");
  untouched.Trim(nullptr);
  EXPECT_EQ(Bytes(untouched), "ab");

  struct FieldCase {
    const char* text;
    int32_t n;
    const char* field;
  };
  // Fields count from 0, and negative numbers count from the end: in "a,b,c" -1 is "c" and -3 is
  // "a". A number out of range gives "", the same as a field that is really empty.
  const FieldCase fields[] = {{"a,b,c", 1, "b"},  {"a,b,c", 3, ""},   {"a,b,c", 2, "c"}, {"a,,c", 1, ""},
                              {"a,b,c", -1, "c"}, {"a,b,c", -3, "a"}, {"a,b,c", -4, ""}, {"abc", 0, "abc"}};
  for (const FieldCase& c : fields) EXPECT_EQ(Bytes(String(c.text).Field(c.n, ',')), c.field) << c.text << " " << c.n;
  EXPECT_EQ(Bytes(String("abc").Field(1, '\0')), "");

  String markup("a<b>c<d>e<f");
  // The marks go together with what they enclose, "<b>" and "<d>". The last "<" has no closing
  // mark and stays.
  EXPECT_EQ(markup.RemoveBetween("<", ">"), 2);
  EXPECT_EQ(Bytes(markup), "ace<f");
  EXPECT_EQ(markup.RemoveBetween("", ">"), 0);
  EXPECT_EQ(markup.RemoveBetween("<", ""), 0);
}

TEST(StringTest, CaseFillReverseRepeatAndPad) {
  String mixed("Ab\xC9z");
  mixed.MakeUpper();
  // Only ASCII letters change case; 0xC9 passes through both conversions as it is.
  EXPECT_EQ(Bytes(mixed), "AB\xC9Z");
  mixed.MakeLower();
  EXPECT_EQ(Bytes(mixed), "ab\xC9z");
  EXPECT_EQ(CharToLower('\xC9'), '\xC9');
  EXPECT_EQ(CharToUpper('['), '[');

  String word("abc");
  EXPECT_EQ(Bytes(word.Reversed()), "cba");
  // Reversed turns the String itself around and also returns the result, so word has changed.
  EXPECT_EQ(Bytes(word), "cba");
  word.Fill('x');
  EXPECT_EQ(Bytes(word), "xxx");

  EXPECT_EQ(Bytes(String("ab").Repeated(3)), "ababab");
  // Zero repeats give the empty String, while a negative count leaves the text as it was.
  EXPECT_EQ(String("ab").Repeated(0).Text(), nullptr);
  EXPECT_EQ(Bytes(String("ab").Repeated(-1)), "ab");
  EXPECT_EQ(Bytes(String("ab").Repeated(INT_MAX)), "ab");  // too long to make: unchanged
  // The argument is the number of blanks to add, not a total width, which "ab" would already fill
  // at 2.
  EXPECT_EQ(Bytes(String("ab").PaddedLeft(2)), "  ab");
  EXPECT_EQ(Bytes(String("ab").PaddedLeft(-2)), "ab");
}

TEST(StringTest, BorrowedTextIsNeverFreed) {
  static const char kName[] = "units\\tank.bmp";
  String borrowed;
  borrowed.AttachLiteral(kName);
  // The same address shows that the text was attached and not copied. The array is static, so the
  // String must let go of it with Forget and not free it.
  EXPECT_EQ(borrowed.Text(), kName);
  EXPECT_EQ(borrowed.length, 14);
  EXPECT_TRUE(borrowed == String("units\\tank.bmp"));
  borrowed.Forget();
  EXPECT_EQ(borrowed.Text(), nullptr);
  EXPECT_EQ(borrowed.length, 0);
}

TEST(StringTest, BoundedCopiesBehaveAsStrlcpyAndStrlcat) {
  struct Case {
    const char* initial;  // null: the buffer holds no terminator
    const char* source;
    int32_t size;
    bool append;
    const char* expected;
    int32_t result;
  };
  // The result is the length the whole text would need, so a result not below size means it was
  // cut: "hello" into 4 bytes stores "hel" and returns 5. Size 0 writes nothing. A buffer without
  // a terminator within size counts as size bytes long, here 3 + 2, and stays unchanged. A null
  // source adds nothing.
  const Case cases[] = {
      {"", "hello", 4, false, "hel", 5},  {"", "hi", 8, false, "hi", 2},      {"zz", "hello", 0, false, "zz", 5},
      {"abc", "de", 5, true, "abcd", 5},  {"abc", "de", 8, true, "abcde", 5}, {"abc", "de", 4, true, "abc", 5},
      {nullptr, "de", 3, true, "###", 5}, {"ab", nullptr, 8, true, "ab", 2},  {"", "", 1, false, "", 0},
  };
  for (const Case& c : cases) {
    char buffer[16];
    // The filler makes a stray write visible and leaves the null row without a terminator.
    std::memset(buffer, '#', sizeof(buffer));
    if (c.initial) std::memcpy(buffer, c.initial, std::strlen(c.initial) + 1);
    const int32_t result = c.append ? AppendBounded(buffer, c.source, c.size) : CopyBounded(buffer, c.source, c.size);
    EXPECT_EQ(result, c.result) << c.expected;
    // Only the expected number of bytes is read, since the "###" row has no terminator to stop at.
    EXPECT_EQ(std::string(buffer, std::strlen(c.expected)), c.expected);
    // Nothing past the buffer's size is ever touched.
    for (int32_t i = c.size; i < static_cast<int32_t>(sizeof(buffer)); ++i) {
      // In the size 0 row the initial text itself lies past size, so its bytes and terminator are
      // skipped.
      if (!c.initial || i > static_cast<int32_t>(std::strlen(c.initial))) {
        EXPECT_EQ(buffer[i], '#') << c.expected << " @" << i;
      }
    }
  }
}
