// ObjBase: property readers over attributes and "property" children, and the child helpers.
#include "game/world/ObjBase.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

#include "engine/core/Result.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using worldtest::Snippet;

// Each test parses a short XML text with Snippet and passes its root to the static readers of
// ObjBase. The value readers return 0 for success and 1 for failure, and write through a
// reference; the tests fill that output with a marker value first, so an untouched output can be
// told from a written one. The child helpers answer with a pointer into the parsed document, or
// with S_OK or E_FAIL and a filled array. Names are matched with case throughout.
TEST(ObjBaseTest, PropertiesComeFromTheAttributeFirstThenAPropertyChild) {
  struct Case {
    const char* xml;
    const char* name;
    const char* expected;  // null: no property
  } cases[] = {
      {R"(<unit Speed="2"/>)", "Speed", "2"},
      {R"(<unit><property name="Speed" value="3"/></unit>)", "Speed", "3"},
      {R"(<unit Speed="2"><property name="Speed" value="3"/></unit>)", "Speed", "2"},
      {R"(<unit><other name="Speed" value="3"/><property name="Speed" value="4"/></unit>)", "Speed", "4"},
      {R"(<unit><property name="speed" value="3"/></unit>)", "Speed", nullptr},
      {R"(<unit><property name="Speed"/></unit>)", "Speed", nullptr},
      {R"(<unit speed="1"/>)", "Speed", nullptr},
      {R"(<unit Speed=""/>)", "Speed", ""},
  };
  for (const Case& c : cases) {
    Snippet snippet(c.xml);
    const char* found = ObjBase::GetProperty(snippet.Root(), c.name);
    // An empty attribute counts as found and gives an empty text, while a property child without a
    // value gives null, so callers have to keep the two apart.
    if (c.expected) {
      ASSERT_NE(found, nullptr) << c.xml;
      EXPECT_STREQ(found, c.expected) << c.xml;
    } else {
      EXPECT_EQ(found, nullptr) << c.xml;
    }
  }
  EXPECT_EQ(ObjBase::GetProperty(nullptr, "Speed"), nullptr);
}

// Parsing skips leading blanks, takes an optional sign and stops at the first character that does
// not fit: "12px" gives 12, and "1.75" read as an integer gives 1. Integers out of range end at
// the nearest limit and still count as success.
TEST(ObjBaseTest, NumbersParseLikeAFormattedScanAndFailuresLeaveTheOutput) {
  struct Case {
    const char* value;
    int32_t intResult;
    int32_t intValue;
    int32_t floatResult;
    float floatValue;
  } cases[] = {
      {"12", 0, 12, 0, 12.0f},
      {"12px", 0, 12, 0, 12.0f},
      {"  -7", 0, -7, 0, -7.0f},
      {"+3", 0, 3, 0, 3.0f},
      {"1.75", 0, 1, 0, 1.75f},
      {"px", 1, 99, 1, 99.0f},
      {"", 1, 99, 1, 99.0f},
      {"99999999999", 0, INT32_MAX, 0, 99999999999.0f},
      {"-99999999999", 0, INT32_MIN, 0, -99999999999.0f},
  };
  for (const Case& c : cases) {
    Snippet snippet((std::string("<u V=\"") + c.value + "\"/>").c_str());
    // Set again for each case, so that 99 after a failed parse means this call left it alone.
    int32_t number = 99;
    float real = 99.0f;
    EXPECT_EQ(ObjBase::GetIntProperty(snippet.Root(), "V", number), c.intResult) << c.value;
    EXPECT_EQ(number, c.intValue) << c.value;
    EXPECT_EQ(ObjBase::GetFloatProperty(snippet.Root(), "V", real), c.floatResult) << c.value;
    EXPECT_FLOAT_EQ(real, c.floatValue) << c.value;
  }

  Snippet snippet(R"(<u B="300" T="7" F="0" N="x"/>)");
  uint8_t byte = 1;
  EXPECT_EQ(ObjBase::GetByteProperty(snippet.Root(), "B", byte), 0);
  // The number is cut to its low eight bits, not limited to 255: 300 - 256 = 44.
  EXPECT_EQ(byte, 44);
  EXPECT_EQ(ObjBase::GetByteProperty(snippet.Root(), "N", byte), 1);
  EXPECT_EQ(byte, 44);
  bool flag = false;
  EXPECT_EQ(ObjBase::GetBoolProperty(snippet.Root(), "T", flag), 0);
  // A number other than 1 also reads as true. The flag is then still true when "F" is read, so the
  // false below must come from a real write.
  EXPECT_TRUE(flag);
  EXPECT_EQ(ObjBase::GetBoolProperty(snippet.Root(), "F", flag), 0);
  EXPECT_FALSE(flag);
  EXPECT_EQ(ObjBase::GetBoolProperty(snippet.Root(), "Missing", flag), 1);
  String text("kept");
  EXPECT_EQ(ObjBase::GetStringProperty(snippet.Root(), "Missing", text), 1);
  EXPECT_STREQ(text.Text(), "kept");
  EXPECT_EQ(ObjBase::GetStringProperty(snippet.Root(), "N", text), 0);
  EXPECT_STREQ(text.Text(), "x");
}

