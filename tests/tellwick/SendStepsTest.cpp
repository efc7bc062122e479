// When Tellwick sends and what: the rules by host, consent and answer, the timers on the engine's clock, the
// prompt time, and what reaches the log.
#include "tellwick/SendSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>

#include "engine/os/Clock.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/UserFolders.h"
#include "engine/os/Web.h"
#include "tellwick/ReportSettings.h"
#include "tellwick/Tellwick.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LoopbackServer.h"

namespace {

const char kHttps[] = "https://www.velmarn.example";
const char kHttp[] = "http://www.velmarn.example";
const char kLoopback[] = "(loopback)";
const char kSignUpPart[] = "&a=s&name=Ann%20Example&email=ann%40example%2Ecom";
const SignUpDetails kTyped{"Ann Example", "ann@example.com"};

// Answers the form as told, then tries a second Sign up, which must start nothing.
class ScriptedForm : public SignUpForm {
 public:
  ScriptedForm(bool display, FormAnswer answer, SignUpDetails typed = kTyped)
      : display(display), answer(answer), typed(std::move(typed)) {}
  bool Open(const std::string& shownHost) override {
    opened = true;
    host = shownHost;
    promptTimeWhenOpen = ReadStoreWord(kPromptKeyPath, kPromptValueName, promptTime);
    return display;
  }
  void Run(SendSteps& steps) override {
    ran = true;
    EXPECT_TRUE(steps.Answer(answer, typed));
    EXPECT_FALSE(steps.Answer(FormAnswer::SignUp, typed));
    WaitForSend(steps);
  }

  bool display;
  FormAnswer answer;
  SignUpDetails typed;
  bool opened = false;
  bool ran = false;
  bool promptTimeWhenOpen = false;
  uint32_t promptTime = 0;
  std::string host;
};

class TellwickTest : public testing::Test {
 protected:
  void TearDown() override {
    SetTestClock(nullptr);
    server.Release();
    FinishWebFetches(5000);
    SetWebHost("");
    std::error_code ignored;
    std::filesystem::remove(SettingsPath(), ignored);
    std::filesystem::remove(KeyValueStorePath(), ignored);
  }

  static std::string SettingsPath() { return ReportSettingsPath(); }

  static void WriteSettings(const std::string& host, int32_t sendReports) {
    std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
    std::ofstream(SettingsPath()) << "<settings>\n  <property name=\"WebHost\" value=\"" << host
                                  << "\"/>\n  <property name=\"SendReports\" value=\"" << sendReports
                                  << "\"/>\n</settings>\n";
  }

  // The request lines the server saw after the first `seen`, waiting briefly for one that may be on its way.
  std::vector<std::string> RequestsAfterRun(size_t seen = 0) {
    loopback::WaitFor([&] { return static_cast<size_t>(server.Requests()) > seen; }, std::chrono::milliseconds(200));
    const std::vector<std::string> lines = server.RequestLines();
    return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end());
  }

  loopback::NoProxy noProxy;
  loopback::Server server;
};

