// MaxXmlAttributeCount: counts over well-formed texts, the parts a parser skips, and damaged texts.
#include "engine/core/XmlAttributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int32_t Count(const std::string& text) { return MaxXmlAttributeCount(text.data(), text.size()); }

TEST(XmlAttributesTest, CountsTheMostCrowdedElementAsAParserSeesIt) {
  struct Case {
    std::string text;
    int32_t attributes;
  };
  const Case cases[] = {
      {"", 0},
      {"plain = text", 0},
      {"<a/>", 0},
      {"<a x=\"1\" y='2'><b z=\"3\"/><c></c></a>", 2},
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0},
      {"<a><!-- <b x=\"1\" y=\"2\"> --></a>", 0},
      {"<a><![CDATA[<b x=\"1\" y=\"2\">]]></a>", 0},
      // Quoted values may hold the tag's own characters.
      {"<a x=\"/>=<b>\" y=\"=\"><b/></a>", 2},
      {"<a x = \"1\" />", 1},
      // Cut short, the count only grows.
      {"<a x=\"1 y=2>", 1},
      {"<a x=1 y=2 z", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Count(c.text), c.attributes) << c.text;
  EXPECT_EQ(MaxXmlAttributeCount(nullptr, 5), 0);

  std::string crowded = "<settings";
  for (int i = 0; i < 80000; ++i) crowded += " a" + std::to_string(i) + "=\"\"";
  EXPECT_EQ(Count(crowded + "/>"), 80000);
}

}  // namespace
