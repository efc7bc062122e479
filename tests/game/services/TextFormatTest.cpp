// Filling a language text's one argument in code: fitting texts are filled, any other text gives the English one.
#include "game/services/TextFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Plain(const String& text) { return text.Text() != nullptr ? text.Text() : ""; }

TEST(TextFormatTest, OnlyTheExpectedSingleConversionIsFilled) {
  struct Case {
    const char* text;
    const char* filled;
  };
  const Case numbers[] = {
      {"Seite %d", "Seite 3"}, {"%d. Seite", "3. Seite"},     {"100%% Seite %d", "100% Seite 3"},
      {"Seite %s", "Page 3"},  {"Seite %d von %d", "Page 3"}, {"Seite", "Page 3"},
      {"Seite %n", "Page 3"},  {"Seite %", "Page 3"},         {"Seite %5d", "Page 3"},
      {nullptr, "Page 3"},
  };
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(Plain(FillTextNumber(c.text, "Page %d", 3)), c.filled);
  }
  const Case arguments[] = {
      {"Taste für \"%s\".", "Taste für \"%n%s\"."},
      {"%s%s", "Press \"%n%s\"."},
      {"%d", "Press \"%n%s\"."},
  };
  // The argument itself is copied as it is, conversions and all.
  for (const Case& c : arguments) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Plain(FillTextArgument(c.text, "Press \"%s\".", "%n%s")), c.filled);
  }
  // An English default that is no fitting format itself is shown as it stands.
  EXPECT_EQ(Plain(FillTextNumber("x", "Page", 3)), "Page");
}

TEST(TextFormatTest, SeveralConversionsMustMatchInKindAndOrder) {
  const char* english = "Code %s: %d%% off";
  const char* arguments[] = {"SPRING", "25"};
  struct Case {
    const char* text;
    const char* filled;
  };
  const Case cases[] = {
      {"Code %s spart %d%%", "Code SPRING spart 25%"},
      {"%d%% mit %s", "Code SPRING: 25% off"},
      {"Code %s", "Code SPRING: 25% off"},
      {"Code %s %d %d", "Code SPRING: 25% off"},
      {"Code %s %d %n", "Code SPRING: 25% off"},
      {"Code %s %d%", "Code SPRING: 25% off"},
      {nullptr, "Code SPRING: 25% off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(Plain(FillTextArguments(c.text, english, "sd", arguments)), c.filled);
  }
}

}  // namespace