// Numbers are stored as they are parsed, so a failure can leave the output half changed: "5" sets
// x to 5, keeps y at -1 and returns 1. A caller that needs the old value after a failure must keep
// a copy.
TEST(ObjBaseTest, PointsAndTriplesSucceedOnlyWhenEveryNumberParses) {
  Snippet snippet(R"(<u One="5" Two="5 6" Bad="a 6" Three="1 2 3" Short="1 2"/>)");
  Vector2D point(-1, -1);
  EXPECT_EQ(ObjBase::GetPointProperty(snippet.Root(), "One", point), 1);
  EXPECT_FLOAT_EQ(point.x, 5);
  EXPECT_FLOAT_EQ(point.y, -1);
  EXPECT_EQ(ObjBase::GetPointProperty(snippet.Root(), "Two", point), 0);
  EXPECT_FLOAT_EQ(point.y, 6);
  // The marker is restored because the good pair has overwritten it. "a 6" fails on its first
  // number, and x stays -1.
  point = Vector2D(-1, -1);
  EXPECT_EQ(ObjBase::GetPointProperty(snippet.Root(), "Bad", point), 1);
  EXPECT_FLOAT_EQ(point.x, -1);

  float triple[3] = {-1, -1, -1};
  EXPECT_EQ(ObjBase::GetFloat3Property(snippet.Root(), "Short", triple), 1);
  EXPECT_FLOAT_EQ(triple[1], 2);
  EXPECT_FLOAT_EQ(triple[2], -1);
  EXPECT_EQ(ObjBase::GetFloat3Property(snippet.Root(), "Three", triple), 0);
  EXPECT_FLOAT_EQ(triple[2], 3);
}

TEST(ObjBaseTest, ChildHelpersSeeOnlyElementsWithExactNames) {
  Snippet snippet(R"(<root>
      <!-- a comment -->
      text
      <units><unit Name="a"/><Unit Name="b"/><unit><property name="Name" value="c"/></unit><other/></units>
      <units><unit Name="d"/></units>
    </root>)");
  TiXmlElement* root = snippet.Root();
  TiXmlElement* units = ObjBase::FindChild(root, "units");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(ObjBase::FindChild(root, "Units"), nullptr);
  EXPECT_EQ(ObjBase::FindChild(nullptr, "units"), nullptr);
  EXPECT_EQ(ObjBase::FindChild(root, nullptr), nullptr);

  Array<TiXmlElement*> found;
  ASSERT_EQ(ObjBase::GetChildren(root, "units", "unit", found, true), S_OK);
  // The units named a and c; "Unit" differs in case, and the one in the second "units" element is
  // not visited.
  EXPECT_EQ(found.Count(), 2);
  EXPECT_EQ(found.GrowBy(), 16);
  // Without clear the first parent's units are appended again; a null parent name means the node itself.
  ASSERT_EQ(ObjBase::GetChildren(units, nullptr, "unit", found, false), S_OK);
  EXPECT_EQ(found.Count(), 4);
  EXPECT_EQ(ObjBase::GetChildren(root, "missing", "unit", found, true), E_FAIL);
  // The array is cleared even though the call fails, so earlier results do not survive a wrong
  // parent name.
  EXPECT_EQ(found.Count(), 0);
  EXPECT_EQ(ObjBase::GetChildren(nullptr, nullptr, "unit", found, true), E_FAIL);

  ASSERT_EQ(ObjBase::GetChildElements(units, found), S_OK);
  // All four elements under the first "units" count here, whatever their names.
  EXPECT_EQ(found.Count(), 4);

  TiXmlElement* c = ObjBase::FindChildWithAttribute(root, "units", "unit", "Name", "c");
  // This unit has its Name in a property child, so the search accepts that form as well as an
  // attribute.
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, found[2]);
  EXPECT_EQ(ObjBase::FindChildWithAttribute(root, "units", "unit", "Name", "d"), nullptr);
  EXPECT_EQ(ObjBase::FindChildWithAttribute(root, "units", "unit", "Name", nullptr), nullptr);
  // Without an attribute name the first matching child is taken; a name with a null value, as
  // above, matches nothing.
  EXPECT_EQ(ObjBase::FindChildWithAttribute(root, "units", "unit", nullptr, nullptr), found[0]);
  EXPECT_EQ(ObjBase::FindChildWithAttribute(root, "none", "unit", nullptr, nullptr), nullptr);
}

}  // namespace
