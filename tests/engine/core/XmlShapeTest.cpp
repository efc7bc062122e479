// XmlShape: depth and attribute counts over well-formed texts, the parts a parser skips, and damaged texts.
#include "engine/core/XmlShape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

XmlShape Measure(const std::string& text) { return MeasureXmlShape(text.data(), text.size()); }

TEST(XmlShapeTest, CountsNestingAndAttributesAsAParserSeesThem) {
  struct Case {
    std::string text;
    int32_t depth;
    int32_t attributes;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"plain text", 0, 0},
      {"<a/>", 1, 0},
      {"<a x=\"1\" y='2'><b z=\"3\"/><c></c></a>", 2, 2},
      {"<?xml version=\"1.0\"?><a><b><c/></b></a>", 3, 0},
      {"<a><!-- <b><c><d> --></a>", 1, 0},
      {"<a><![CDATA[<b><c>]]></a>", 1, 0},
      {"<!DOCTYPE a><a/>", 1, 0},
      // Quoted values may hold the tag's own characters.
      {"<a x=\"/>=<b>\" y=\"=\"><b/></a>", 2, 2},
      {"<a x = \"1\" />", 1, 1},
      // Cut short or unbalanced, the counts only grow.
      {"<a><b><c", 3, 0},
      {"<a><b></b></b></b><c/></a>", 2, 0},
      {"<a x=\"1 y=2>", 1, 1},
  };
  for (const Case& c : cases) {
    const XmlShape shape = Measure(c.text);
    EXPECT_EQ(shape.depth, c.depth) << c.text;
    EXPECT_EQ(shape.attributes, c.attributes) << c.text;
  }
  EXPECT_EQ(MeasureXmlShape(nullptr, 5).depth, 0);
}

TEST(XmlShapeTest, HostileTextsAreMeasuredInOnePass) {
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  EXPECT_EQ(Measure(deep).depth, 100000);
  std::string crowded = "<settings";
  for (int i = 0; i < 80000; ++i) crowded += " a" + std::to_string(i) + "=\"\"";
  crowded += "/>";
  EXPECT_EQ(Measure(crowded).attributes, 80000);
  EXPECT_EQ(Measure(crowded).depth, 1);
}

}  // namespace
