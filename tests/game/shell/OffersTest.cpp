// Offers: share and order addresses, the coupon's validity, answer and request, and the order step of quitting.
#include "game/shell/Offers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/os/Web.h"
#include "game/services/GameSettings.h"
#include "game/shell/ProfileTable.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/StandInOpener.h"

namespace {

std::string Text(const String& text) { return text.Text() ? text.Text() : ""; }

// 14 July 2024 18:03:07 UTC.
constexpr int64_t kNow = 1720980187;

// The maker's host set for the test, and a stand-in browser that records the pages it is asked to open.
class OffersTest : public ::testing::Test {
 protected:
  void SetUp() override { SetWebHost("https://www.velmarn.example"); }
  void TearDown() override {
    // Both values outlive the fixture, so a test that runs later would otherwise build addresses
    // from this host or this order link.
    SetWebHost("");
    SetOrderLinkAddress(nullptr);
  }

  // The opener works in the scratch folder and takes its path on construction, so the folder must
  // be declared first.
  filetest::ScratchFolder scratch;
  testsupport::StandInOpener opener{scratch.Path()};
};

TEST_F(OffersTest, ShareAndOrderAddressesCarryTheirValuesEncoded) {
  struct Case {
    const char* name;
    std::function<bool(String&)> build;
    const char* address;
  };
  // Without a coupon the product goes into pid, with one it goes into from. The share suffix is
  // appended as it stands, while the coupon is percent-encoded: its & becomes %26, its = becomes
  // %3D and its line break %0D%0A, so whatever it contains stays a single value.
  const Case cases[] = {
      {"first share page", [](String& a) { return BuildShareAddress(0, nullptr, a); },
       "https://www.velmarn.example/facebook.html?pid=tdft"},
      {"second share page with suffix", [](String& a) { return BuildShareAddress(7, "&t=Won", a); },
       "https://www.velmarn.example/twitter.html?pid=tdft&t=Won"},
      {"order page", [](String& a) { return BuildOrderAddress("ingame", nullptr, a); },
       "https://www.velmarn.example/order.html?pid=tdft&source=ingame"},
      {"order page with coupon", [](String& a) { return BuildOrderAddress("closingad", "SAVE20", a); },
       "https://www.velmarn.example/order.html?from=tdft&source=closingad&coupon=SAVE20"},
      {"hostile coupon", [](String& a) { return BuildOrderAddress("ingame", "x&pid=evil#\r\n %", a); },
       "https://www.velmarn.example/order.html?from=tdft&source=ingame&coupon=x%26pid%3Devil%23%0D%0A%20%25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    String address;
    ASSERT_TRUE(c.build(address));
    EXPECT_EQ(Text(address), c.address);
    EXPECT_TRUE(IsAllowedWebAddress(address.Text()));
  }

  SetWebHost("");
  String address = "untouched";
  // With no host there is nothing to build an address on, so both builders report failure.
  EXPECT_FALSE(BuildShareAddress(0, nullptr, address));
  EXPECT_FALSE(BuildOrderAddress("ingame", "SAVE20", address));
}

TEST_F(OffersTest, TheOrderPageHasTheCouponOnlyWhileItIsValid) {
  GameSettings settings;
  // The field names do not show their use here: BaseConfig holds the coupon code, StartTime the
  // second it was granted and SpecialConfig its validity in hours. Granted 3600 seconds ago for
  // one hour, this coupon ends at exactly kNow, and the end itself no longer counts.
  settings.BaseConfig = "SAVE20";
  settings.StartTime = static_cast<int32_t>(kNow - 3600);
  settings.SpecialConfig = 1;
  // Its last second has passed exactly now.
  EXPECT_FALSE(IsCouponValid(settings, kNow));
  EXPECT_TRUE(IsCouponValid(settings, kNow - 1));
  // The same settings are opened one second apart: at kNow the address comes without the coupon, a
  // second earlier with it.
  OpenOrderPage(settings, String(), kOrderSourceInGame, kNow);
  OpenOrderPage(settings, String(), kOrderSourceInGame, kNow - 1);
  // The longest validity a settings file can hold does not wrap into the past.
  settings.SpecialConfig = 2147483647 / 3600;
  // 596523 hours are 2147482800 seconds, and adding this start gives 4294965800. That does not fit
  // in 32 bits and would wrap to -1496, so the end has to be computed in 64 bits.
  settings.StartTime = 2147483000;
  EXPECT_TRUE(IsCouponValid(settings, kNow));
  // The time span is still running, so the missing code alone makes the coupon invalid.
  settings.BaseConfig = String();
  EXPECT_FALSE(IsCouponValid(settings, kNow));

  // A custom order link is opened as it is, without source or coupon.
  SetOrderLinkAddress("http://orders.example.net/buy?id=7");
  // The coupon is valid again at this point, so its absence from the opened address is due to the
  // custom link and not to expiry.
  settings.BaseConfig = "SAVE20";
  OpenOrderPage(settings, String("http://orders.example.net/buy?id=7"), kOrderSourceClosing, kNow);

  // The openers run as separate processes, so the test waits until three lines have been recorded
  // before comparing them.
  const std::vector<std::string> opened = opener.WaitForLines(3);
  ASSERT_EQ(opened.size(), 3u);
  // Openers run side by side, so their lines may come in any order.
  std::multiset<std::string> expected = {"https://www.velmarn.example/order.html?pid=tdft&source=ingame",
                                         "https://www.velmarn.example/order.html?from=tdft&source=ingame&coupon=SAVE20",
                                         "http://orders.example.net/buy?id=7"};
  EXPECT_EQ(std::multiset<std::string>(opened.begin(), opened.end()), expected);
}

// Counts the order page visits the quit step asks the Game for.
class RecordingVisitor : public OrderPageVisitor {
 public:
  void VisitOrderPage(const char* source) override { sources.push_back(source); }
  std::vector<std::string> sources;
};

// Quitting returns to the title only when no offer was accepted and the title demonstration is not
// running. The other three combinations end the program, and an accepted offer first asks for one
// visit to the order page.
TEST_F(OffersTest, QuittingEndsFromTheDemonstrationOrThroughTheOrderPage) {
  struct Case {
    const char* name;
    bool visit;
    bool inTitleDemo;
    QuitOutcome outcome;
  };
  const Case cases[] = {
      {"title or game", false, false, QuitOutcome::ReturnToTitle},
      {"title demonstration", false, true, QuitOutcome::EndProgram},
      {"accepted offer in a game", true, false, QuitOutcome::EndProgram},
      {"accepted offer on the demonstration", true, true, QuitOutcome::EndProgram},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingVisitor visitor;
    // The step takes the flag by reference and clears it, so a visit is asked for once and not
    // again on a later quit. The case table is constant, hence the local copy.
    bool visitOrderPageOnQuit = c.visit;
    EXPECT_EQ(RunQuitOrderStep(visitOrderPageOnQuit, c.inTitleDemo, visitor), c.outcome);
    EXPECT_FALSE(visitOrderPageOnQuit);
    EXPECT_EQ(visitor.sources, c.visit ? std::vector<std::string>{"closingad"} : std::vector<std::string>{});
  }
}

TEST(CouponAnswerTest, OnlyAnOkAnswerWithAFittingCodeIsTaken) {
  struct Case {
    const char* name;
    std::string answer;
    bool granted;
    const char* code;
    int32_t percent;
    int32_t hours;
  };
  // Numbers are limited to their range: the percentage to 0 to 100, the hours to 0 to 596523, the
  // most whose seconds still fit in a signed 32-bit value. A number that is missing or unreadable
  // leaves the caller's value alone. A missing code still counts as granted with an empty code,
  // but a code one character over the limit rejects the whole answer.
  const Case cases[] = {
      {"valid", "Code\r\nResult = Ok\r\nCode = SAVE20\r\nAmount = 20\r\nExpires = 48\r\n", true, "SAVE20", 20, 48},
      {"valid with lf lines", "Code\nResult = Ok\nCode = A B\nAmount = 15\nExpires = 72\n", true, "A B", 15, 72},
      {"truncated after the code", "Code\nResult = Ok\nCode = SAVE20\nAmou", true, "SAVE20", 5, 6},
      {"no code", "Code\nResult = Ok\n", true, "", 5, 6},
      {"refused", "Code\nResult = Sorry\nCode = SAVE20\n", false, "old", 5, 6},
      {"result not exactly Ok", "Code\nResult = Okay\n", false, "old", 5, 6},
      {"empty", "", false, "old", 5, 6},
      {"html error page", "<html><body>Not Found</body></html>", false, "old", 5, 6},
      {"huge numbers", "Code\nResult = Ok\nCode = C\nAmount = 99999999999999999999\nExpires = 9999999999\n", true, "C",
       100, 2147483647 / 3600},
      {"negative numbers", "Code\nResult = Ok\nCode = C\nAmount = -20\nExpires = -1\n", true, "C", 0, 0},
      {"numbers that are not", "Code\nResult = Ok\nCode = C\nAmount = lots\nExpires = soon\n", true, "C", 5, 6},
      {"code too long", "Code\nResult = Ok\nCode = " + std::string(kMaxCouponCodeLength + 1, 'Z') + "\n", false, "old",
       5, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // These starting values show up in the results wherever the answer changed nothing. After a
    // refusal all three must still be there.
    String code = "old";
    int32_t percent = 5;
    int32_t hours = 6;
    EXPECT_EQ(ReadCouponAnswer(c.answer.c_str(), code, percent, hours), c.granted);
    EXPECT_EQ(Text(code), c.code);
    EXPECT_EQ(percent, c.percent);
    EXPECT_EQ(hours, c.hours);
  }
}

// Three conditions have to hold together: more than 3600 seconds played, no code stored, and more
// than 604800 seconds, which is seven days, since the last failure. Both time limits are
// exclusive, so the exact hour and the exact week are still too early.
TEST(CouponAnswerTest, ARequestIsDueAfterAnHourOfPlayAndAWeekAfterAFailure) {
  struct Case {
    const char* name;
    float timePlayed;
    const char* code;
    int64_t sinceFailure;
    bool due;
  };
  const Case cases[] = {
      {"due", 3601, "", 604801, true},
      {"an hour exactly", 3600, "", 604801, false},
      {"holds a code", 7200, "SAVE20", 604801, false},
      {"a week exactly after a failure", 7200, "", 604800, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameSettings settings;
    settings.TimePlayed = c.timePlayed;
    settings.BaseConfig = c.code;
    // TacticalSlow holds the time of the last failed request in seconds, the same field that a
    // failing Poll fills in.
    settings.TacticalSlow = static_cast<int32_t>(kNow - c.sinceFailure);
    EXPECT_EQ(IsCouponRequestDue(settings, kNow), c.due);
  }
}

// A loopback server as the maker's host, downloads into a private folder.
class CouponRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    environment.Set("TMPDIR", scratch.Path().string());
    SetWebHost(server.Base().c_str());
    // The values contain braces, a comma and a space, so the request line can show how the profile
    // is encoded.
    profile.SetString("Id", "{0A1B}");
    profile.SetString("LastClimate", "Desert, hot");
  }
  void TearDown() override {
    // The server may still be holding back an answer, so it is released before the wait. In the
    // other order the request could not finish and the wait would run into its 15 seconds.
    server.Release();
    EXPECT_TRUE(request.Wait(15000));
    SetWebHost("");
  }

  // Poll hands an answer out once and reports Idle afterwards, so the status is caught inside the
  // condition instead of being asked for again. If the wait runs out, Waiting is returned and the
  // caller's comparison fails.
  CouponRequest::Status PollUntilAnswered(GameSettings& settings) {
    CouponRequest::Status status = CouponRequest::Status::Waiting;
    loopback::WaitFor([&] { return (status = request.Poll(settings, kNow)) != CouponRequest::Status::Waiting; });
    return status;
  }

  // Members are destroyed in reverse order, so the request goes first, while the server, the
  // environment and the download folder still exist.
  loopback::NoProxy noProxy;
  filetest::ScratchFolder scratch;
  testsupport::ScopedEnvironment environment;
  loopback::Server server;
  ProfileTable profile;
  CouponRequest request;
};

TEST_F(CouponRequestTest, NothingIsAskedWithoutConsentOrHost) {
  // The third argument is the consent. Here it is missing although a host is set; in the second
  // call it is given but the host is gone.
  EXPECT_FALSE(request.Start(2, profile, 0, kNow));
  SetWebHost("");
  EXPECT_FALSE(request.Start(2, profile, 1, kNow));
  GameSettings settings;
  EXPECT_EQ(request.Poll(settings, kNow), CouponRequest::Status::Idle);
  // A request that did not start is no failure. Storing a time here would block the next request
  // for a week.
  EXPECT_EQ(settings.TacticalSlow, 0);
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(CouponRequestTest, AGrantedCouponIsStoredWithItsTime) {
  // Hold keeps the answer back until Release, so Waiting below is certain and does not depend on
  // how fast the server is.
  server.SetAnswer(loopback::Answer::Hold, "Code\r\nResult = Ok\r\nCode = SAVE20\r\nAmount = 20\r\nExpires = 48\r\n");
  ASSERT_TRUE(request.Start(2, profile, 1, kNow));
  // The request never holds up the caller: the server has not answered yet.
  GameSettings settings;
  EXPECT_EQ(request.Poll(settings, kNow), CouponRequest::Status::Waiting);
  ASSERT_TRUE(loopback::WaitFor([&] { return server.Requests() == 1; }));
  server.Release();
  ASSERT_EQ(PollUntilAnswered(settings), CouponRequest::Status::Granted);
  EXPECT_EQ(Text(settings.BaseConfig), "SAVE20");
  EXPECT_EQ(settings.TowerAmount, 20);
  EXPECT_EQ(settings.SpecialConfig, 48);
  // The coupon's time is the one passed to Poll when the answer is taken, and its validity is
  // counted from there.
  EXPECT_EQ(settings.StartTime, kNow);
  EXPECT_EQ(request.Poll(settings, kNow), CouponRequest::Status::Idle);

  // The profile is sent as one comma-separated list of names and values. A comma inside a value is
  // encoded before the list as a whole is, so it arrives as %252C while the separators arrive as
  // %2C. After one decoding, the comma in the climate value can still be told from a separator.
  const std::string expected = std::string("GET /getcpn.asp?action=getcpn&id=") +
                               std::to_string(CouponDateCheck(kNow)) + "&" + CouponPlatformParam() + "=WIN&" +
                               CouponProductNumberParam() + "=32&" + CouponProductCodeParam() + "=TDFT&played=2&" +
                               CouponProfileParam() + "=Id%2C%7B0A1B%7D%2CLastClimate%2CDesert%252C%20hot HTTP/1.1";
  EXPECT_EQ(server.LastRequestLine(), expected);
}

TEST_F(CouponRequestTest, AFailedRequestStoresTheTimeOfTheFailure) {
  struct Case {
    const char* name;
    loopback::Answer answer;
    const char* body;
  };
  const Case cases[] = {
      {"server error", loopback::Answer::ServerError, ""},
      {"closed connection", loopback::Answer::Close, ""},
      {"refused", loopback::Answer::Text, "Code\nResult = No\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetAnswer(c.answer, c.body);
    GameSettings settings;
    settings.BaseConfig = "";
    // One request object serves all three cases. It can start again because the previous answer
    // was polled to its end.
    ASSERT_TRUE(request.Start(2, profile, 1, kNow));
    EXPECT_EQ(PollUntilAnswered(settings), CouponRequest::Status::Refused);
    // The failure time is what delays the next request by a week. The coupon fields stay
    // untouched, so a failure cannot look like a grant.
    EXPECT_EQ(settings.TacticalSlow, kNow);
    EXPECT_EQ(settings.StartTime, 0);
    EXPECT_EQ(Text(settings.BaseConfig), "");
  }
}

}  // namespace
