// The report address: the e-mail test, the encoder, the starter's keys and the address, long inputs included.
#include "tellwick/ReportAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/os/Web.h"
#include "tests/support/LogCapture.h"

namespace {

const char kHost[] = "https://www.velmarn.example";
const std::string kBase = std::string(kHost) + "/install.html?install=true";

TEST(ReportAddressTest, EmailAddressesNeedOneAtSignAndARealDomain) {
  struct Case {
    std::string text;
    bool valid;
  };
  const std::string longLocal(65, 'a');
  const std::string longDomain = "a@" + std::string(245, 'b') + ".example";
  const Case cases[] = {
      {"a@b.c", true},
      {"ann.example+news@mail.example.com", true},
      {"a@b-c.d", true},
      {"a@bc", false},     // one label
      {"a.b@c", false},    // its only full stop stands before the at sign
      {"@@@..", false},    // three at signs
      {"a@b@c.d", false},  // two at signs
      {"@b.c", false},     // no local part
      {"a@.c", false},     // empty label
      {"a@b.", false},
      {"a@b..c", false},
      {"a b@c.d", false},  // blank in the local part
      {" a@b.c", false},
      {"a@b.c ", false},  // blank in the domain
      {"a@b_c.d", false},
      {"a\t@b.c", false},
      {"caf\xC3\xA9@b.c", false},
      {std::string(64, 'a') + "@b.c", true},
      {longLocal + "@b.c", false},
      {longDomain.substr(0, 254), true},
      {longDomain, false},  // 255 characters
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsValidEmail(c.text.c_str()), c.valid);
  }
  EXPECT_FALSE(IsValidEmail(nullptr));
}

