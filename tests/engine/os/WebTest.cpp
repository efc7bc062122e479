// Web addresses against the maker's host, and text downloads from a loopback server that answers, fails or holds.
#include "engine/os/Web.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProcessGuards.h"

namespace {

// Checks which addresses the web layer accepts and how fetched text reaches its caller. The host,
// order link and time limit are process-wide settings that outlast a test, so each test sets the
// host it needs before doing anything else. A background fetch starts with StartWebTextFetch, runs
// in a worker counted by RunningWebFetches, and leaves its text for TakeWebText to collect;
// DownloadWebText returns the text directly instead. The fixture points the host at a loopback
// server whose answer is picked per case, and its TearDown clears the shared state again.
TEST(WebAddressTest, OnlyPlainHttpAddressesOnTheMakersHostPass) {
  SetWebHost("https://www.velmarn.example");
  SetOrderLinkAddress("http://orders.example.net/buy?id=7");
  struct Case {
    const char* address;
    bool allowed;
  };
  // A pass needs scheme, host and port to agree: 443 spelled out is the https default and passes,
  // while 8443 or plain http on the same name does not. The order link admits its whole host, so
  // /other passes although the link names /buy. Text before an @ is user information, so that row
  // really addresses elsewhere.example.
  const Case cases[] = {
      {"https://www.velmarn.example/qrd/help.html", true},
      {"HTTPS://WWW.Velmarn.example/share?score=10&name=Red%20Wolf#top", true},
      {"https://www.velmarn.example:443", true},
      {"http://orders.example.net/other", true},
      {"http://www.velmarn.example/qrd/help.html", false},
      {"https://www.velmarn.example:8443/", false},
      {"https://www.velmarn.example.elsewhere.example/", false},
      {"https://elsewhere.example/?https://www.velmarn.example", false},
      {"https://www.velmarn.example@elsewhere.example/", false},
      {"https://www.velmarn.example\\@elsewhere.example/", false},
      {"https://www.velmarn.example/a b", false},
      {"https://www.velmarn.example/\n--help", false},
      {"https://www.velmarn.example/\x7f", false},
      {"https://www.velmarn.example/caf\xC3\xA9", false},
      {"-https://www.velmarn.example/", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://www.velmarn.example/", false},
      {"https://", false},
      {"https://:443/", false},
      {"https://www.velmarn.example:0/", false},
      {"https://www.velmarn.example:99999/", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address ? c.address : "(null)");
    EXPECT_EQ(IsAllowedWebAddress(c.address), c.allowed);
  }

  // Without a host only the order link's host is left; without either nothing passes.
  SetWebHost("");
  EXPECT_FALSE(IsAllowedWebAddress("https://www.velmarn.example/qrd/help.html"));
  EXPECT_TRUE(IsAllowedWebAddress("http://orders.example.net/buy?id=7"));
  SetOrderLinkAddress(nullptr);
  EXPECT_FALSE(IsAllowedWebAddress("http://orders.example.net/buy?id=7"));
}

TEST(WebAddressTest, AddressesAreBuiltOnTheConfiguredHost) {
  std::string address = "untouched";
  SetWebHost("");
  // With no host there is nothing to build on; the call fails and must leave the caller's string
  // as it was.
  EXPECT_FALSE(MakeWebAddress("/list.html", address));
  EXPECT_EQ(address, "untouched");
  SetWebHost("ftp://www.velmarn.example");
  // A host with a scheme other than the web's is not stored, so the setting stays empty.
  EXPECT_EQ(WebHost(), "");
  SetWebHost("https://www.velmarn.example/");
  ASSERT_TRUE(MakeWebAddress("/list.html", address));
  // The host was given with a trailing slash and the path starts with one, yet the result holds a
  // single slash between them.
  EXPECT_EQ(address, "https://www.velmarn.example/list.html");
  EXPECT_TRUE(IsAllowedWebAddress(address.c_str()));
  SetWebHost("");
}

// A loopback server, the web host pointed at it, and a private temporary folder for the downloads.
class WebFetchTest : public testing::Test {
 protected:
  void SetUp() override {
    // Set before any fetch starts, so that download folders land in the scratch folder, where
    // TearDown looks for leftovers.
    environment.Set("TMPDIR", scratch.Path().c_str());
    SetWebHost(server.Base().c_str());
  }
  void TearDown() override {
    // A test may end with a request still held; releasing it first lets its worker finish before
    // the wait below.
    server.Release();
    EXPECT_TRUE(FinishWebFetches(5000));
    std::string stale;
    // Finished text waits in process-wide state, so an untaken one would turn up in the next
    // test's first TakeWebText.
    TakeWebText(stale);
    SetWebHost("");
    SetWebTimeLimit(20000);
    // Every download folder went away with its download.
    EXPECT_TRUE(std::filesystem::is_empty(scratch.Path()));
  }

  std::string Address(const char* path) const { return server.Base() + path; }
  bool WaitForWorkers() {
    return loopback::WaitFor([] { return RunningWebFetches() == 0; });
  }

  // Members are destroyed in reverse order: the environment is restored and the server goes before
  // the scratch folder does.
  loopback::NoProxy noProxy;
  filetest::ScratchFolder scratch;
  loopback::Server server;
  testsupport::ScopedEnvironment environment;
};

TEST_F(WebFetchTest, FetchReturnsAtOnceAndHandsTheTextOverOnce) {
  server.SetAnswer(loopback::Answer::Hold, "NOTIFY 1.0\nNew maps are out.");
  ASSERT_TRUE(StartWebTextFetch(Address("/news.txt").c_str()));
  // The server holds the request, so the caller is back before any answer exists.
  ASSERT_TRUE(loopback::WaitFor([&] { return server.Requests() == 1; }));
  std::string text = "untouched";
  EXPECT_FALSE(TakeWebText(text));
  EXPECT_EQ(text, "untouched");
  EXPECT_EQ(RunningWebFetches(), 1);
  EXPECT_EQ(server.LastRequestLine(), "GET /news.txt HTTP/1.1");

  server.Release();
  // The worker publishes at its own pace after the release, hence the polling instead of a single
  // take.
  ASSERT_TRUE(loopback::WaitFor([&] { return TakeWebText(text); }));
  EXPECT_EQ(text, "NOTIFY 1.0\nNew maps are out.");
  EXPECT_FALSE(TakeWebText(text));
  EXPECT_TRUE(WaitForWorkers());
}

TEST_F(WebFetchTest, FailedDownloadsPublishNothing) {
  struct Case {
    const char* name;
    loopback::Answer answer;
    std::string body;
    uint32_t timeLimitMs;
  };
  // The long body is one byte over the limit, the smallest size that must be refused. The held
  // answer outlasts its 300 ms limit, so the time limit alone ends that fetch.
  const Case cases[] = {
      {"server error", loopback::Answer::ServerError, "", 20000},
      {"closed connection", loopback::Answer::Close, "", 20000},
      {"too long", loopback::Answer::Text, std::string(kMaxWebTextBytes + 1, 'n'), 20000},
      {"slower than the time limit", loopback::Answer::Hold, "late", 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.SetAnswer(c.answer, c.body);
    SetWebTimeLimit(c.timeLimitMs);
    // The server counts requests across all cases, so each case compares with its own starting
    // count; exactly one more also shows that a failure is not retried.
    const int before = server.Requests();
    ASSERT_TRUE(StartWebTextFetch(Address("/news.txt").c_str()));
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ(server.Requests(), before + 1);
    std::string text;
    EXPECT_FALSE(TakeWebText(text));
    server.Release();
  }
}

TEST_F(WebFetchTest, LaterTextReplacesOneNotYetTaken) {
  for (const char* body : {"NOTIFY 1.0 first", "NOTIFY 1.0 second"}) {
    server.SetAnswer(loopback::Answer::Text, body);
    ASSERT_TRUE(StartWebTextFetch(Address("/news.txt").c_str()));
    // Waiting for each worker before the next start fixes the order, so the second text is certain
    // to be the later one.
    ASSERT_TRUE(WaitForWorkers());
  }
  std::string text;
  ASSERT_TRUE(TakeWebText(text));
  EXPECT_EQ(text, "NOTIFY 1.0 second");

  // The text of the limit's exact length still arrives whole.
  server.SetAnswer(loopback::Answer::Text, std::string(kMaxWebTextBytes, 'n'));
  ASSERT_TRUE(StartWebTextFetch(Address("/news.txt").c_str()));
  ASSERT_TRUE(WaitForWorkers());
  ASSERT_TRUE(TakeWebText(text));
  EXPECT_EQ(text.size(), kMaxWebTextBytes);
}

TEST_F(WebFetchTest, NothingIsSentOffTheHostOrWithoutOne) {
  // Port 65535 has no successor, so the neighbour below it is used there.
  const std::string otherPort =
      "http://127.0.0.1:" + std::to_string(server.Port() == 65535 ? 65534 : server.Port() + 1);
  const std::string otherHost = "http://127.0.0.2:" + std::to_string(server.Port()) + "/news.txt";
  EXPECT_FALSE(StartWebTextFetch((otherPort + "/news.txt").c_str()));
  EXPECT_FALSE(StartWebTextFetch(otherHost.c_str()));
  std::string text;
  EXPECT_FALSE(DownloadWebText(otherHost.c_str(), text));
  SetWebHost("");
  EXPECT_FALSE(StartWebTextFetch(Address("/news.txt").c_str()));
  EXPECT_FALSE(DownloadWebText(Address("/news.txt").c_str(), text));
  EXPECT_EQ(RunningWebFetches(), 0);
  // The refusals above could also come from failed connections; a count of zero shows that this
  // server was never asked.
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(WebFetchTest, ForegroundDownloadReadsTheWholeText) {
  server.SetAnswer(loopback::Answer::Text, "code=XYZ-12");
  std::string text;
  ASSERT_TRUE(DownloadWebText(Address("/getcpn.asp?id=1").c_str(), text));
  EXPECT_EQ(text, "code=XYZ-12");
  EXPECT_EQ(server.LastRequestLine(), "GET /getcpn.asp?id=1 HTTP/1.1");
}

TEST_F(WebFetchTest, ExitCutsAHeldFetchShort) {
  server.SetAnswer(loopback::Answer::Hold, "never seen");
  ASSERT_TRUE(StartWebTextFetch(Address("/news.txt").c_str()));
  ASSERT_TRUE(loopback::WaitFor([&] { return server.Requests() == 1; }));
  // Nothing has released the server, and the time limit is far longer than 5000 ms, so success
  // here means the fetch itself was cut off.
  EXPECT_TRUE(FinishWebFetches(5000));
  EXPECT_EQ(RunningWebFetches(), 0);
  std::string text;
  EXPECT_FALSE(TakeWebText(text));
}

}  // namespace