// Host x consent x answer: whether the form is offered and what goes. Loopback rows run the whole program
// against the server; the others stop before the request, which would leave the machine.
TEST_F(TellwickTest, SendingRulesByHostConsentAndAnswer) {
  enum Column { kSignUp, kNoThanks, kClose, kAskUserOff };
  struct Case {
    const char* host;
    int32_t sendReports;
    bool formOffered;
    const char* sent[4];  // query after "install=true" per answer column, or null when nothing goes
  };
  const Case cases[] = {
      {"", 0, false, {nullptr, nullptr, nullptr, nullptr}},
      {"", 1, false, {nullptr, nullptr, nullptr, nullptr}},
      // Over plain http the form is never offered: typed details would cross the network in clear.
      {kHttp, 0, false, {nullptr, nullptr, nullptr, nullptr}},
      {kHttp, 1, false, {"&src=cd", "&src=cd", "&src=cd", "&src=cd&askuser=0"}},
      {kHttps, 0, true, {kSignUpPart, nullptr, nullptr, nullptr}},
      {kHttps,
       1,
       true,
       {"&a=s&name=Ann%20Example&email=ann%40example%2Ecom&src=cd", "&src=cd", "&src=cd", "&src=cd&askuser=0"}},
      {kLoopback, 0, true, {kSignUpPart, nullptr, nullptr, nullptr}},
      {kLoopback,
       1,
       true,
       {"&a=s&name=Ann%20Example&email=ann%40example%2Ecom&src=cd", "&src=cd", "&src=cd", "&src=cd&askuser=0"}},
  };
  const FormAnswer answers[] = {FormAnswer::SignUp, FormAnswer::NoThanks, FormAnswer::Close, FormAnswer::SignUp};
  for (const Case& c : cases) {
    const bool loopback = c.host == kLoopback;
    const std::string host = loopback ? server.Base() : c.host;
    for (int column = kSignUp; column <= kAskUserOff; ++column) {
      SCOPED_TRACE(host + " SendReports " + std::to_string(c.sendReports) + " answer " + std::to_string(column));
      const std::string commandLine = column == kAskUserOff ? "src=cd askuser=0" : "src=cd";
      const bool offered = MayOfferForm(host, commandLine);
      EXPECT_EQ(offered, c.formOffered && column != kAskUserOff);
      SetWebHost(host.c_str());
      ReportAddress report;
      const bool chosen = ChooseReport(offered ? answers[column] : FormAnswer::NotAsked, kTyped, c.sendReports,
                                       ReadReportKeys(commandLine), report);
      const std::string base = host + "/install.html?install=true";
      if (!c.sent[column]) {
        EXPECT_FALSE(chosen) << report.address;
      } else {
        EXPECT_TRUE(chosen);
        EXPECT_EQ(report.address, base + c.sent[column]);
      }
      if (!loopback) continue;

      WriteSettings(host, c.sendReports);
      const size_t seen = server.RequestLines().size();
      ScriptedForm form(true, answers[column]);
      EXPECT_EQ(RunTellwick(commandLine, &form), 0);
      EXPECT_EQ(form.ran, offered);
      if (offered) {
        EXPECT_EQ(form.host, server.Base());
      }
      const std::vector<std::string> lines = RequestsAfterRun(seen);
      if (!c.sent[column]) {
        EXPECT_TRUE(lines.empty()) << lines.front();
      } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("GET /install.html?install=true") + c.sent[column] + " HTTP/1.1");
      }
      server.SetAnswer(loopback::Answer::Text, "");
      TearDown();
    }
  }
}

TEST_F(TellwickTest, WithoutAUsableHostNothingIsTouched) {
  // Each settings file with what the log says of it: a file that is missing or refused is not a file without a host.
  const std::pair<const char*, const char*> cases[] = {
      {"", "Tellwick: no settings were read from "},
      {"<settings WebHost=\"https://a.example\"", "Tellwick: no settings were read from "},
      {"<settings/>", "Tellwick: no web host is set"},
      {"<settings><property name=\"WebHost\" value=\"ftp://x.example\"/>"
       "<property name=\"SendReports\" value=\"1\"/></settings>",
       "Tellwick: no web host is set"},
  };
  for (const auto& [settings, said] : cases) {
    SCOPED_TRACE(settings);
    if (*settings) {
      std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
      std::ofstream(SettingsPath()) << settings;
    }
    testsupport::LogCapture log;
    ScriptedForm form(true, FormAnswer::SignUp);
    EXPECT_EQ(RunTellwick("askuser=1", &form), 0);
    EXPECT_FALSE(form.opened);
    EXPECT_FALSE(std::filesystem::exists(KeyValueStorePath()));
    EXPECT_EQ(RunningWebFetches(), 0);
    EXPECT_TRUE(log.Contains(said)) << log.Text();
  }
}

