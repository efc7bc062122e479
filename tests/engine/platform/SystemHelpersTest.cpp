// System helpers: the user folder, file tests, web pages through a stand-in opener, the news hand-over, the
// order link, GUIDs, the language, file texts and machine facts.
#include "engine/platform/SystemHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "engine/os/KeyValueStore.h"
#include "engine/os/Web.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ProcessGuards.h"
#include "tests/support/StandInOpener.h"

namespace {

// Exercises the system helpers against the real file system, environment and child processes, and
// a server on the local machine. Scratch folders and scoped environment variables keep each test
// away from the user's own files and settings. The web host and the order link address are
// process-wide, so tests that set them clear them at the end. Fetches and openers run alongside
// the test, which therefore waits for their results before checking them.
TEST(SystemHelpersTest, AppDataPathMakesTheFoldersOnce) {
  filetest::ScratchFolder scratch;
  const std::string home = scratch / "data";
  testsupport::ScopedEnvironment dataHome("XDG_DATA_HOME", home.c_str());
  const char* path = GetAppDataPath(nullptr, "Velmarn\\Tidefront");
  ASSERT_NE(path, nullptr);
  const std::string first = path;
  // Backslashes become slashes, and the closing slash lets callers append a file name directly.
  EXPECT_EQ(first, home + "/Velmarn/Tidefront/");
  EXPECT_TRUE(std::filesystem::is_directory(first));
  // A folder's write time changes when an entry is added to it, so an equal time after the second
  // call shows that nothing was created again.
  const auto made = std::filesystem::last_write_time(home + "/Velmarn");
  EXPECT_EQ(std::string(GetAppDataPath(nullptr, "Velmarn\\Tidefront")), first);
  EXPECT_EQ(std::filesystem::last_write_time(home + "/Velmarn"), made);

  // A path that climbs out with dots gives null, and so does one whose parent turns out to be a
  // plain file.
  EXPECT_EQ(GetAppDataPath(nullptr, "Velmarn\\..\\..\\elsewhere"), nullptr);
  filetest::WriteFile(scratch.Path() / "data/Velmarn/Blocked", filetest::TextBytes("a file, not a folder"));
  EXPECT_EQ(GetAppDataPath(nullptr, "Velmarn\\Blocked\\Saves"), nullptr);
}

TEST(SystemHelpersTest, FileExistsMatchesWildcardsWithoutCase) {
  filetest::ScratchFolder scratch;
  filetest::WriteFile(scratch.Path() / "saves/Quick Save.save", filetest::TextBytes("x"));
  filetest::WriteFile(scratch.Path() / "saves/README", filetest::TextBytes("x"));
  struct Case {
    const char* name;
    bool exists;
  };
  // Either separator works, a folder counts as existing, and a question mark stands for one
  // character, here the blank in the name. Linux file names are case sensitive, so ignoring case
  // takes more than a plain lookup.
  const Case cases[] = {
      {"saves/Quick Save.save", true},
      {"saves\\quick save.SAVE", true},
      {"saves/*.save", true},
      {"saves/*.SAVE", true},
      {"saves/Quick?Save.*", true},
      {"saves/*.*", true},
      {"saves", true},
      {"saves/*.map", false},
      {"saves/Slow*", false},
      {"missing/*.save", false},
      {"saves/missing.save", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists((scratch.Path().string() + "/" + c.name).c_str()), c.exists);
  }
  EXPECT_FALSE(FileExists(nullptr));
  EXPECT_FALSE(FileExists(""));
}

// A stand-in xdg-open, first on PATH, that records how many arguments it was given and the first.
class OpenUrlTest : public testing::Test {
 protected:
  void SetUp() override { SetWebHost("https://www.velmarn.example"); }
  void TearDown() override {
    SetWebHost("");
    SetOrderLinkAddress(nullptr);
  }

