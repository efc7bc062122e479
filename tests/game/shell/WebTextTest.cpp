// Query parameters and their encoding, values picked from answers, whole text files and scrambled texts.
#include "game/shell/WebText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/shell/Offers.h"
#include "game/frontend/FrontEndTexts.h"
#include "game/services/ScrambledText.h"
#include "tests/engine/files/FileTestSupport.h"

namespace {

// Builds the copy from the stored length rather than up to a terminator, so 0 bytes inside a text
// still count in comparisons. A null pointer becomes an empty string.
std::string Text(const String& text) { return text.Text() ? std::string(text.Text(), text.length) : ""; }

TEST(WebTextTest, ParametersAreAppendedWithTheirValuesEncoded) {
  String url = "/getcpn.asp";
  AppendUrlParam(url, "action", "getcpn");
  EXPECT_EQ(Text(url), "/getcpn.asp?action=getcpn");
  AppendUrlParamInt(url, "id", 17);
  EXPECT_EQ(Text(url), "/getcpn.asp?action=getcpn&id=17");
  AppendUrlParamInt(url, "n", -3);
  AppendUrlParamUnsigned(url, "u", 4294967295u);
  // Numbers go through the same encoding as texts, so the minus sign of -3 becomes %2D. The
  // largest 32-bit value would come out as -1 if it were formatted as signed.
  EXPECT_EQ(Text(url), "/getcpn.asp?action=getcpn&id=17&n=%2D3&u=4294967295");

  struct Case {
    const char* start;
    const char* name;
    const char* value;
    const char* result;
  };
  // A question mark joins the first parameter and an ampersand the later ones, depending on
  // whether the address already holds a question mark. An empty value is still appended, while a
  // null name or value leaves the address as it was. The byte E9 must be read as unsigned to give
  // %E9.
  const Case cases[] = {
      {"/p", "name", "", "/p?name="},
      {"/p?a=1", "name", "", "/p?a=1&name="},
      {"", "a", "1", "?a=1"},
      {"/p", "v", "a b-c.d", "/p?v=a%20b%2Dc%2Ed"},
      {"/p", "v", "caf\xE9", "/p?v=caf%E9"},
      {"/p", "v", "x&y=z#w?\r\n", "/p?v=x%26y%3Dz%23w%3F%0D%0A"},
      {"/p", nullptr, "1", "/p"},
      {"/p", "name", nullptr, "/p"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    String address = c.start;
    AppendUrlParam(address, c.name, c.value);
    EXPECT_EQ(Text(address), c.result);
  }
}

TEST(WebTextTest, PercentEncodingStopsBeforeTheRoomRunsOut) {
  char out[16];
  EXPECT_EQ(PercentEncode("a b", out, sizeof(out), 1), 1);
  EXPECT_STREQ(out, "a+b");
  EXPECT_EQ(PercentEncode("a b", out, sizeof(out), 0), 1);
  EXPECT_STREQ(out, "a%20b");

  // Each byte needs up to three characters and the terminator one more, so it stops while that still fits.
  std::memset(out, 'z', sizeof(out));
  // The room passed is 10 of the 16 bytes, so the z at index 10 shows whether anything was written
  // past it. The result is 6 for six slashes though only two were written, so it is not the
  // output's length.
  EXPECT_EQ(PercentEncode("//////", out, 10, 0), 6);
  EXPECT_STREQ(out, "%2F%2F");
  EXPECT_EQ(out[10], 'z');
  EXPECT_EQ(PercentEncode("abc", out, 0, 0), 0);
  EXPECT_EQ(PercentEncode(nullptr, out, 8, 0), 0);
  EXPECT_EQ(PercentEncode("abc", nullptr, 8, 0), 0);
}

TEST(WebTextTest, AnswerValuesAreFoundAfterTheSection) {
  struct Case {
    const char* name;
    const char* text;
    const char* key;
    const char* value;
  };
  // The key is searched for only after the section name, which is why Code can be both: the first
  // row skips the heading and finds AB12. Blanks after the equals sign are dropped, those inside
  // the value stay, and the line end, including a carriage return, is cut off.
  const Case cases[] = {
      {"crlf lines", "Code\r\nResult = Ok\r\nCode = AB12\r\n", "Code", "AB12"},
      {"lf lines", "Code\nResult = Ok\nAmount =\t 25 percent off\nExpires = 48\n", "Amount", "25 percent off"},
      {"value at the end", "Code\nExpires = 48", "Expires", "48"},
      {"key right before its equals sign", "Code\nResult=Ok\nCode = X\n", "Result", "X"},
      {"no section", "Result = Ok\n", "Result", ""},
      {"section ends the text", "Result = Ok\nCode", "Result", ""},
      {"key ends the text", "Code\nResult", "Result", ""},
      {"no equals sign", "Code\nResult Ok\n", "Result", ""},
      {"empty value", "Code\nResult = \n", "Result", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The starting text proves that a failed search empties the output; only a null text, tested
    // below the loop, leaves it alone.
    String out = "untouched";
    EXPECT_EQ(FindTextValue(c.text, "Code", c.key, out), static_cast<int32_t>(std::strlen(c.value)));
    EXPECT_EQ(Text(out), c.value);
  }
  String out = "untouched";
  EXPECT_EQ(FindTextValue(nullptr, "Code", "Result", out), 0);
  EXPECT_EQ(Text(out), "untouched");
}

TEST(WebTextTest, WholeFilesLoadOnlyWhenEveryByteIsRead) {
  filetest::ScratchFolder scratch;
  const std::string path = scratch / "answer.txt";
  // Binary mode keeps the line ends as written, giving 6 + 13 = 19 bytes. The temporary stream
  // closes at the end of this statement, so the file is complete before it is loaded.
  std::ofstream(path, std::ios::binary) << "Code\r\nResult = Ok\r\n";
  char* text = nullptr;
  ASSERT_EQ(LoadFileText(path.c_str(), &text), 19);
  EXPECT_STREQ(text, "Code\r\nResult = Ok\r\n");
  // The loaded buffer belongs to the caller and is an array, hence delete[].
  delete[] text;

  text = nullptr;
  EXPECT_EQ(LoadFileText((scratch / "missing.txt").c_str(), &text), -1);
  // A folder opens but cannot be read: no buffer of unread bytes may come back.
  EXPECT_EQ(LoadFileText(scratch.Path().c_str(), &text), -1);
  EXPECT_EQ(text, nullptr);
}

TEST(ScrambledTextTest, ScrambledBytesComeBackExactly) {
  std::string every;
  for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
  const String scrambled = ScrambleText(every.data(), static_cast<int32_t>(every.size()));
  // Four bytes become five characters, so 256 bytes make 64 groups. The characters from ! to u are
  // 85 digits.
  ASSERT_EQ(scrambled.length, 5 * 64);
  for (int32_t i = 0; i < scrambled.length; ++i) {
    ASSERT_GE(scrambled.Text()[i], '!');
    ASSERT_LE(scrambled.Text()[i], 'u');
  }
  EXPECT_EQ(Text(UnscrambleText(scrambled)), every);

  // Plain texts are padded with 0 bytes to whole groups; users see them end at the first.
  const String odd = ScrambleText("Hello", 5);
  // Five bytes are padded to eight, which makes two groups of five characters.
  EXPECT_EQ(odd.length, 10);
  EXPECT_EQ(Text(UnscrambleText(odd)), std::string("Hello\0\0\0", 8));
  ScrambledText constant(1, odd.Text());
  EXPECT_STREQ(constant.Get(), "Hello");
  // The second call checks that reading the text once does not spoil it for later reads.
  EXPECT_STREQ(constant.Get(), "Hello");

  // The largest group wraps in 32 bits; a short last group reads nothing past the text.
  EXPECT_EQ(UnscrambleGroup("uuuuu"), static_cast<uint32_t>(4437053124ull));
  EXPECT_EQ(UnscrambleText(String("FCB")).length, 4);
}

TEST(ScrambledTextTest, TheProgramsScrambledTextsAreUsable) {
  const char* names[] = {CouponPlatformParam(), CouponProductNumberParam(), CouponProductCodeParam(),
                         CouponProfileParam()};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // An empty name would pass the character loop below without a single check.
    ASSERT_GT(std::strlen(names[i]), 0u);
    // Parameter names go into addresses without encoding.
    for (const char* at = names[i]; *at; ++at) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(*at)));
    // Comparing with the earlier names only covers each pair once.
    for (size_t j = 0; j < i; ++j) EXPECT_STRNE(names[i], names[j]);
  }
  EXPECT_GT(std::strlen(OrderCaptionDefault()), 0u);
  EXPECT_LE(std::strlen(OrderCaptionDefault()), 12u);
}

}  // namespace