TEST(ReportAddressTest, EncoderEscapesAllButLettersAndDigitsAndNeverOverruns) {
  struct Case {
    const char* text;
    uint32_t flags;
    const char* encoded;
  };
  const Case cases[] = {
      {"ann@example.com", 0, "ann%40example%2Ecom"},
      {"Ann Example", 0, "Ann%20Example"},
      {"Ann Example", kUrlEncodeBlankAsPlus, "Ann+Example"},
      {"a&b=c%d+e", 0, "a%26b%3Dc%25d%2Be"},
      {"Jos\xC3\xA9 \xFF", 0, "Jos%C3%A9%20%FF"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char output[64];
    EXPECT_TRUE(UrlEncode(c.text, output, sizeof(output), c.flags));
    EXPECT_STREQ(output, c.encoded);
    if (c.flags == 0) {
      EXPECT_EQ(UrlEncode(std::string(c.text)), c.encoded);
    }
  }

  // A small output keeps whole escapes only and its end inside its capacity.
  for (int32_t capacity = 1; capacity <= 12; ++capacity) {
    SCOPED_TRACE(capacity);
    std::vector<char> output(capacity + 4, '#');
    EXPECT_FALSE(UrlEncode("@@@@@@", output.data(), capacity, 0));
    const std::string written = output.data();
    EXPECT_LT(written.size(), static_cast<size_t>(capacity));
    EXPECT_EQ(written.size() % 3, 0u);
    for (size_t i = capacity; i < output.size(); ++i) EXPECT_EQ(output[i], '#');
  }
  char untouched[4] = "xyz";
  EXPECT_FALSE(UrlEncode("a", untouched, 0, 0));
  EXPECT_FALSE(UrlEncode(nullptr, untouched, 4, 0));
  EXPECT_STREQ(untouched, "xyz");
}

TEST(ReportAddressTest, StarterKeysAreCheckedAndLoggedByKeyOnly) {
  testsupport::LogCapture log;
  const std::vector<ReportKey> keys = ReadReportKeys(
      "src=cd  &email=someone@else.example Email=x NAME=y install=false a=s askuser=0 empty= "
      "x =v k-y=1 " +
      std::string(33, 'k') + "=long " + std::string(32, 'k') + "=ok secret");
  std::vector<std::string> read;
  for (const ReportKey& key : keys) read.push_back(key.key + "=" + key.value);
  EXPECT_EQ(read, (std::vector<std::string>{"src=cd", "askuser=0", "empty=", std::string(32, 'k') + "=ok"}));
  EXPECT_TRUE(log.Contains("the key \"Email\" is the report's own"));
  EXPECT_TRUE(log.Contains("the key \"install\" is the report's own"));
  EXPECT_TRUE(log.Contains("argument 2 is no key=value"));
  EXPECT_FALSE(log.Contains("someone"));
  EXPECT_FALSE(log.Contains("secret"));
  EXPECT_TRUE(ReadReportKeys("x").empty());
  EXPECT_TRUE(ReadReportKeys("").empty());
}

TEST(ReportAddressTest, AddressCarriesTheSignUpAndTheKeysInOrder) {
  SetWebHost(kHost);
  struct Case {
    const char* name;
    const char* email;
    bool signUp;
    const char* commandLine;
    std::string address;
  };
  const Case cases[] = {
      {"", "", false, "", kBase},
      {"Ann Example", "ann@example.com", true, "", kBase + "&a=s&name=Ann%20Example&email=ann%40example%2Ecom"},
      {"", "ann@example.com", true, "", kBase + "&a=s&email=ann%40example%2Ecom"},
      {"Ann", "not an address", true, "", kBase},
      {"Ann", "ann@example.com", true, "src=cd x=a&b",
       kBase + "&a=s&name=Ann&email=ann%40example%2Ecom&src=cd&x=a%26b"},
      // Keys the report writes itself cannot be added, nor smuggled inside a value.
      {"", "", false, "&email=someone@else.example email=someone@else.example v=1&email=x", kBase + "&v=1%26email%3Dx"},
      {"", "", false, "q", kBase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    SignUpDetails typed{c.name, c.email};
    ReportAddress report;
    ASSERT_TRUE(MakeReportAddress(c.signUp ? &typed : nullptr, ReadReportKeys(c.commandLine), report));
    EXPECT_EQ(report.address, c.address);
  }
  SetWebHost("");
  ReportAddress none;
  EXPECT_FALSE(MakeReportAddress(nullptr, {}, none));
}

// Long inputs: the address stays within 1023 characters, the e-mail goes whole or not at all, the name is cut
// on a character, and a key that does not fit is dropped whole.
TEST(ReportAddressTest, LongInputsNeverCutAValueOrAnEscape) {
  SetWebHost(kHost);
  const std::string email = std::string(64, 'e') + "@" + std::string(180, 'd') + ".example";  // 253
  ASSERT_TRUE(IsValidEmail(email.c_str()));
  const std::string encodedEmail = UrlEncode(email);
  std::string name;
  for (int i = 0; i < 100; ++i) name += "\xC3\xA9";  // 100 characters of two bytes, each sent as six
  const std::string longValue(300, '.');

  ReportAddress report;
  SignUpDetails typed{name, email};
  ASSERT_TRUE(MakeReportAddress(&typed, ReadReportKeys("first=1 long=" + longValue + " last=2"), report));
  EXPECT_LE(report.address.size(), kMaxReportAddressLength);
  EXPECT_NE(report.address.find("&name=" + UrlEncode(name) + "&email=" + encodedEmail), std::string::npos);
  EXPECT_EQ(report.address.find("long="), std::string::npos);
  EXPECT_EQ(report.keys, (std::vector<std::string>{"install", "a", "name", "email", "first", "last"}));

  // A name too long for the room left is cut on a character, after the e-mail address has its room.
  typed.name.clear();
  for (int i = 0; i < 127; ++i) typed.name += "\xC3\xA9";
  ASSERT_TRUE(MakeReportAddress(&typed, ReadReportKeys("k=1"), report));
  const std::string& address = report.address;
  EXPECT_LE(address.size(), kMaxReportAddressLength);
  EXPECT_GT(address.size(), kMaxReportAddressLength - 6);
  EXPECT_TRUE(address.ends_with("&email=" + encodedEmail));
  const size_t nameStart = address.find("&name=") + 6;
  const std::string sentName = address.substr(nameStart, address.find("&email=") - nameStart);
  EXPECT_FALSE(sentName.empty());
  EXPECT_EQ(sentName.size() % 6, 0u) << "a character was cut: " << sentName;
  EXPECT_EQ(report.keys, (std::vector<std::string>{"install", "a", "name", "email"}));

  // A host so long that the e-mail cannot fit: no sign-up at all rather than a cut address.
  SetWebHost(("https://" + std::string(760, 'h') + ".example").c_str());
  const std::string longEmail = std::string(64, 'e') + "@" + std::string(185, 'd') + ".ex";
  typed.email = longEmail;
  ASSERT_TRUE(MakeReportAddress(&typed, ReadReportKeys("k=1"), report));
  EXPECT_LE(report.address.size(), kMaxReportAddressLength);
  EXPECT_EQ(report.address.find("&a=s"), std::string::npos);
  EXPECT_NE(report.address.find("&k=1"), std::string::npos);
  SetWebHost("");
}

}  // namespace
