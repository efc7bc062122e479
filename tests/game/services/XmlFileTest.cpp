// XmlFile: what the one XML reader takes and refuses, and why it says it refused.
#include "game/services/XmlFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "engine/core/Result.h"
#include "tests/engine/files/FileTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

// Builds a well-formed chain: Nested(2) gives "<a><a></a></a>". Each element is closed again, so
// the only thing a reader can object to is the depth.
std::string Nested(int depth) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += "<a>";
  for (int i = 0; i < depth; ++i) text += "</a>";
  return text;
}

// Numbers the attribute names because XML forbids the same name twice in one element; Crowded(2)
// gives <a x0="" x1=""/>, so only the count can be at fault.
std::string Crowded(int attributes) {
  std::string text = "<a";
  for (int i = 0; i < attributes; ++i) text += " x" + std::to_string(i) + "=\"\"";
  return text + "/>";
}

// The text in UTF-16 after the mark, each character's zero byte first (big-endian) or second.
std::string Utf16(const std::string& mark, const std::string& text, bool bigEndian) {
  std::string bytes = mark;
  // The braces pick the initializer-list constructor, which keeps the zero byte as a character.
  // "<" becomes 3C 00 in little-endian and 00 3C in big-endian order.
  for (char c : text) bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
  return bytes;
}

TEST(XmlFileTest, TextsWithinTheLimitsParseAndOthersAreRefusedWithTheirReason) {
  struct Case {
    std::string text;
    XmlFileKind kind;
    const char* reason;  // null: parsed
  };
  // Limits are tried on both sides: 64 and 65 levels, 256 and 257 attributes. The text of
  // kMaxUserXmlBytes spaces is seven bytes over that limit because of its tags; it is refused as
  // User but parsed as Data. The UTF-32 case gives its length, 8, since its zero bytes would
  // otherwise end the literal, and its first two bytes are also the UTF-16 little-endian mark, so
  // those two alone cannot decide the encoding.
  const Case cases[] = {
      {"<settings><property name=\"Version\" value=\"2\"/></settings>", XmlFileKind::User, nullptr},
      {Nested(kMaxXmlDepth), XmlFileKind::User, nullptr},
      {Nested(kMaxXmlDepth + 1), XmlFileKind::User, "nested deeper than 64 elements"},
      {Nested(100000), XmlFileKind::Data, "nested deeper than 64 elements"},
      {Crowded(kMaxXmlAttributes), XmlFileKind::User, nullptr},
      {Crowded(kMaxXmlAttributes + 1), XmlFileKind::User, "an element has more than 256 attributes"},
      {"<a>" + std::string(kMaxUserXmlBytes, ' ') + "</a>", XmlFileKind::User, "larger than 4194304 bytes"},
      {"<a>" + std::string(kMaxUserXmlBytes, ' ') + "</a>", XmlFileKind::Data, nullptr},
      {"<a><b></a>", XmlFileKind::Data, "not readable XML ("},
      {"", XmlFileKind::User, "not readable XML ("},
      // Another encoding than UTF-8 is named, by its mark or by the zero bytes of its first "<".
      {Utf16("\xFF\xFE", "<a/>", false), XmlFileKind::User, "encoded as UTF-16 (little-endian)"},
      {Utf16("", "<a/>", true), XmlFileKind::User, "encoded as UTF-16 (big-endian)"},
      {Utf16("", "<a/>", false), XmlFileKind::User, "encoded as UTF-16 (little-endian)"},
      {std::string("\xFF\xFE\0\0<\0\0\0", 8), XmlFileKind::Data, "encoded as UTF-32 (little-endian)"},
      {"\xEF\xBB\xBF<a/>", XmlFileKind::User, nullptr},
  };
  filetest::ScratchFolder folder;
  for (const Case& c : cases) {
    // Cut to 40 characters because some texts are megabytes long.
    SCOPED_TRACE(c.text.substr(0, 40));
    const std::string path = folder / "file.xml";
    filetest::WriteFile(path, filetest::TextBytes(c.text));
    // Both entry points must agree on each text: pass 0 reads the file, pass 1 the bytes in
    // memory. Document and failure are new in each pass, so nothing carries over.
    for (int fromBytes = 0; fromBytes < 2; ++fromBytes) {
      TiXmlDocument document;
      XmlFileFailure failure;
      const int32_t result = fromBytes ? ParseXmlBytes(c.text.data(), c.text.size(), c.kind, document, failure)
                                       : ReadXmlFile(path.c_str(), c.kind, document, failure);
      if (!c.reason) {
        EXPECT_EQ(result, S_OK) << failure.reason.Text();
        EXPECT_NE(document.RootElement(), nullptr);
        continue;
      }
      EXPECT_EQ(result, E_FAIL);
      EXPECT_TRUE(failure.damaged);
      EXPECT_FALSE(failure.missing);
      EXPECT_NE(std::string(failure.reason.Text() ? failure.reason.Text() : "").find(c.reason), std::string::npos)
          << failure.reason.Text();
      // A refused text must not leave a partly built tree behind for a caller to use.
      EXPECT_EQ(document.RootElement(), nullptr);
    }
  }
}

TEST(XmlFileTest, MissingFilesAndFilesThatAreNoFilesAreToldApartAndNeverWaitedOn) {
  filetest::ScratchFolder folder;
  TiXmlDocument document;
  XmlFileFailure failure;
  EXPECT_EQ(ReadXmlFile((folder / "missing.xml").c_str(), XmlFileKind::User, document, failure), E_FAIL);
  EXPECT_TRUE(failure.missing);
  EXPECT_FALSE(failure.damaged);

  // Three paths that exist but are no regular files: opening a pipe without a writer can block,
  // /dev/zero never ends, and a folder has no content to read.
  const std::string fifo = folder / "fifo.xml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string zeros = folder / "zeros.xml";
  std::filesystem::create_symlink("/dev/zero", zeros);
  const std::string inside = folder / "folder.xml";
  std::filesystem::create_directories(inside);
  for (const std::string& path : {fifo, zeros, inside}) {
    // The first read runs in a child process, so one that blocks or eats memory does not do so in
    // the test program itself. The child gives 0 only for E_FAIL.
    EXPECT_EQ(childprocess::Run(
                  [&] {
                    TiXmlDocument read;
                    XmlFileFailure refused;
                    return ReadXmlFile(path.c_str(), XmlFileKind::Data, read, refused) == E_FAIL ? 0 : 1;
                  },
                  10),
              0)
        << path;
    // Read again in this process, because the failure filled in by the child is not visible here.
    EXPECT_EQ(ReadXmlFile(path.c_str(), XmlFileKind::Data, document, failure), E_FAIL);
    // Neither flag is set: the path exists, and its content was never judged as XML. Only the
    // reason tells this case.
    EXPECT_FALSE(failure.missing);
    EXPECT_FALSE(failure.damaged);
    EXPECT_NE(std::string(failure.reason.Text()).find("not a regular file"), std::string::npos) << path;
  }
}

}  // namespace