  // Must stay above opener, which is built from this folder's path and has to be destroyed before
  // it.
  filetest::ScratchFolder scratch;
  testsupport::StandInOpener opener{scratch.Path(), "'argc=%s [%s]\\n' \"$#\" \"$1\""};
};

TEST_F(OpenUrlTest, OnlyAcceptedAddressesReachTheOpener) {
  struct Case {
    const char* target;
    int32_t result;
  };
  // Scheme and host must both match the web host, so plain http is refused here. Blanks,
  // semicolons and line breaks are refused too. The address with $(reboot) is accepted and must
  // arrive unchanged as one argument, which shows that no shell expands it.
  const Case cases[] = {
      {"https://www.velmarn.example/qrd/help.html", kOpenUrlStarted},
      {"https://www.velmarn.example/share?score=10&name=Red%20Wolf", kOpenUrlStarted},
      {"http://www.velmarn.example/qrd/help.html", kOpenUrlRefused},
      {"https://elsewhere.example/", kOpenUrlRefused},
      {"https://www.velmarn.example/a b", kOpenUrlRefused},
      {"https://www.velmarn.example/;rm -rf ~", kOpenUrlRefused},
      {"https://www.velmarn.example/$(reboot)", kOpenUrlStarted},
      {"https://www.velmarn.example/\r\n", kOpenUrlRefused},
      {"--help", kOpenUrlRefused},
      {"/etc/passwd", kOpenUrlRefused},
      {"file:///etc/passwd", kOpenUrlRefused},
      {"", kOpenUrlRefused},
      {nullptr, kOpenUrlRefused},
  };
  // Openers may finish in any order, so lines are compared without order; a multiset still notices
  // an address opened twice.
  std::multiset<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target ? c.target : "(null)");
    EXPECT_EQ(OpenUrl(nullptr, c.target, 1, true), c.result);
    if (c.result == kOpenUrlStarted) expected.insert(std::string("argc=1 [") + c.target + "]");
  }
  // Each opener runs on its own; once all accepted ones arrived nothing else can come, as refused ones never start.
  const std::vector<std::string> lines = opener.WaitForLines(expected.size());
  ASSERT_GE(lines.size(), expected.size());
  EXPECT_EQ(std::multiset<std::string>(lines.begin(), lines.end()), expected);
}

TEST_F(OpenUrlTest, WithoutAHostNothingOpens) {
  SetWebHost("");
  EXPECT_EQ(OpenUrl(nullptr, "https://www.velmarn.example/qrd/help.html", 1, true), kOpenUrlRefused);
  testsupport::ScopedEnvironment emptyPath("PATH", scratch.Path().c_str());
  SetWebHost("https://www.velmarn.example");
  std::filesystem::remove(opener.Opener());
  EXPECT_EQ(OpenUrl(nullptr, "https://www.velmarn.example/qrd/help.html", 1, true), kOpenUrlFailed);
}

