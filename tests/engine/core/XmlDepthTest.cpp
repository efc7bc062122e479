// The nesting-depth scan: the depth a parser would reach, never less, whatever the text hides in its corners.
#include "engine/core/XmlDepth.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32_t Depth(const std::string& text) { return MaxXmlNestingDepth(text.data(), text.size()); }

TEST(XmlDepthTest, CountsTheDeepestElement) {
  struct Case {
    const char* text;
    int32_t depth;
  };
  const Case cases[] = {
      {"", 0},
      {"just text > here", 0},
      {"<settings/>", 1},
      {"<settings></settings>", 1},
      {"<?xml version=\"1.0\"?><settings><property name=\"a\" value=\"1\"/><property name=\"b\" value=\"2\" />"
       "<AutoHelpDone><item value=\"x\"/><item value=\"y\"/></AutoHelpDone></settings>",
       3},
      {"<a><b><c></c></b><b/></a>", 3},
      // Comments, CDATA and declarations hold no elements, whatever they look like inside.
      {"<a><!-- <b><c><d> --></a>", 1},
      {"<a><![CDATA[<b><c>]]></a>", 1},
      {"<!DOCTYPE a><a/>", 1},
      // A '/' or '>' inside a quoted value neither closes nor ends the tag.
      {"<a x=\"/\"><b y='>'><c/></b></a>", 3},
      {"<a x=\"1/\"><b/></a>", 2},
      // Where the text is broken the count errs high: an unclosed tag stays open.
      {"<a><b><c", 3},
      {"<a x=\"never closed><b><c>", 1},
      {"</a></a><b/>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Depth(c.text), c.depth);
  }
  EXPECT_EQ(MaxXmlNestingDepth(nullptr, 10), 0);
}

TEST(XmlDepthTest, DeepTextsAreMeasuredWithoutRecursion) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(Depth(deep), 100000);
  // Only the bytes given are read: the text's own end is no zero byte.
  const std::string cut = "<a><b><c>";
  EXPECT_EQ(MaxXmlNestingDepth(cut.data(), 6), 2);
}

}  // namespace
