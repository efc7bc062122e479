// The strip fonts' code page: UTF-8 text read as Windows-1252 codes, and the page's round trip.
#include "engine/text/StripCodePage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(StripCodePageTest, CodesFollowTheWindows1252Page) {
  struct Case {
    const char* text;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"Az", {'A', 'z'}},
      {"\xC3\xA9t\xC3\xA9", {0xE9, 't', 0xE9}},              // é in UTF-8
      {"\xE2\x82\xAC\xE2\x80\x94", {0x80, 0x97}},            // euro sign, em dash
      {"\xC5\x92\xC3\xBF", {0x8C, 0xFF}},                    // Œ, ÿ
      {"\xE4\xB8\xAD!", {kNoStripCode, '!'}},                // a character the page lacks
      {"\xC2\x81", {kNoStripCode}},                          // a C1 control is not the page's 0x81
      {"caf\xE9 ok", {'c', 'a', 'f', 0xE9, ' ', 'o', 'k'}},  // 8-bit text keeps its codes
      {"\xE2\x82", {0xE2, 0x82}},                            // a cut sequence falls back byte by byte
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> codes;
    const uint8_t* at = reinterpret_cast<const uint8_t*>(c.text);
    const uint8_t* end = at + std::char_traits<char>::length(c.text);
    while (at < end) codes.push_back(NextStripCode(&at, end));
    EXPECT_EQ(codes, c.codes) << c.text;
  }
  for (int code = 32; code < 256; ++code) {
    const uint32_t point = StripCodeToCodePoint(uint8_t(code));
    if (point != 0xFFFD) {
      EXPECT_EQ(CodePointToStripCode(point), code);
    }
  }
}

}  // namespace