TEST_F(OpenUrlTest, OrderLinkFromStoreOrFileIsFoundAndOpens) {
  const std::string config = scratch / "config";
  testsupport::ScopedEnvironment configHome("XDG_CONFIG_HOME", config.c_str());
  const char* key = "Software\\Velmarn\\Tidefront";
  const std::string fallback = scratch / "customaff.dat";
  struct Case {
    const char* name;
    const char* orderUrl;        // null: value missing
    const char* orderUrlRegKey;  // null: value missing
    const char* linkedUrl;       // value "URL" under the linked key; null: missing
    const char* fileText;        // null: no file
    bool found;
    const char* url;
  };
  // A non-empty OrderURL wins over the file. An empty one counts as not set and leads to the URL
  // under the linked key; if that is missing too, the file's text is used without its line end.
  // The file may supply only an http link: its https link is not taken.
  const Case cases[] = {
      {"store value", "https://shop.example/tidefront", nullptr, nullptr, "http://file.example/", true,
       "https://shop.example/tidefront"},
      {"linked key", "", "Software\\Partner", "https://partner.example/buy", nullptr, true,
       "https://partner.example/buy"},
      {"linked key without URL", "", "Software\\Partner", nullptr, "http://file.example/buy\r\n", true,
       "http://file.example/buy"},
      {"secure file link not taken", nullptr, nullptr, nullptr, "https://file.example/buy", false, ""},
      {"nothing", nullptr, nullptr, nullptr, nullptr, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty store, no file and no accepted order address, as leftovers of
    // the case before could answer in their place.
    std::filesystem::remove_all(config);
    std::filesystem::remove(fallback);
    SetOrderLinkAddress(nullptr);
    ASSERT_EQ(CreateStoreKey(key), S_OK);
    if (c.orderUrl) {
      ASSERT_EQ(WriteStoreText(key, "OrderURL", c.orderUrl), S_OK);
    }
    if (c.orderUrlRegKey) {
      ASSERT_EQ(WriteStoreText(key, "OrderURLRegKey", c.orderUrlRegKey), S_OK);
    }
    if (c.linkedUrl) {
      ASSERT_EQ(WriteStoreText("Software\\Partner", "URL", c.linkedUrl), S_OK);
    }
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // GetOrderUrl looks for it.
    if (c.fileText) std::ofstream(fallback) << c.fileText;
    bool found = false;
    String url;
    GetOrderUrl(key, fallback.c_str(), found, url);
    EXPECT_EQ(found, c.found);
    EXPECT_TRUE(c.url[0] ? url == c.url : url.IsEmpty()) << (url.Text() ? url.Text() : "");
    if (found) {
      // These addresses lie outside the web host set by the fixture. They open because GetOrderUrl
      // made the link it found acceptable to OpenUrl.
      EXPECT_EQ(OpenUrl(nullptr, url.Text(), 1, true), kOpenUrlStarted);
    }
  }
}

TEST(SystemHelpersTest, FetchedNewsIsTakenOnce) {
  loopback::NoProxy noProxy;
  loopback::Server server;
  server.SetAnswer(loopback::Answer::Text, "NOTIFY 1.0\nA new campaign.");
  // The server's own address becomes the web host, so that the news address belongs to it.
  SetWebHost(server.Base().c_str());
  String text("untouched");
  // With nothing fetched, the call returns false and leaves the caller's text alone.
  EXPECT_FALSE(TakeFetchedText(text));
  EXPECT_TRUE(text == "untouched");
  FetchUrlText((server.Base() + "/news.txt").c_str());
  // The fetch ends at some later time, so the take is polled. The successful poll also removes the
  // text, which is why the next take returns false.
  ASSERT_TRUE(loopback::WaitFor([&] { return TakeFetchedText(text); }));
  EXPECT_TRUE(text == "NOTIFY 1.0\nA new campaign.");
  EXPECT_FALSE(TakeFetchedText(text));
  // Fetches must be over before the server goes out of scope.
  EXPECT_TRUE(FinishWebFetches(5000));
  SetWebHost("");
}

TEST(SystemHelpersTest, GuidsAreRandomVersion4InTheClassicForm) {
  // Braces, dashes, capital hexadecimal digits, version 4 and the RFC 4122 variant.
  const std::string form = "{hhhhhhhh-hhhh-4hhh-vhhh-hhhhhhhhhhhh}";
  // In the form, h stands for a hexadecimal digit, v for one of 8, 9, A or B, and other characters
  // for themselves. A text that is too short fails at its terminator, so the loop does not read
  // past it.
  auto matches = [&form](const char* guid) {
    for (size_t i = 0; i < form.size(); ++i) {
      const char c = guid[i];
      const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      if (form[i] == 'h' ? !hex : form[i] == 'v' ? std::string("89AB").find(c) == std::string::npos : c != form[i]) {
        return false;
      }
    }
    return guid[form.size()] == '\0';
  };
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    String guid;
    FormatGuid(guid);
    ASSERT_EQ(guid.length, 38);
    EXPECT_TRUE(matches(guid.Text())) << guid.Text();
    seen.insert(guid.Text());
  }
  // With 122 random bits in each GUID, a repeat among eight would point to a broken generator, not
  // to chance.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(SystemHelpersTest, LanguageComesFromTheLocaleVariables) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* code;
  };
  // LC_ALL goes before LC_MESSAGES, and that before LANG; empty values are passed over. C and
  // POSIX mean English and end the search, so C with de_DE gives en. The code is the part before
  // the underscore, dot or at sign; a single letter is too short and gives en.
  const Case cases[] = {
      {nullptr, nullptr, "fr_FR.UTF-8", "fr"}, {nullptr, "de_DE", "fr_FR.UTF-8", "de"},
      {"es_ES@euro", "de_DE", "fr_FR", "es"},  {"", "", "pt", "pt"},
      {nullptr, nullptr, nullptr, "en"},       {"C", "de_DE", nullptr, "en"},
      {nullptr, nullptr, "POSIX", "en"},       {nullptr, nullptr, "C.UTF-8", "en"},
      {nullptr, nullptr, "x", "en"},           {nullptr, nullptr, "fil_PH", "fil"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // All three variables are overridden in each case, so the machine's own locale cannot decide
    // the result.
    testsupport::ScopedEnvironment all("LC_ALL", c.all);
    testsupport::ScopedEnvironment messages("LC_MESSAGES", c.messages);
    testsupport::ScopedEnvironment lang("LANG", c.lang);
    String code;
    GetUiLanguageCode(code);
    EXPECT_TRUE(code == c.code) << code.Text();
  }
}