// Without a display the form is not shown: no sign-up, the report alone by the same consent.
TEST_F(TellwickTest, NoDisplaySendsTheReportAloneWhenAllowed) {
  for (int32_t sendReports : {0, 1}) {
    WriteSettings(server.Base(), sendReports);
    ScriptedForm form(false, FormAnswer::SignUp);
    EXPECT_EQ(RunTellwick("src=cd", &form), 0);
    EXPECT_TRUE(form.opened);
    EXPECT_FALSE(form.ran);
    const std::vector<std::string> lines = RequestsAfterRun();
    if (sendReports == 0) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], "GET /install.html?install=true&src=cd HTTP/1.1");
    }
    TearDown();
  }
}

// The form is shown once: showing it keeps the time, and a later run finds the time and asks no more, while the
// install report keeps its own rule. The log names keys, never the details.
TEST_F(TellwickTest, TheFormIsAskedOnceAndTheLogHoldsNoDetails) {
  WriteSettings(server.Base(), 1);
  testsupport::LogCapture log;
  uint32_t promptTime = 0;
  ScriptedForm skipped(true, FormAnswer::SignUp);
  RunTellwick("askuser=0", &skipped);
  EXPECT_FALSE(skipped.ran);
  EXPECT_FALSE(ReadStoreWord(kPromptKeyPath, kPromptValueName, promptTime)) << "a form not shown keeps no time";

  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  ScriptedForm shown(true, FormAnswer::SignUp);
  RunTellwick("", &shown);
  EXPECT_TRUE(shown.ran);
  EXPECT_TRUE(ReadStoreWord(kPromptKeyPath, kPromptValueName, promptTime));
  EXPECT_GE(promptTime, before);
  EXPECT_LE(promptTime, before + 60);
  ASSERT_EQ(RequestsAfterRun().size(), 2u);
  EXPECT_NE(server.LastRequestLine().find("Ann%20Example"), std::string::npos);

  ScriptedForm again(true, FormAnswer::SignUp);
  RunTellwick("src=cd", &again);
  EXPECT_FALSE(again.opened) << "asked once, it asks no more";
  ASSERT_EQ(RequestsAfterRun(2).size(), 1u);
  EXPECT_EQ(server.LastRequestLine(), "GET /install.html?install=true&src=cd HTTP/1.1");

  EXPECT_TRUE(log.Contains("Tellwick: sending /install.html with install, a, name, email\n"));
  EXPECT_TRUE(log.Contains("Tellwick: the form was shown before; it is not shown again\n"));
  for (const char* secret : {"Ann", "ann", "example.com", "%40", "127.0.0.1"}) {
    EXPECT_FALSE(log.Contains(secret)) << secret << " in\n" << log.Text();
  }
}

// "Sign up" with an address that is wrong is no answer: the form stays with the reason, nothing goes, and the
// player may mend it or choose "No thanks".
TEST_F(TellwickTest, AWrongAddressKeepsTheFormAndSendsNothing) {
  // Tries each wrong address, then gives the last answer.
  class MendingForm : public SignUpForm {
   public:
    MendingForm(FormAnswer last, SignUpDetails lastTyped) : last(last), lastTyped(std::move(lastTyped)) {}
    bool Open(const std::string&) override { return true; }
    void Run(SendSteps& steps) override {
      for (const char* email : {"", "ann", "ann@", "@example.com", "ann@example", "ann example@example.com"}) {
        const SignUpDetails typed{"Ann Example", email};
        const char* problem = SignUpProblem(typed);
        EXPECT_NE(problem, nullptr) << email;
        if (problem) problems.insert(problem);
        EXPECT_FALSE(steps.Answer(FormAnswer::SignUp, typed)) << email;
        EXPECT_FALSE(steps.Sending()) << email;
        EXPECT_FALSE(steps.Ended()) << email;
      }
      EXPECT_EQ(RunningWebFetches(), 0);
      EXPECT_TRUE(steps.Answer(last, lastTyped));
      WaitForSend(steps);
    }
    FormAnswer last;
    SignUpDetails lastTyped;
    std::set<std::string> problems;
  };
  struct Case {
    FormAnswer last;
    SignUpDetails typed;
    const char* sent;  // the query after "install=true", or null when nothing goes
  };
  const Case cases[] = {
      {FormAnswer::NoThanks, SignUpDetails{}, nullptr},
      {FormAnswer::SignUp, kTyped, kSignUpPart},
  };
  for (const Case& c : cases) {
    WriteSettings(server.Base(), 0);
    MendingForm form(c.last, c.typed);
    EXPECT_EQ(RunTellwick("", &form), 0);
    EXPECT_EQ(form.problems.size(), 2u) << "an empty address and a wrong one are told apart";
    const std::vector<std::string> lines = RequestsAfterRun();
    if (!c.sent) {
      EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0], std::string("GET /install.html?install=true") + c.sent + " HTTP/1.1");
    }
    TearDown();
  }
  EXPECT_EQ(SignUpProblem(kTyped), nullptr);
}