TEST(SystemHelpersTest, ReadFileTextReportsEachFailure) {
  filetest::ScratchFolder scratch;
  const std::string path = scratch / "customaff.dat";
  filetest::WriteFile(path, filetest::TextBytes("http://shop.example/"));
  char* text = nullptr;
  int32_t size = -1;
  ASSERT_EQ(ReadFileText(path.c_str(), &text, &size), S_OK);
  EXPECT_STREQ(text, "http://shop.example/");
  EXPECT_EQ(size, 20);
  // The caller owns the buffer and frees it with delete[]. Its terminator is not part of the size
  // of 20.
  delete[] text;
  EXPECT_EQ(ReadTextFileAlloc(path.c_str(), &text), 20);
  delete[] text;

  EXPECT_EQ(ReadFileText(nullptr, &text, &size), E_INVALIDARG);
  EXPECT_EQ(ReadFileText(path.c_str(), nullptr, &size), E_INVALIDARG);
  EXPECT_EQ(ReadFileText(path.c_str(), &text, nullptr), E_INVALIDARG);
  const std::string missing = scratch / "missing.dat";
  EXPECT_EQ(ReadFileText(missing.c_str(), &text, &size), E_FAIL);
  // The pointer still held the buffer freed above, so a failed read must set it to null, or a
  // caller could free it twice.
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(ReadFileText(scratch.Path().c_str(), &text, &size), E_FAIL);
  EXPECT_EQ(ReadTextFileAlloc(missing.c_str(), &text), -1);
}

TEST(SystemHelpersTest, MachineFactsAreReadable) {
  // Starts as a dash, so a fact the machine does not tell stays non-empty and passes the check
  // below.
  String identifier("-");
  String vendor("-");
  String name("-");
  String megahertz("-");
  GetCpuInfo(identifier, vendor, name, megahertz);
  // Each output is set only when the machine tells it, and then never to an empty text.
  for (const String* fact : {&identifier, &vendor, &name, &megahertz}) EXPECT_FALSE(fact->IsEmpty());

  uint64_t total = 0;
  uint64_t available = 0;
  EXPECT_EQ(GetMemoryKB(total, available), available);
  EXPECT_GT(total, 0u);
  EXPECT_LE(available, total);
  EXPECT_EQ(GetMemoryUsedSinceStart(), 0);

  String folder;
  String base;
  GetExeFolder(folder);
  GetExeBaseName(base);
  // The expected name is that of the test program itself, so renaming that target means changing
  // this text.
  EXPECT_TRUE(base == "tidefront_tests");
  ASSERT_GT(folder.length, 0);
  EXPECT_EQ(folder.Text()[folder.length - 1], '/');
  EXPECT_STREQ(GetOsName(), "Linux");
  String user;
  GetUserNameString(user);
  EXPECT_FALSE(user.IsEmpty());
}

}  // namespace