// The bar steps once per 100 ms of the engine's clock; the send ends at the first tick after the request is
// over, or at 10 s with the bar at 100, and nothing starts it twice.
TEST_F(TellwickTest, TimersRunOnTheEnginesClock) {
  SetWebHost(server.Base().c_str());
  TestClock clock;
  SetTestClock(&clock);

  server.SetAnswer(loopback::Answer::Hold, "");
  SendSteps held(1, {});
  ASSERT_TRUE(held.Answer(FormAnswer::NoThanks, SignUpDetails{}));
  EXPECT_TRUE(held.Sending());
  EXPECT_EQ(held.Progress(), -1);
  EXPECT_EQ(held.MillisecondsToNextTimer(), 100u);
  for (int32_t step = 0; step < 5; ++step) {
    clock.Advance(100);
    held.Tick();
    EXPECT_EQ(held.Progress(), step);
  }
  EXPECT_FALSE(held.Answer(FormAnswer::SignUp, kTyped));
  EXPECT_FALSE(held.Answer(FormAnswer::Close, SignUpDetails{}));
  clock.Advance(50);
  held.Tick();
  EXPECT_EQ(held.Progress(), 4);
  clock.Advance(9449);
  held.Tick();
  EXPECT_TRUE(held.Sending());
  EXPECT_EQ(held.Progress(), 98);
  clock.Advance(1);
  held.Tick();
  EXPECT_TRUE(held.Ended());
  EXPECT_EQ(held.Progress(), 100);
  ASSERT_TRUE(loopback::WaitFor([this] { return server.Requests() == 1; }));
  server.Release();
  ASSERT_TRUE(FinishWebFetches(5000));

  server.SetAnswer(loopback::Answer::Text, "ignored");
  SendSteps answered(1, {});
  ASSERT_TRUE(answered.Answer(FormAnswer::NotAsked, SignUpDetails{}));
  ASSERT_TRUE(loopback::WaitFor([] { return RunningWebFetches() == 0; }));
  clock.Advance(99);
  answered.Tick();
  EXPECT_TRUE(answered.Sending());
  clock.Advance(1);
  answered.Tick();
  EXPECT_TRUE(answered.Ended());
  EXPECT_EQ(answered.Progress(), 0);
  EXPECT_EQ(server.Requests(), 2);

  // An answer that sends nothing ends at once.
  SendSteps silent(0, {});
  ASSERT_TRUE(silent.Answer(FormAnswer::Close, SignUpDetails{}));
  EXPECT_TRUE(silent.Ended());
  EXPECT_EQ(server.Requests(), 2);
}

// A request that never answers is cut when the run ends, within the 10 s the send may take.
TEST_F(TellwickTest, RunEndsAHeldRequestAfterTenSeconds) {
  WriteSettings(server.Base(), 1);
  server.SetAnswer(loopback::Answer::Hold, "");
  TestClock clock;
  SetTestClock(&clock);
  ScriptedForm form(false, FormAnswer::SignUp);
  EXPECT_EQ(RunTellwick("", &form), 0);
  EXPECT_GE(clock.tickMilliseconds, 10000u);
  EXPECT_LT(clock.tickMilliseconds, 10200u);
  SetTestClock(nullptr);
  EXPECT_TRUE(loopback::WaitFor([] { return RunningWebFetches() == 0; }, std::chrono::seconds(3)));
}

}  // namespace
